#pragma once

#include "foundation/str.h"
#include "pmframe/dirlistbox.h"
#include "pmframe/driveboxes.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmtext.h"

// The directory chooser (dialog 10050 "Select Directory"): the directory tree, the places to
// start from and an entry field holding the chosen directory, which OK accepts as it stands (it
// is not checked to exist). Undo goes back to the path the dialog was opened with. Its controls
// are members.
class DirDlg : public KvDialog {
public:
    static constexpr int TemplateId = 10050;
    static constexpr int ListLabelId = 10051;
    static constexpr int ListId = 10052;
    static constexpr int DriveLabelId = 10053;
    static constexpr int DrivesId = 10054;
    static constexpr int EntryLabelId = 10055;
    static constexpr int EntryId = 10056;
    static constexpr int UndoId = 10057;
    static constexpr int EntryWidth = 256;

    // Opened on path: the tree on it, its place selected, the entry holding it (selected).
    DirDlg(const char* path, HWND owner);
    ~DirDlg() override = default;

    // The directory list: selecting an entry shows its path in the entry field; Enter (or a
    // double click) enters it and shows the new current directory. A new place in the place box
    // enters that place's directory. Ignored until attached and while Undo resets the dialog.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // The label mnemonics move the focus; Undo restores the place, the tree and the entry to the
    // path the dialog was opened with; the rest as PmDialog.
    MRESULT onCommand(USHORT commandId, USHORT source) override;

    // Keeps the entry's text as the chosen directory (the window goes when the dialog ends), then
    // PmDialog::ok.
    bool ok(int source) override;

    // The place, the tree and the entry back to the initial path.
    void undo();

    const Str& initialPath() const { return initialPath_; }
    // The entry's text when OK was pressed.
    const Str& chosen() const { return chosen_; }
    PmDirListBox& directories() { return directories_; }
    PmDriveBox& drives() { return drives_; }
    PmInputline& entry() { return entry_; }

private:
    // The entry shows the text, all of it selected.
    void showInEntry(const char* text);

    Str initialPath_;
    PmDirListBox directories_;
    PmDriveBox drives_;
    PmInputline entry_;
    Str chosen_;
    bool resetting_ = false;
};

// Runs the chooser on path: OK makes path the entry's text and answers true; otherwise false and
// path unchanged.
bool chooseDirectory(Str& path, HWND owner);
