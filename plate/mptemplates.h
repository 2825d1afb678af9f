#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/bitlist.h"
#include "foundation/sortedcollection.h"
#include "foundation/str.h"

class MicroPlTemplate;
class ObjStream;
class PlateModel;
class TableText;

// What Generate makes, its names checked: for each template index, the path of its reduced
// experiment (reduced) and of its subdivided one (subdivided).
struct GeneratePlan {
    std::vector<std::pair<int, Str>> reduced;
    std::vector<std::pair<int, Str>> subdivided;
};

// The templates of a plate (MicroPlTemplate, owned), numbered 1 to count in order, with the
// options of result tables, exports and generated experiments. Saved with the plate's display
// options as a ".mpt" file: the file header, then (little-endian) export mask u32, treatment u32,
// vertical table u8, reserved u8, well contents i32, scientific u8, digits u8, background, data
// and text colours i32, regression start and stop f64, font size u8, font face, value units,
// y units, model equation, model name (Str records), template count u32, then each template's
// collection record of tagged TemplateRec objects.
class MPTemplates : public SortedCollection {
public:
    explicit MPTemplates(PlateModel& plate);

    int compare(const void* key1, const void* key2) const override;

    PlateModel& plate() const { return *plate_; }
    MicroPlTemplate* templateAt(int i) const;

    Str fileName{""};
    uint8_t modified = 0;
    uint32_t exportMask;
    uint32_t treatment = 0;
    uint8_t verticalTable = 1;
    uint8_t isDefault = 0;
    uint8_t reserved = 0;
    Str valueUnits{""};
    Str yUnits{""};
    Str modelEquation{""};
    Str modelName{""};

    // Numbers the template count + 1 and inserts it (owned).
    void add(MicroPlTemplate* tmpl);
    // Numbers the templates 1 to count in their order (after templates were deleted).
    void renumber();
    // Every well: no template, no sample, deleted; then every template written into the wells.
    void applyAll() const;

    // A new set read from path (asked for with the open dialog when empty); null when cancelled
    // or unreadable. Unless quiet, an unreadable file is offered for removal. The file is readied
    // first (openSavedFile): a save of it cut short is finished, through any of its names; one
    // that cannot be finished is refused with the message (showError), quiet or not, and is
    // neither read nor offered for removal.
    static std::unique_ptr<MPTemplates> load(PlateModel& plate, const char* path, bool quiet);
    // The stored default template path when that file exists, else empty.
    static Str defaultPath();
    // load of the default path, quietly; the set is flagged as the default.
    static std::unique_ptr<MPTemplates> loadDefault(PlateModel& plate);

    // Writes fileName (saveAs when it is empty) when the set is modified and holds a template.
    bool save();
    // Asks for a name (extension made ".mpt"), confirms an overwrite and writes there, modified
    // or not.
    bool saveAs();
    // Writes the file at path (replacing the old one only when the whole file was written); on
    // success fileName := path and the modified mark is cleared, otherwise the user is told
    // "Unable to save file <path>." with why where the save tells it (memory that ran out, a file
    // another save left unfinished) and nothing changes.
    bool saveTo(const char* path);
    // Reads a template file; only a whole, valid file changes anything: its templates are then
    // added to the set, its options and display options applied, fileName := path. False (set
    // and plate unchanged) otherwise.
    bool read(const char* path);
    // The same for the bytes of the file at path as openSavedFile read them: one version whole,
    // whatever a save writes into the file meanwhile.
    bool read(const char* path, const std::string& bytes);
    // Saves when needed, then stores fileName as the default; false when either fails.
    bool makeDefault();

    // The whole set (templates, options, the plate's display options) as the definition dialog
    // finds it at opening, to put back on Cancel; held in memory, never in a file.
    struct Snapshot {
        std::string bytes;
        Str fileName{""};
        uint8_t modified = 0;
        uint8_t isDefault = 0;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& saved);

    // The file's bytes and their reading (the stream positioned at the file header).
    void writeFile(ObjStream& s) const;
    bool readFile(ObjStream& s);

    // The tables of every template under the set's mask and treatment (new, the caller owns
    // it); null without templates.
    TableText* resultTable() const;
    // Writes the table as text lines to a new file replacing path whole (writeFileAtomically);
    // the user is told "Unable to save file <path>." when that fails, with why where the save
    // tells it. Memory that runs out, making the table or writing it, fails the export with the
    // program's memory message (NotEnoughMemory): the file as it was, nothing thrown.
    bool exportResults(const char* path) const;

    // times copies of template index, one beside the other (direction 1 columns, 2 rows); a copy
    // sharing wells with templates asks whether to discard them (Cancel drops every copy). The
    // number of templates added.
    int replicate(int index, int times, int direction);
    // Whether a typed experiment name can be used: not empty, no directory separator, not "."
    // or "..".
    static bool isPlainName(const char* name);
    // The name checks of Generate, which may ask the user and so must run without the plate's
    // data lock: for the selected templates (with analyses and subdivide), the paths in the plate
    // experiment's directory named from names (one per template) that may be used; none when the
    // names do not fit the templates. Reads no dataset.
    GeneratePlan planGenerate(const std::vector<std::string>& names, bool analyses, bool subdivide,
                              const Bitlist& selection) const;
    // The data part of Generate, under the plate's data lock (it asks nothing): reduces and
    // subdivides the planned templates into new experiments and hands them to the main window;
    // the number of reduced experiments handed over.
    int generate(const GeneratePlan& plan);
    // Both, for a caller that holds no lock.
    int generate(const std::vector<std::string>& names, bool analyses, bool subdivide,
                 const Bitlist& selection) {
        return generate(planGenerate(names, analyses, subdivide, selection));
    }

private:
    // Writes the file at path (writeFileAtomically, which gives unfinishedCopy and refusal).
    bool writeTo(const char* path, std::string* unfinishedCopy, std::string* refusal);
    // A name for a generated experiment: false (asked or refused) when it must not be used.
    bool nameUsable(const std::string& name, const Str& path) const;

    PlateModel* plate_;
};
