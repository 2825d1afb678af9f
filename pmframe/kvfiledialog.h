#pragma once

#include <memory>

#include "foundation/str.h"
#include "foundation/stringcol.h"
#include "pmframe/dirlistbox.h"
#include "pmframe/driveboxes.h"
#include "pmframe/kvdialog.h"
#include "pmframe/kvfiles.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmtext.h"

// The data-file chooser (dialog 2020): several data files of one directory for an import. It
// lists the entries of a directory whose extensions are switched on, with the directory tree,
// the places to start from, the extensions, a status line ("<n> out of <m> datafiles selected.")
// and the details of the first selected file. OK hands over the full paths of the selected files
// and records the directory among the recent ones; with "Keep Directory" checked, OK and Close
// also make it the caller's directory. Its controls are members.
class KvFileDialog : public KvDialog {
public:
    static constexpr int TemplateId = 2020;
    static constexpr int FilesLabelId = 2021;
    static constexpr int FilesId = 2022;
    static constexpr int StatusId = 2023;
    static constexpr int DrivesLabelId = 2024;
    static constexpr int DrivesId = 2025;
    static constexpr int DirectoriesLabelId = 2026;
    static constexpr int DirectoriesId = 2027;
    static constexpr int ExtensionsLabelId = 2028;
    static constexpr int RecentId = 2029;
    static constexpr int ExtensionsId = 2030;
    static constexpr int KeepDirectoryId = 2031;
    static constexpr int AllFilesId = 2032;
    static constexpr int NoFilesId = 2033;
    static constexpr int CloseId = 2035;
    static constexpr int DetailsId = 2036;
    static constexpr int AllExtensionsId = 2037;
    static constexpr int NoExtensionsId = 2038;

    // On the caller's directory (read now, replaced when the directory is kept) and extension
    // list (upper-case texts without the dot, "*" for every file; taken over). "Keep Directory"
    // starts checked; the place of the directory is selected.
    KvFileDialog(Str* directory, Stringcol* extensions);
    ~KvFileDialog() override = default;

    // Runs the chooser modally: the full paths of the chosen files (the caller owns them) when it
    // ended with OK, else null. The extension list goes with the dialog.
    static Stringcol* run(Str* directory, Stringcol* extensions);
    // The result of OK; the dialog forgets it.
    Stringcol* takeResult() { return result_.release(); }

    // Binds the controls, then, without reacting to the notifications that follows: the status
    // line, every extension selected, no file selected, OK disabled.
    void attach() override;
    // The status line and the details line anew; OK enabled exactly when a file is selected.
    void updateStatus();
    // Enters the current directory of the place chosen in the place box.
    void changeDrive();
    // Enters the path (null: the selected entry of the directory box) and reads its files.
    void enterDirectory(const char* path);
    // The selected extensions become the switched-on ones; the files are read again.
    void applyExtensions();

    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Without a selected file: the error box "No files selected." and false. Otherwise the
    // directory is kept when asked, recorded among the recent ones, and the result becomes the
    // full paths of the selected files; true.
    bool ok(int source) override;

    // The directory shown (absolute, ending in "/").
    const Str& currentPath() const;

    KvFiles& files() { return files_; }
    PmDirListBox& directories() { return directories_; }
    PmFileBox& fileBox() { return fileBox_; }
    PmListBox& extensionBox() { return extensionBox_; }
    PmText& status() { return status_; }
    PmText& details() { return details_; }
    PmDriveBox& drives() { return drives_; }
    PmCheckBox& keepDirectory() { return keepDirectory_; }

private:
    // Reads the file box again for the current directory.
    void rereadFiles();
    // While busy, notifications are ignored (the attach-pending marker doubles as the mark).
    void setBusy(bool on) { attachPending_ = on; }
    bool busy() const { return attachPending_; }

    Str* directory_;
    KvFiles files_;
    PmDirListBox directories_;
    PmFileBox fileBox_;
    PmListBox extensionBox_;
    PmText status_;
    PmText details_;
    PmDriveBox drives_;
    PmCheckBox keepDirectory_;
    std::unique_ptr<Stringcol> result_;
};
