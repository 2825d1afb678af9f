#include "import/filetypes.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <ostream>
#include <string>

#include "foundation/atomicfile.h"
#include "foundation/filetests.h"
#include "foundation/objstream.h"
#include "foundation/savedfileopen.h"
#include "foundation/stringcol.h"
#include "foundation/unfinishedsave.h"
#include "import/textlinereader.h"

namespace {

// A line for each kind of data file the importer knows.
constexpr SavedFileKind TableKind{std::size_t{1} << 20, "a table of file types"};

struct KnownType {
    int32_t code;
    const char* loaderName;
    const char* extension;
};
constexpr KnownType KnownTypes[] = {
    {FT_TIME_DRIVE, "PETD", "TD"}, {FT_SPECTRUM, "PESP", "SP"}, {FT_TUTSIM, "Tutsim", "DAT"},
    {FT_AVIV, "Aviv", "AVI"},      {FT_AB2, "AB2", "AB2"},      {FT_ASCENT, "Ascent", "PLT"},
    {FT_ASCII, "Ascii", "ASC"},
};

const KnownType* knownType(int32_t code) {
    // Only the first six have names of their own; every other code is "Ascii".
    for (const KnownType& t : KnownTypes)
        if (t.code == code && code != FT_ASCII) return &t;
    return nullptr;
}

// The integer of a field, as Str::toInt converts it.
bool fieldToInt(std::string_view field, int& out) {
    return Str::fromText(field).toInt(out);
}

// The extension after the last "." of the file name (not of a directory), upper-cased.
Str upperExtension(const char* path) {
    const std::string_view p(path ? path : "");
    const std::size_t slash = p.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    Str ext =
        Str::fromText(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
    ext.toUpper();
    return ext;
}

} // namespace

DFTList::DFTList() {
    for (const KnownType& t : KnownTypes) appendValue(t.code);
}

const char* DFTList::defaultExtension(int index) const {
    return defaultExtensionOf(index >= 0 && index < count() ? at(index) : -1);
}

const char* DFTList::loaderName(int32_t code) {
    const KnownType* t = knownType(code);
    return t ? t->loaderName : "Ascii";
}

const char* DFTList::defaultExtensionOf(int32_t code) {
    const KnownType* t = knownType(code);
    return t ? t->extension : "ASC";
}

DFTList& dftList() {
    static DFTList list;
    return list;
}

int32_t defaultTypeOfExtension(const char* extension) {
    if (!extension || !*extension) return 0;
    Str upper(extension);
    upper.toUpper();
    for (const KnownType& t : KnownTypes)
        if (std::string_view(upper.text()) == t.extension) return t.code;
    return 0;
}

FTypeObj::FTypeObj(int32_t code, const char* extension, bool enabled)
    : code(code), extension(extension), enabled(enabled ? 1 : 0) {
    this->extension.toUpper();
}

void FTypeObj::listText(Str& out) const {
    std::string text = enabled ? "*" : " ";
    text += ' ';
    text += DFTList::loaderName(code);
    if (text.size() < 30) text.append(30 - text.size(), ' ');
    text += extension.text();
    out = Str::fromText(text);
}

void FTypeObj::writeLine(std::ostream& out) const {
    out << code << "; " << int(enabled) << "; " << extension.text() << "; "
        << DFTList::loaderName(code) << '\n';
}

FTypeList::FTypeList(const char* path) : Collection(6, 6) {
    readFile(path);
}

void FTypeList::readFile(const char* path) {
    // A save cut short is finished before the table is read; a table that cannot be finished is
    // neither read nor written anew.
    SavedFileOpen opened = openSavedFile(path ? path : "", TableKind);
    refusal_ = std::move(opened.refusal);
    if (!opened.readable) return;
    // Only a missing table is made anew: one that is there but could not be read (memory ran
    // out, or it is no file) is the user's table all the same, and stays as it is.
    if (!opened.read && opened.error != ENOENT && opened.error != ENOTDIR) {
        const std::string full = Str::fullPath(path).text();
        refusal_ = opened.error == ENOMEM ? notEnoughMemoryToRead(full)
                                          : "Unable to read file " + full + ".";
        return;
    }
    if (!opened.read) {
        const DFTList& codes = dftList();
        for (int i = 0; i < codes.count(); ++i)
            insert(new FTypeObj(codes[i], codes.defaultExtension(i), true));
        writeFile(path);
        return;
    }
    // Whole lines, however long, whatever machine wrote them (carriage returns at their ends are
    // dropped); empty lines do not parse and are skipped.
    const std::string_view text(opened.bytes);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        int32_t code = 0;
        uint8_t enabled = 0;
        Str extension;
        if (parseLine(line, code, enabled, extension))
            insert(new FTypeObj(code, extension.text(), enabled != 0));
    }
    IntArray codes;
    for (int i = 0; i < count(); ++i) codes.appendValue(entry(i)->code);
    dftList().assignFrom(codes);
}

bool FTypeList::writeFile(const char* path, std::string* unfinishedCopy) const {
    return writeFileAtomically(
        path,
        [this](ObjFStream& file) {
            for (int i = 0; i < count(); ++i) entry(i)->writeLine(file.stream());
            return true;
        },
        unfinishedCopy);
}

bool FTypeList::parseLine(std::string_view line, int32_t& code, uint8_t& enabled, Str& extension) {
    const std::size_t first = line.find(';');
    if (first == std::string_view::npos || first == 0) return false;
    const std::string_view codeField = trimBlanks(line.substr(0, first));
    line = line.substr(first + 1);
    const std::size_t second = line.find(';');
    int value = 0;
    if (second == std::string_view::npos || !fieldToInt(codeField, value)) return false;
    const std::string_view flagField = trimBlanks(line.substr(0, second));
    line = line.substr(second + 1);
    const std::size_t third = line.find(';');
    int flag = 0;
    if (third == std::string_view::npos || !fieldToInt(flagField, flag)) return false;
    code = value;
    enabled = static_cast<uint8_t>(flag & 0xFF);
    extension = Str::fromText(trimBlanks(line.substr(0, third)));
    return true;
}

int32_t FTypeList::detectType(const char* path) const {
    const Str ext = upperExtension(path);
    const FTypeObj* match = nullptr;
    int matches = 0;
    for (int i = 0; i < count(); ++i) {
        if (std::string_view(entry(i)->extension.text()) == ext.text()) {
            match = entry(i);
            ++matches;
        }
    }
    if (matches == 1) return match->code;

    // Only the first 19 characters of the first line count: a large file without line ends is
    // not read further.
    if (!path || !fileExists(path)) return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    char head[19] = {};
    in.read(head, sizeof head);
    std::string_view line(head, static_cast<std::size_t>(in.gcount()));
    line = line.substr(0, line.find('\n'));
    if (line.find("PE FLTD") != std::string_view::npos) return FT_TIME_DRIVE;
    if (line.find("PE FLSP") != std::string_view::npos) return FT_SPECTRUM;
    if (line.find("=Model") != std::string_view::npos) return FT_TUTSIM;
    return FT_ASCII;
}

Stringcol* FTypeList::enabledExtensions() const {
    auto* list = new Stringcol(std::max(count(), 1), 0);
    for (int i = 0; i < count(); ++i)
        if (entry(i)->enabled) list->add(entry(i)->extension.text());
    return list;
}

void FTypeList::extensionOf(int32_t code, Str& out) const {
    for (int i = 0; i < count(); ++i) {
        if (entry(i)->code == code) {
            out = entry(i)->extension;
            return;
        }
    }
    out = "";
}
