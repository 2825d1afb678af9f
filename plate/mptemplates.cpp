/*
 * Keeps the ordered templates of one plate, numbered 1 upward by add and renumber, and moves them
 * between template files, the result table and generated experiments. load, loadDefault and read
 * feed readFile, which parses into temporaries and replaces the set's options and the plate's
 * display options only when the whole file has parsed. writeFile writes the same layout; saveTo
 * uses it through an atomic file write, and snapshot and restore use it through a memory stream.
 * resultTable joins the templates' tables, replicate adds shifted copies once the user has settled
 * any overlaps, and planGenerate checks names before generate builds reduced and subdivided
 * experiments.
 */
#include "plate/mptemplates.h"

#include <filesystem>
#include <new>
#include <unistd.h>

#include "core/dataobject.h"
#include "core/eqncollection.h"
#include "core/experiment.h"
#include "foundation/atomicfile.h"
#include "foundation/fileheader.h"
#include "foundation/objstream.h"
#include "foundation/savedfileopen.h"
#include "foundation/tabletext.h"
#include "foundation/unfinishednote.h"
#include "foundation/unfinishedsave.h"
#include "plate/microtemplate.h"
#include "plate/platemodel.h"
#include "plate/plateui.h"
#include "plate/resulttable.h"

namespace {

// The templates of a plate, its wells' names and models: some hundred kilobytes at most.
constexpr SavedFileKind TemplateKind{std::size_t{64} << 20, "a template file"};
// The smallest stored template: its collection record without items.
constexpr int64_t TemplateRecordBytes = 14;
// readFile clamps the stored digit count to the range 1 to this value.
constexpr int MaxDigits = 15;
constexpr uint32_t MaxTemplates = 255;

// The plate's display options as the file carries them.
struct DisplayOptions {
    int32_t contents = 0;
    uint8_t scientific = 0;
    uint8_t digits = 0;
    int32_t backgroundColor = 0, dataColor = 0, textColor = 0;
    double regressionStart = 0.0, regressionStop = 0.0;
    uint8_t fontSize = 0;
    Str fontFace{""};
};

// The message of a failed save of path; refusal: why, when the save says (the program's memory
// message among them); unfinishedCopy: where it kept the new version, when it left the file marked
// (unfinishedSaveNote).
Str unableToSave(const char* path, const std::string& unfinishedCopy = {},
                 const std::string& refusal = {}) {
    // With path a.mpt and refusal R the text is "Unable to save file a.mpt.  R", followed by
    // whatever unfinishedSaveNote adds for a kept copy (which may be nothing).
    Str text("Unable to save file ");
    text.append(path);
    text.append(".");
    if (!refusal.empty()) text.append(("  " + refusal).c_str());
    text.append(unfinishedSaveNote(unfinishedCopy).c_str());
    return text;
}
} // namespace

// The export mask starts from the plate's contents bits with the value 2 ORed in.
MPTemplates::MPTemplates(PlateModel& plate)
    : SortedCollection(4, 4), exportMask(static_cast<uint32_t>(plate.contents) | 2u),
      plate_(&plate) {}

// Templates are ordered by number, so insert places a newly added template after all lower
// numbers.
int MPTemplates::compare(const void* key1, const void* key2) const {
    const int a = static_cast<const MicroPlTemplate*>(key1)->number;
    const int b = static_cast<const MicroPlTemplate*>(key2)->number;
    return a < b ? -1 : (a > b ? 1 : 0);
}

MicroPlTemplate* MPTemplates::templateAt(int i) const {
    return static_cast<MicroPlTemplate*>(at(i));
}

void MPTemplates::add(MicroPlTemplate* tmpl) {
    // When the numbers are 1 to count without gaps, count + 1 is free; for example, a set of three
    // gives the new template 4.
    tmpl->number = static_cast<uint8_t>(count() + 1);
    insert(tmpl);
}

void MPTemplates::renumber() {
    // Numbers are assigned in the current sorted order, so the order is kept and the gaps left by
    // freed templates close.
    for (int i = 0; i < count(); ++i) templateAt(i)->number = static_cast<uint8_t>(i + 1);
}

void MPTemplates::applyAll() const {
    // The plate is reset first; the templates then write in ascending number, so where wells are
    // shared the highest number writes last.
    plate_->resetForTemplates();
    for (int i = 0; i < count(); ++i) templateAt(i)->apply();
}

std::unique_ptr<MPTemplates> MPTemplates::load(PlateModel& plate, const char* path, bool quiet) {
    Str chosen(path ? path : "");
    // With no path, the user picks a file, starting from *.mpt in the experiment's directory when
    // there is an experiment. A cancelled or empty choice answers null.
    if (chosen.isEmpty()) {
        Str initial = plate.experiment() ? plate.experimentDirectory() : Str("");
        initial.append("*.mpt");
        if (!plateUi().askOpenFileName("Load Microplate Templates", initial.text(), chosen))
            return nullptr;
    }
    if (chosen.isEmpty()) return nullptr;
    // A save cut short is finished before the file is read, through whichever of its names; a
    // file that cannot be finished is no unreadable one: the user learns why, and it stays.
    SavedFileOpen opened = openSavedFile(chosen.text(), TemplateKind);
    // A file that cannot be made readable is reported with the refusal text, and no remove
    // question is asked.
    if (!opened.readable) {
        plateUi().showError(opened.refusal.c_str());
        return nullptr;
    }
    auto set = std::make_unique<MPTemplates>(plate);
    // Parsing is tried only when openSavedFile read the bytes; a failed parse drops the new set
    // and falls through.
    if (opened.read && set->read(chosen.text(), opened.bytes)) return set;
    // quiet, which loadDefault passes, skips the remove question, so a bad default file fails
    // silently.
    if (!quiet) {
        Str question("Unable to read template file ");
        question.append(chosen.text());
        question.append(".  Remove file?");
        // No is the default: Enter keeps a file chosen by mistake (an experiment among them).
        if (plateUi().askYesNoDefaultNo(question.text())) std::remove(chosen.text());
    }
    return nullptr;
}

Str MPTemplates::defaultPath() {
    Str path = plateUi().defaultTemplatePath();
    std::error_code ec;
    // Empty is answered when no default path is stored or it names no regular file; the error_code
    // overload keeps is_regular_file from throwing.
    if (path.isEmpty() || !std::filesystem::is_regular_file(path.text(), ec)) return Str("");
    return path;
}

std::unique_ptr<MPTemplates> MPTemplates::loadDefault(PlateModel& plate) {
    const Str path = defaultPath();
    if (path.isEmpty()) return nullptr;
    auto set = load(plate, path.text(), true);
    // Only a set that loaded is marked default.
    if (set) set->isDefault = 1;
    return set;
}

bool MPTemplates::save() {
    // An unmodified or empty set is not written; a set that has no file name goes through saveAs.
    if (!modified || empty()) return false;
    if (fileName.isEmpty()) return saveAs();
    return saveTo(fileName.text());
}

bool MPTemplates::saveAs() {
    if (empty()) return false;
    Str initial(fileName);
    // The suggestion is the current file name or, without one, *.mpt in the experiment's
    // directory.
    if (initial.isEmpty()) {
        initial = plate_->experiment() ? plate_->experimentDirectory() : Str("");
        initial.append("*.mpt");
    }
    Str chosen("");
    if (!plateUi().askSaveFileName("Save Microplate Template As...", initial.text(), chosen))
        return false;
    std::filesystem::path target(chosen.text());
    // The chosen name always gets the .mpt extension before overwrite is confirmed; for example,
    // plate.txt becomes plate.mpt.
    target.replace_extension(".mpt");
    if (!plateUi().confirmOverwrite(target.c_str())) return false;
    return saveTo(target.c_str());
}

// The name is taken and modified cleared only after a successful write. Any failure, running out
// of memory included, shows one message with the reason and any kept copy, and leaves the name and
// the flag as they were.
bool MPTemplates::saveTo(const char* path) {
    std::string unfinishedCopy;
    std::string refusal;
    try {
        // The new name is made before the file is written: once the file is saved, the set takes
        // it without memory.
        Str saved(path);
        if (writeTo(path, &unfinishedCopy, &refusal)) {
            fileName.swap(saved);
            modified = 0;
            return true;
        }
    } catch (const std::bad_alloc&) {
        refusal = NotEnoughMemory;
    }
    plateUi().showError(unableToSave(path, unfinishedCopy, refusal).text());
    return false;
}

bool MPTemplates::writeTo(const char* path, std::string* unfinishedCopy, std::string* refusal) {
    // The lambda reports the stream's state, so a failed write makes a failed save;
    // writeFileAtomically fills unfinishedCopy and refusal.
    return writeFileAtomically(
        path,
        [this](ObjFStream& s) {
            writeFile(s);
            return s.ok();
        },
        unfinishedCopy, refusal);
}

void MPTemplates::writeFile(ObjStream& s) const {
    // The order of the fields here must match readFile exactly, the template count coming just
    // before the templates.
    writeFileHeader(s);
    const PlateModel& p = *plate_;
    s.put(exportMask);
    s.put(treatment);
    s.put(verticalTable);
    s.put(reserved);
    s.put(p.contents);
    s.put(p.scientific);
    s.put(p.digits);
    s.put(p.backgroundColor);
    s.put(p.dataColor);
    s.put(p.textColor);
    s.put(p.regressionStart);
    s.put(p.regressionStop);
    s.put(p.fontSize);
    Str(p.fontFace.text()).write(s);
    valueUnits.write(s);
    yUnits.write(s);
    modelEquation.write(s);
    modelName.write(s);
    s.put(static_cast<uint32_t>(count()));
    for (int i = 0; i < count(); ++i) templateAt(i)->write(s);
}

bool MPTemplates::readFile(ObjStream& s) {
    // Everything goes into temporaries first: only a whole file touches the set and the plate.
    const int32_t version = readFileHeader(s);
    uint32_t mask = 0, treat = 0, templateCount = 0;
    uint8_t vertical = 0, spare = 0;
    DisplayOptions d;
    Str units(""), yUnit(""), equation(""), model("");
    s.get(mask);
    s.get(treat);
    s.get(vertical);
    s.get(spare);
    s.get(d.contents);
    s.get(d.scientific);
    s.get(d.digits);
    s.get(d.backgroundColor);
    s.get(d.dataColor);
    s.get(d.textColor);
    s.get(d.regressionStart);
    s.get(d.regressionStop);
    s.get(d.fontSize);
    d.fontFace.read(s);
    units.read(s);
    yUnit.read(s);
    equation.read(s);
    if (version > 0)
        model.read(s);
    else if (!equation.isEmpty())
        model = EqnCollection::libraryNameOf(equation.text());
    // expectBytes needs at least TemplateRecordBytes per template still in the stream, so a count
    // the stream cannot hold is refused before any template is made. For example, 3 templates need
    // 42 bytes.
    s.get(templateCount);
    // Templates are numbered in a byte; more than that is no file of ours.
    if (!s.ok() || templateCount > MaxTemplates ||
        !s.expectBytes(static_cast<int64_t>(templateCount) * TemplateRecordBytes))
        return false;

    // The templates stay owned here until the whole file has passed, so any early return frees
    // them.
    std::vector<std::unique_ptr<MicroPlTemplate>> read;
    for (uint32_t i = 0; i < templateCount; ++i) {
        auto tmpl = std::make_unique<MicroPlTemplate>(*plate_, false);
        tmpl->read(s);
        if (!s.ok()) return false;
        // A stored template holds each sample once, in order; anything else is no template file
        // of ours.
        for (int k = 0; k < tmpl->count(); ++k) {
            if (!tmpl->at(k)) return false; // a record stored as class id 0
            // compare answers zero or more for a repeated or descending sample number, for example
            // two records of sample 3.
            if (k > 0 && tmpl->compare(tmpl->at(k - 1), tmpl->at(k)) >= 0) return false;
        }
        tmpl->setFlags(0);
        read.push_back(std::move(tmpl));
    }

    // No step from here on can fail, so the set and the plate change only with a complete file.
    exportMask = mask;
    treatment = treat;
    verticalTable = vertical;
    reserved = spare;
    // The texts keep the capacity they were stored with, so that a set saves as it was read.
    const auto take = [](Str& field, const Str& read) {
        field = read.text();
        field.setCapacity(read.capacity());
    };
    take(valueUnits, units);
    take(yUnits, yUnit);
    take(modelEquation, equation);
    take(modelName, model);
    PlateModel& p = *plate_;
    p.contents = d.contents;
    p.scientific = d.scientific;
    // For example, a stored 0 becomes 1 and a stored 40 becomes MaxDigits.
    p.digits = static_cast<uint8_t>(std::clamp<int>(d.digits, 1, MaxDigits));
    p.backgroundColor = d.backgroundColor;
    p.dataColor = d.dataColor;
    p.textColor = d.textColor;
    p.regressionStart = d.regressionStart;
    p.regressionStop = d.regressionStop;
    p.fontSize = d.fontSize;
    p.fontFace = d.fontFace.text();
    // add numbers the templates in read order, after any that the set already holds, and takes
    // ownership from the unique_ptrs.
    for (auto& tmpl : read) add(tmpl.release());
    return true;
}

MPTemplates::Snapshot MPTemplates::snapshot() const {
    ObjMStream s;
    writeFile(s);
    // Keeps the bytes a save would write, together with the name and the flags, which writeFile
    // does not store.
    return {s.bytes(), fileName, modified, isDefault};
}

void MPTemplates::restore(const Snapshot& saved) {
    // Everything is freed first so that the restored templates are numbered from 1 again; the name
    // and flags come from the snapshot.
    freeAll();
    ObjMStream s(saved.bytes);
    readFile(s);
    fileName = saved.fileName;
    modified = saved.modified;
    isDefault = saved.isDefault;
}

bool MPTemplates::read(const char* path) {
    // Readability is checked first, so a missing file answers false without a stream. The name is
    // set only after a full read.
    if (::access(path, R_OK) != 0) return false;
    ObjFStream s(path, std::ios::in | std::ios::binary);
    if (!s.ok() || !readFile(s)) return false;
    fileName = path;
    return true;
}

bool MPTemplates::read(const char* path, const std::string& bytes) {
    // Parses bytes that openSavedFile has already read; path only becomes the set's name.
    ObjMStream s(bytes);
    if (!s.ok() || !readFile(s)) return false;
    fileName = path;
    return true;
}

bool MPTemplates::makeDefault() {
    // isDefault is set before any save and put back when saving or storing the path fails, so a
    // failed attempt leaves the flag unchanged.
    const uint8_t wasDefault = isDefault;
    isDefault = 1;
    // A set never saved gets its name first: the default is the file just written.
    const bool needsSave = modified || fileName.isEmpty();
    if (needsSave && !(fileName.isEmpty() ? saveAs() : save())) {
        isDefault = wasDefault;
        return false;
    }
    if (!plateUi().storeDefaultTemplatePath(fileName.text())) {
        isDefault = wasDefault;
        return false;
    }
    return true;
}

TableText* MPTemplates::resultTable() const {
    if (empty()) return nullptr;
    auto* result = new TableText(20, 20);
    for (int i = 0; i < count(); ++i) {
        std::unique_ptr<TableText> table(
            templateAt(i)->resultTable(exportMask, treatment, i == 0 || !verticalTable));
        // A template with no table leaves no gap and no blank line.
        if (!table) continue;
        // The first table placed, and every table in vertical mode, is copied line by line;
        // vertical tables are separated by one empty line.
        if (verticalTable || result->count() == 0) {
            for (int j = 0; j < table->count(); ++j) result->add(table->textAt(j));
            if (verticalTable && i + 1 < count()) result->add("");
            continue;
        }
        // Side by side: the width (in cells) of the columns so far pads a longer table's rows.
        int cells = 0;
        for (int j = 0; j < result->count(); ++j) {
            int n = 1;
            // A line has one more cell than it has tabs; for example, "a\tb\tc" counts 3.
            for (const char* c = result->textAt(j); *c; ++c) n += *c == '\t';
            cells = std::max(cells, n);
        }
        // Rows the result lacks are padded with cells - 1 tabs. Each row then gets one tab and the
        // table's line, if there is one. With cells = 3, the new table's cells start at column 4
        // in every row.
        for (int j = 0; j < std::max(result->count(), table->count()); ++j) {
            if (j >= result->count()) {
                Str pad("");
                for (int k = 1; k < cells; ++k) pad.append("\t");
                result->add(pad.text());
            }
            Str* line = result->strAt(j);
            line->append("\t");
            if (j < table->count()) line->append(table->textAt(j));
        }
    }
    // The treatment line is inserted after joining, so it plays no part in the width count.
    if (treatment != Treatment::None) {
        Str first("Data treatment:  ");
        first.append(treatmentName(treatment));
        result->atInsert(0, new Str(first));
    }
    result->recomputeTabs();
    return result;
}

bool MPTemplates::exportResults(const char* path) const {
    bool ok = false;
    std::string unfinishedCopy;
    std::string refusal;
    try {
        // The table is made whole before the file is touched: one that memory cannot hold
        // writes nothing.
        std::unique_ptr<TableText> table(resultTable());
        if (table)
            ok = writeFileAtomically(
                path,
                [&table](ObjFStream& file) {
                    table->writeLines(file.stream());
                    return true;
                },
                &unfinishedCopy, &refusal);
    } catch (const std::bad_alloc&) {
        refusal = NotEnoughMemory;
    }
    // One message covers an empty set, a failed write and running out of memory.
    if (!ok) plateUi().showError(unableToSave(path, unfinishedCopy, refusal).text());
    return ok;
}

int MPTemplates::replicate(int index, int times, int direction) {
    // A bad index or a times of 0 or less makes nothing.
    if (index < 0 || index >= count() || times <= 0) return 0;
    Collection copies(times, times);
    // The copies go into a non-owning collection and then straight into unique_ptrs, so any copy
    // that is not added is freed on return, a Cancel included.
    copies.setNotOwner(true);
    templateAt(index)->replicate(times, direction, copies);
    std::vector<MicroPlTemplate*> accepted;
    std::vector<std::unique_ptr<MicroPlTemplate>> owned;
    for (int w = 0; w < copies.count(); ++w)
        owned.emplace_back(static_cast<MicroPlTemplate*>(copies.at(w)));
    bool deleted = false;
    // Each copy is checked against the set as it is at that moment, so templates freed for an
    // earlier copy are not asked about again. Accepted copies are not in the set yet, so the
    // copies are never compared with each other.
    for (int w = 0; w < static_cast<int>(owned.size()); ++w) {
        MicroPlTemplate* copy = owned[static_cast<std::size_t>(w)].get();
        std::vector<MicroPlTemplate*> covered;
        for (int i = 0; i < count(); ++i)
            if (templateAt(i)->overlaps(*copy)) covered.push_back(templateAt(i));
        if (covered.empty()) {
            accepted.push_back(copy);
            continue;
        }
        Str question("New Template #");
        question.appendInt(w);
        question.append(" overwrites ");
        question.appendInt(static_cast<int>(covered.size()));
        question.append(" previous templates.  Discard these templates?");
        const int answer = plateUi().askYesNoCancel(question.text());
        // A negative answer cancels the whole replication and adds nothing. 1 frees the covered
        // templates and keeps the copy; any other answer drops only this copy.
        if (answer < 0) return 0;
        if (answer == 1) {
            for (MicroPlTemplate* t : covered) free(t);
            deleted = true;
            accepted.push_back(copy);
        }
    }
    // Numbers stay 1 to count without gaps, so that the copies' numbers are new.
    if (deleted) renumber();
    // Accepted copies are added in the order they were made, each one numbered count + 1 at the
    // time it is added.
    for (auto& copy : owned) {
        if (std::find(accepted.begin(), accepted.end(), copy.get()) == accepted.end()) continue;
        add(copy.release());
    }
    return static_cast<int>(accepted.size());
}

bool MPTemplates::isPlainName(const char* name) {
    // Null, empty, "." and "..", and any name holding a slash or backslash are refused, so that
    // the name stays a single path component when joined to the directory.
    const std::string_view n(name ? name : "");
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string_view::npos &&
           n.find('\\') == std::string_view::npos;
}

bool MPTemplates::nameUsable(const std::string& name, const Str& path) const {
    if (!isPlainName(name.c_str())) {
        Str text("Invalid experiment name ");
        text.append(name.c_str());
        text.append(".");
        plateUi().showError(text.text());
        return false;
    }
    // A name in use by an open experiment needs a Yes; the overwrite confirmation always has the
    // last word.
    if (!plateUi().isExperimentNameFree(path.text())) {
        Str question("An experiment named ");
        question.append(path.text());
        question.append(" is open.  Use the name again?");
        if (!plateUi().askYesNo(question.text())) return false;
    }
    return plateUi().confirmOverwrite(path.text());
}

GeneratePlan MPTemplates::planGenerate(const std::vector<std::string>& names, bool analyses,
                                       bool subdivide, const Bitlist& selection) const {
    GeneratePlan plan;
    // A names list whose size differs from the template count gives an empty plan.
    if (static_cast<int>(names.size()) != count()) return plan;
    const Str dir = plate_->experimentDirectory();
    bool reduces = false;
    // Reduced experiments are planned only when analyses is on and the mask holds MeanY, MeanX or
    // Slope.
    for (int k : {ResultColumn::MeanY, ResultColumn::MeanX, ResultColumn::Slope})
        reduces = reduces || (exportMask & static_cast<uint32_t>(k));
    const auto check = [&](bool wanted, const char* prefix,
                           std::vector<std::pair<int, Str>>& into) {
        for (int i = 0; wanted && i < count(); ++i) {
            if (!selection.test(static_cast<uint32_t>(i))) continue;
            const std::string& name = names[static_cast<std::size_t>(i)];
            // The path is the experiment directory, then the prefix, the name and ".expm". Name A
            // gives dir + "A.expm" for the reduced experiment and dir + "Data_A.expm" for the
            // subdivided one. Any prompts happen here, so generate asks nothing.
            Str path(dir);
            path.append(prefix);
            path.append(name.c_str());
            path.append(".expm");
            if (nameUsable(name, path)) into.emplace_back(i, path);
        }
    };
    check(analyses && reduces, "", plan.reduced);
    check(subdivide, "Data_", plan.subdivided);
    return plan;
}

int MPTemplates::generate(const GeneratePlan& plan) {
    int kind = 0;
    // kind is the first of MeanY, MeanX and Slope found in the mask; without any, no reduced
    // experiment is made.
    for (int k : {ResultColumn::MeanY, ResultColumn::MeanX, ResultColumn::Slope})
        if (!kind && (exportMask & static_cast<uint32_t>(k))) kind = k;
    int posted = 0;
    for (const auto& [i, path] : plan.reduced) {
        // An index at or beyond count ends that part of the plan.
        if (!kind || i >= count()) break;
        Experiment* e = templateAt(i)->reduce(path.text(), kind, treatment);
        if (!e) continue;
        // A model is selected only when an equation is stored.
        if (!modelEquation.isEmpty()) e->selectModelByText(modelName.text(), modelEquation.text());
        Str description("Experiment generated from ");
        description.append(plate_->experiment() ? plate_->experiment()->name.text() : "");
        description.append(" using Microplate Template ");
        description.append(fileName.text());
        description.append(".");
        e->description = description.text();
        e->modified = 1;
        // Each dataset takes the set's units and is sorted by x.
        for (int k = 0; k < e->count(); ++k) {
            XYBas* d = e->dataset(k);
            d->xUnit = valueUnits.text();
            d->yUnit = yUnits.text();
            d->sortBy(SORT_BY_X, 1);
        }
        // An experiment the UI does not open is deleted here. Only opened reduced experiments are
        // counted; subdivided ones never are.
        if (plateUi().openExperiment(e, false))
            ++posted;
        else
            delete e;
    }
    for (const auto& [j, path] : plan.subdivided) {
        if (j >= count()) break;
        auto* e = new Experiment();
        e->name = path.text();
        e->modified = 1;
        // An experiment that received no dataset is deleted without being opened.
        if (!templateAt(j)->addDatasets(*e) || !plateUi().openExperiment(e, false)) delete e;
    }
    return posted;
}
