#pragma once

#include <memory>

#include "foundation/str.h"
#include "pmframe/dirlistbox.h"
#include "pmframe/driveboxes.h"
#include "pmframe/filelist.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"

class Stringcol;

// "Open an Experiment": one or several experiment files ("*.exp?": ".expm" and old ".EXP") of a
// directory, optionally read-only; "Kee~p Directory" makes the directory the data directory on OK
// and on "Cl~ose". It only chooses names.
class OpenExpDlg : public KvDialog {
public:
    // The text of the details line while no file is current.
    static constexpr const char* NoFileText = "<no file(s) selected>";
    // The pattern of experiment files.
    static constexpr const char* Pattern = "*.exp?";

    // Starts in *dataDirectory (read now, written when the directory is kept).
    OpenExpDlg(Str* dataDirectory, bool multiple);
    ~OpenExpDlg() override;

    // Runs the dialog on the application's data directory: the chosen full paths (the caller owns
    // them) with readOnly set to "R~ead Only", or null (readOnly untouched).
    static Stringcol* run(bool& readOnly, bool multiple);
    // The same on the directory given.
    static Stringcol* run(Str* dataDirectory, bool& readOnly, bool multiple);

    // No file selected, OK disabled, "<no file(s) selected>".
    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The selected files' full paths; none: "No files have been selected." and the dialog stays.
    bool ok(int source) override;

    Stringcol* takeChosen() { return chosen_.release(); }
    bool chosenReadOnly() const { return chosenReadOnly_; }
    const Str& currentPath() const;

    PmFileBox& files() { return files_; }
    PmCheckBox& readOnly() { return readOnly_; }
    PmCheckBox& keepDirectory() { return keepDirectory_; }
    PmDirListBox& directories() { return directories_; }

private:
    void enterDirectory(const char* path);
    void updateDetails();

    Str* dataDirectory_;
    std::unique_ptr<FileList> fileList_;
    PmFileBox files_;
    PmDriveBox drives_;
    PmDirListBox directories_;
    PmText details_;
    PmCheckBox keepDirectory_;
    PmCheckBox readOnly_;
    std::unique_ptr<Stringcol> chosen_;
    bool chosenReadOnly_ = false;
    // Notifications are ignored until the dialog is attached, and while it refills its lists.
    bool busy_ = true;
};
