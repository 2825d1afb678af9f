#pragma once

#include <memory>

#include "foundation/stringcol.h"
#include "pmframe/filelist.h"
#include "pmframe/pmlistbox.h"

// The places a file chooser starts from. This system has one root and no drives: the list offers
// the root "/" and the user's home directory (when it is another directory than the root).
class DriveList : public Stringcol {
public:
    // The root and the home directory of HOME (else of the user's account); built once.
    DriveList();
    // As above with the home directory given (empty: the root alone).
    explicit DriveList(const char* home);
};

// A combo box of the places of a DriveList (owned).
class PmDriveBox : public PmComboBox {
public:
    // Its current index: the place that holds the current directory (the deepest one).
    explicit PmDriveBox(int itemId);
    // The same over the places of the list given (owned).
    PmDriveBox(int itemId, DriveList* places);
    ~PmDriveBox() override;

    // Selects the place that holds the path (the deepest one); a relative path, or one that no
    // place holds, does nothing.
    void selectDrive(const char* path);
    // The directory a change of place enters: the place named in the entry part (the current
    // directory when the entry names none); out receives it and is returned.
    Str& currentDirectory(Str& out);

    // The index of the deepest place that holds path; -1 when none does.
    int placeOf(const char* path) const;
    DriveList* places() const { return static_cast<DriveList*>(items_); }
};

// A list box of a FileList that the dialog owns: the names of the files, and the details of the
// selected one in a text item.
class PmFileBox : public PmListBox {
public:
    PmFileBox(int itemId, FileList* files, bool multiple);
    // Leaves the file list to the dialog.
    ~PmFileBox() override;

    // The entry's name; false outside the list.
    bool itemText(int index, Str& text) override;

    // Nothing without target or without files (false). With nothing selected the target shows
    // "<no file selected>" (false); otherwise the first selected file's name, date, time and size,
    // separated by three blanks (true).
    bool showDetails(PmText* target);
    // The list is read anew for the pattern (patterns match names without regard to case), and
    // the box refilled.
    void setPattern(const char* pattern);
    // The files not selected are dropped from the list (deleted) and the box refilled; a new
    // collection of the names of those left, with or without their directory, in list order.
    // The caller owns it.
    Stringcol* takeSelectedNames(bool fullPath);

    FileList* files() const { return static_cast<FileList*>(items_); }
};
