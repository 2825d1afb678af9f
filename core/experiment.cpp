#include "core/experiment.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "core/dataobject.h"
#include "foundation/atomicfile.h"
#include "foundation/classregistry.h"
#include "foundation/fileheader.h"
#include "foundation/filetests.h"
#include "foundation/objstream.h"
#include "foundation/oldformat.h"
#include "foundation/savedfileopen.h"
#include "foundation/stringcol.h"
#include "foundation/tabletext.h"
#include "foundation/unfinishednote.h"
#include "foundation/unfinishedsave.h"
#include "platform/pmdos.h"

namespace {

// The box names the file by its full path, however the caller named it.
void showReadError(const char* path) {
    const Str full = path && *path ? Str::fullPath(path) : Str("");
    coreUi().showError((Str("Unable to read file ") + full + ".").text());
}

// Old experiment files are those with the extension ".EXP" and a name of up to 8 characters.
bool isOldExperimentFile(const Str& path) {
    return std::strcmp(path.extension(true).upper().text(), ".EXP") == 0 &&
           path.fileName().length() < 9;
}

} // namespace

Experiment::Experiment(const Experiment& other) : FitCol(other), windowRect(other.windowRect) {}

ObjStream& Experiment::read(ObjStream& s) {
    FitCol::read(s);
    s.get(windowRect.xLeft);
    s.get(windowRect.yBottom);
    s.get(windowRect.xRight);
    s.get(windowRect.yTop);
    return s;
}

ObjStream& Experiment::write(ObjStream& s) const {
    FitCol::write(s);
    s.put(windowRect.xLeft);
    s.put(windowRect.yBottom);
    s.put(windowRect.xRight);
    s.put(windowRect.yTop);
    return s;
}

BaseObj* Experiment::newFromStream(ObjStream& s) {
    return streamFactory<Experiment>(s);
}

// Memory that runs out anywhere in the open (the file's buffers, the finish of a save cut short,
// the experiment's arrays) refuses the file saying so: nothing is thrown out to the loader's
// thread.
Experiment* Experiment::open(const char* path, bool readOnly) try {
    // A save cut short while it wrote into the file is finished before anything reads it; one
    // that cannot be finished here is refused, saying why. What saves of this file killed before
    // their rename left beside it goes before it is read. An experiment (it may be large) is
    // read from the file itself, and again should a save into the file meet the read.
    const bool oldFormat = path && isOldExperimentFile(Str(path));
    std::unique_ptr<BaseObj> object;
    bool whole = false;
    // The streams take an allocation that fails inside them for a failed read: the allocator's
    // ENOMEM tells it from a file that is not an experiment's.
    bool memoryRanOut = false;
    if (path && *path) {
        const SavedFileOpen opened = readSavedFile(path, [&](int fd) {
            object.reset();
            whole = false;
            if (oldFormat) return true;
            ObjFStream file;
            errno = 0;
            if (!file.open(fd, std::ios::in)) {
                // The stream's buffer that could not be had is no fault of the file's.
                memoryRanOut = errno == ENOMEM;
                return memoryRanOut;
            }
            errno = 0;
            readFileHeader(file);
            object.reset(file.readObject());
            whole = object && file.status == ObjStream::Good;
            memoryRanOut = !whole && errno == ENOMEM;
            file.close();
            return true;
        });
        if (!opened.readable) {
            // A load given up as the program quits says nothing.
            if (!threadStopRequested()) coreUi().showError(opened.refusal.c_str());
            return nullptr;
        }
    }
    if (!path || !fileExists(path)) {
        showReadError(path);
        return nullptr;
    }
    const Str where(path);
    std::unique_ptr<Experiment> experiment;
    if (oldFormat) {
        experiment = std::make_unique<Experiment>();
        if (!experiment->importOld(path)) experiment.reset();
    } else if (whole && object->classId() == ClassId) {
        // Only an experiment will do: a window set or a plate template is refused as well.
        experiment.reset(static_cast<Experiment*>(object.release()));
        if (std::strcmp(experiment->name.text(), path) != 0) experiment->name = where;
    }
    if (!experiment && memoryRanOut) {
        coreUi().showError(notEnoughMemoryToRead(Str::fullPath(path).text()).c_str());
        return nullptr;
    }
    if (!experiment) {
        // A read given up between its blocks as the program quits: nothing is wrong with the file.
        if (!threadStopRequested()) showReadError(path);
        return nullptr;
    }
    experiment->readOnly = readOnly ? 1 : 0;
    return experiment.release();
} catch (const std::bad_alloc&) {
    // What the open held is freed by now; a box that cannot be had either is left out.
    try {
        const Str full = path && *path ? Str::fullPath(path) : Str("");
        coreUi().showError(notEnoughMemoryToRead(full.text()).c_str());
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

Experiment* Experiment::openDialog() {
    bool readOnly = false;
    std::unique_ptr<Stringcol> paths(coreUi().chooseExperimentFiles(readOnly, false));
    if (!paths || paths->count() == 0) return nullptr;
    return open(paths->textAt(0), readOnly);
}

Collection* Experiment::openDialogMulti() {
    bool readOnly = false;
    std::unique_ptr<Stringcol> paths(coreUi().chooseExperimentFiles(readOnly, true));
    if (!paths || paths->count() == 0) return nullptr;
    auto opened = std::make_unique<Collection>(paths->count(), 0);
    for (int i = 0; i < paths->count(); ++i)
        if (Experiment* e = open(paths->textAt(i), readOnly)) opened->insert(e);
    if (opened->empty()) return nullptr;
    return opened.release();
}

bool Experiment::save(std::string* unfinishedCopy, std::string* refusal) {
    storeWindowRect();
    return saveFile(unfinishedCopy, refusal);
}

bool Experiment::saveFile(std::string* unfinishedCopy, std::string* refusal) {
    if (unfinishedCopy) unfinishedCopy->clear();
    if (refusal) refusal->clear();
    if (name.isEmpty()) return false;
    const bool saved = writeFileAtomically(
        name.text(),
        [this](ObjFStream& file) {
            writeFileHeader(file);
            file.writeObject(this);
            return true;
        },
        unfinishedCopy, refusal);
    if (saved) modified = 0;
    return saved;
}

Str Experiment::saveFailedText(const Str& path, bool busy, const std::string& unfinishedCopy,
                               const std::string& refusal) {
    Str text("Unable to save file ");
    text.append(path.text());
    text.append(".");
    if (busy) {
        text.append("  Another program is using the file.");
    } else if (refusal == NotEnoughMemory) {
        text.append(("  " + refusal).c_str());
    } else if (!refusal.empty()) {
        // Nothing saves over such a file until it is finished or removed by hand: the work in
        // memory is kept by a save to another file (the damaged one is left as it is).
        text.append(("  " + refusal).c_str());
        text.append("  To keep the work in memory, give the experiment another file with "
                    "Experiment > Name/Model, then Save.");
    }
    text.append(unfinishedSaveNote(unfinishedCopy).c_str());
    return text;
}

bool Experiment::importOld(const char* path) {
    if (!path || !fileExists(path)) return false;
    ObjFStream file(path, std::ios::in);
    if (!file.isOpen() || !readOld(file)) return false;
    name = Str(path).withoutExtension() + ".expm";
    return true;
}

bool Experiment::readOld(ObjStream& s) {
    if (!readOldTag(s, OldTag::Experiment, false)) return false;
    const uint16_t storedCount = readOldWord(s);
    const uint16_t storedLimit = readOldWord(s);
    const uint16_t storedDelta = readOldWord(s);
    if (s.status != ObjStream::Good) return false;
    delta_ = storedDelta;
    if (storedLimit > 0) setLimit(storedLimit);
    for (uint16_t i = 0; i < storedCount; ++i) {
        auto dataset = std::make_unique<DataObject>();
        if (!dataset->readOld(s)) return false;
        insert(dataset.release());
    }
    for (int i = 0; i < 4; ++i) readOldWord(s);
    selectByFlags(-1);
    return s.status == ObjStream::Good;
}

bool Experiment::querySave() {
    if (!modified) return true;
    if (window) coreUi().focusWindow(window);
    const Str shown = name.isEmpty() ? Str("<new>") : name.fileName();
    const int answer =
        coreUi().askYesNoCancel((Str("Experiment ") + shown + " has changed.  Save now?").text());
    if (answer < 0) return false;
    if (answer == 0) return true;
    std::string unfinishedCopy;
    std::string refusal;
    if (save(&unfinishedCopy, &refusal)) return true;
    const bool busy = errno == EWOULDBLOCK || errno == EAGAIN;
    coreUi().showError(saveFailedText(name, busy, unfinishedCopy, refusal).text());
    return false;
}

bool Experiment::define() {
    if (!coreUi().defineExperiment(*this)) return false;
    modified = 1;
    return true;
}

TableText* Experiment::report() const {
    TableText* table = DColBase::report(false);
    table->add("");
    table->add("");
    table->add("---------------------------- Model Parameters --------------------------");
    table->add("");
    if (TableText* parameters = parameterTable(true, true)) table->appendTable(parameters);
    for (int i = 0; i < count(); ++i) {
        const XYBas& d = *dataset(i);
        if (d.headerLines.empty()) continue;
        table->add("");
        table->add("");
        table->add("--------------------------- Header Information -------------------------");
        table->add("");
        table->addCopies(d.headerLines);
        break;
    }
    return table;
}

uintptr_t Experiment::windowHandle() const {
    return window ? coreUi().frameHandle(window) : 0;
}

void Experiment::updateTitle() {
    if (window) coreUi().setWindowTitle(window, title().text());
}

void Experiment::storeWindowRect() {
    if (!window) return;
    WindowRect rect;
    if (coreUi().frameRect(window, rect)) windowRect = rect;
    modified = 1;
}
