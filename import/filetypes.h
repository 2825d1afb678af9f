#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "foundation/collection.h"
#include "foundation/str.h"
#include "foundation/typedarrays.h"

class Stringcol;

// Data-file type codes; the code chooses the reader.
constexpr int32_t FT_TIME_DRIVE = 11; // "PETD"
constexpr int32_t FT_SPECTRUM = 12;   // "PESP"
constexpr int32_t FT_TUTSIM = 13;     // "Tutsim"
constexpr int32_t FT_AVIV = 14;       // "Aviv"
constexpr int32_t FT_RAW_VRQ = 15;    // raw "Vrq"; in no default list
constexpr int32_t FT_AB2 = 16;        // "AB2"
constexpr int32_t FT_ASCENT = 17;     // "Ascent"
constexpr int32_t FT_ASCII = 1024;    // "Ascii"

// The codes of the file-type table last read (the seven known codes until a table is read). The
// list is replaced by every read of the table, so the table is read in the user-interface thread
// only.
class DFTList : public IntArray {
public:
    // The seven known codes: 11, 12, 13, 14, 16, 17, 1024.
    DFTList();
    // The codes replaced by those of other.
    void assignFrom(const IntArray& other) { copy(other); }
    // The default extension of the code at index ("ASC" outside the list).
    const char* defaultExtension(int index) const;
    // The loader name of a code: "PETD", "PESP", "Tutsim", "Aviv", "AB2", "Ascent", else "Ascii".
    static const char* loaderName(int32_t code);
    // The default extension of a code ("ASC" for any code without one).
    static const char* defaultExtensionOf(int32_t code);
};

// The program's list of type codes.
DFTList& dftList();

// The code of the seven known ones whose default extension equals the extension (upper-cased);
// 0 for none or an empty extension.
int32_t defaultTypeOfExtension(const char* extension);

// One entry of the file-type table: a type code, an extension (upper case, without the dot) and
// whether the file selector offers it. Not persistent.
class FTypeObj : public BaseObj {
public:
    FTypeObj(int32_t code, const char* extension, bool enabled);

    BaseObj* clone() const override { return new FTypeObj(*this); }

    // The list-box text: "*" when enabled (else a blank), a blank, the loader name, blanks up to
    // 30 characters, the extension.
    void listText(Str& out) const;
    // The table line "code; flag; EXTENSION; LoaderName" and a line end.
    void writeLine(std::ostream& out) const;

    int32_t code;
    Str extension;
    uint8_t enabled;
};

// The file-type table read from "LOADTYPES.EXT": its entries in file order (owned).
class FTypeList : public Collection {
public:
    // An empty list.
    FTypeList() : Collection(6, 6) {}
    // The list read from the table file (readFile).
    explicit FTypeList(const char* path);

    BaseObj* clone() const override { return nullptr; }

    // Reads the table: one entry per line that parses (others are skipped), then the program's
    // code list becomes the entries' codes. A missing file gives one enabled entry per code of
    // the code list with its default extension, written back to the path. The file is readied
    // first (openSavedFile): a save of it cut short is finished; one that cannot be finished is
    // neither read nor written, the list and the code list stay as they were, and refusal()
    // says why. So is a table that is there but cannot be read (memory ran out, it is no file):
    // refusal() is then notEnoughMemoryToRead or "Unable to read file <full path>.".
    void readFile(const char* path);
    // Why the last readFile read nothing of a table that is there (a save of it cut short, or a
    // read that failed); empty otherwise.
    const std::string& refusal() const { return refusal_; }
    // Writes every entry to a new file replacing path whole (writeFileAtomically, which gives
    // unfinishedCopy); false, with the old file untouched (or left marked for the next open to
    // finish from unfinishedCopy), when that fails (nothing else is said: the caller reports it).
    bool writeFile(const char* path, std::string* unfinishedCopy = nullptr) const;
    // Parses a table line "code; flag; extension; ..."; false when it is no entry.
    static bool parseLine(std::string_view line, int32_t& code, uint8_t& enabled, Str& extension);
    // The type code of a data file: the code of the one entry with the file's extension (taken
    // after the last "." of the file name); otherwise, from the first 19 characters of its first
    // line, 11 for "PE FLTD", 12 for "PE FLSP", 13 for "=Model", else 1024; -1 when the file
    // cannot be opened for that test.
    int32_t detectType(const char* path) const;
    // A new list of the enabled extensions in list order; the caller owns it.
    Stringcol* enabledExtensions() const;
    // The extension of the first entry with the code, or an empty text.
    void extensionOf(int32_t code, Str& out) const;

    FTypeObj* entry(int i) const { return static_cast<FTypeObj*>(at(i)); }

private:
    std::string refusal_;
};
