#pragma once

#include <cstdint>
#include <string>

#include "core/coreui.h"
#include "core/fitcol.h"

class ExpWindow;

// The document of the system: a fit collection of experiment datasets with the rectangle of the
// window that last showed it and a link to that window (not owned, not stored, not copied).
// Class id 2205.
//
// Stored record: the FitCol record, then the window rectangle as four int32 (xLeft, yBottom,
// xRight, yTop). An ".expm" file is the file header followed by the experiment as one tagged
// object; nothing follows it. Old ".EXP" files are imported and named for a new ".expm" beside
// them.
class Experiment : public FitCol {
public:
    static constexpr int32_t ClassId = 2205;

    WindowRect windowRect;
    ExpWindow* window = nullptr;

    // Empty, not modified, no window.
    Experiment() = default;
    // The datasets, settings and rectangle; no window.
    Experiment(const Experiment& other);

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Experiment(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    static BaseObj* newFromStream(ObjStream& s);

    // Opens an ".expm" file, or imports an old ".EXP" file (one whose name without directory and
    // extension has fewer than 9 characters). Anything but a whole, readable experiment shows
    // "Unable to read file <path>." and answers null. The caller owns the result. The file is
    // readied first (openSavedFile): a save cut short is finished, or the open shows why it
    // cannot be (unfinished and where the whole saved version is kept, damaged, being saved) and
    // answers null; the temporaries that killed saves of the file left beside it go. An open
    // that runs out of memory shows notEnoughMemoryToRead (unfinishedsave.h) and answers null:
    // nothing is thrown out of it. On a thread asked to stop (threadStopRequested: the program
    // quits during a load) the read gives up between its blocks and the open answers null without
    // a word.
    static Experiment* open(const char* path, bool readOnly);
    // The "Open an Experiment" dialog for one file, then open; null when cancelled or unreadable.
    static Experiment* openDialog();
    // The same for several files: a new collection of those that opened; null when cancelled or
    // when none opened.
    static Collection* openDialogMulti();

    // Writes the ".expm" file under the experiment's name with writeFileAtomically: into a
    // temporary file of this save's own beside it, forced to the disk, which then replaces the
    // old file, so that another program saving the same file at once cannot spoil either save.
    // Only a complete write clears the modified mark. False when the file could not be written
    // (the old file is then whole), errno telling why: EWOULDBLOCK when another program kept the
    // file busy. unfinishedCopy, when given, gets where a save that failed after marking the file
    // kept the new version for the next open to finish (writeFileAtomically); empty otherwise.
    // refusal, when given, gets why a file that another save left unfinished refused the save.
    bool save(std::string* unfinishedCopy = nullptr, std::string* refusal = nullptr);
    // As save without taking the window's rectangle: for a worker thread, whose caller took it
    // in the window's thread first.
    bool saveFile(std::string* unfinishedCopy = nullptr, std::string* refusal = nullptr);
    // The message of a save of the file at path that failed: "Unable to save file <path>.", why
    // when another program kept the file busy, where the new version is kept when the save left
    // the file marked (unfinishedSaveNote), and, for a file that another save left unfinished
    // (refusal), why and how the work in memory is kept: named to another file, it saves there.
    static Str saveFailedText(const Str& path, bool busy, const std::string& unfinishedCopy,
                              const std::string& refusal = {});
    // Reads an old ".EXP" file into this empty experiment. False on a file that is missing or not
    // an old experiment, or at the first bad dataset record.
    bool importOld(const char* path);
    // The old experiment record (tag 1005) from the stream into this empty experiment: its
    // datasets, all selected. False on another tag (status left alone) or a bad dataset record.
    bool readOld(ObjStream& s);
    // The save question before closing ("Experiment <name> has changed.  Save now?"): true for No,
    // and for Yes when the save succeeded; false for Cancel, and for Yes when the save failed
    // (after an error box), so that the work is not lost.
    bool querySave();
    // The "Experiment Definition" dialog; on OK the experiment is marked modified.
    bool define();
    // The text report with the model parameters and the header lines. The caller owns it.
    TableText* report() const;
    using DColBase::report;

    // The frame window handle of the attached window; 0 when none.
    uintptr_t windowHandle() const;
    // Sets the attached window's title to title().
    void updateTitle();
    // Records the attached window's frame rectangle and marks the experiment modified.
    void storeWindowRect();
};
