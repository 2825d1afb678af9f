/*
 * A modal directory chooser whose list, place box and entry field are members, added as children
 * the dialog does not own. Notifications from the list and the place box keep the entry showing
 * the path in view. OK copies the entry's text into chosen_ before the base class ends the dialog,
 * and chooseDirectory hands it to the caller.
 */
#include "pmframe/dirdlg.h"

#include "platform/pmlist.h"

DirDlg::DirDlg(const char* path, HWND owner)
    : KvDialog(TemplateId, owner, nullptr), initialPath_(path ? path : ""),
      directories_(ListId, initialPath_.text()), drives_(DrivesId),
      entry_(EntryId, initialPath_.text(), EntryWidth) {
    // The controls live as members and go with the dialog, so they are marked as not owned by it.
    setChildrenNotOwned(true);
    addChild(&directories_);
    addChild(&drives_);
    addChild(&entry_);
    drives_.selectDrive(initialPath_.text());
    entry_.setSelection(0, EntryWidth);
}

MRESULT DirDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId != ListId && itemId != DrivesId) return KvDialog::onControl(itemId, notifyCode, mp2);
    // Notifications raised while undo() moves the controls are dropped, so the reset is not echoed
    // back into the entry.
    if (attachPending_ || resetting_) return nullptr;
    Str path;
    if (itemId == ListId) {
        if (notifyCode == LN_SELECT) {
            // Selecting a row only shows its path; the tree changes only on Enter.
            directories_.dirList()->pathAt(directories_.selection(), path);
            showInEntry(path.text());
        } else if (notifyCode == LN_ENTER) {
            directories_.enterDirectory(nullptr);
            showInEntry(directories_.dirList()->currentPath().text());
        }
        return nullptr;
    }
    if (notifyCode == CBN_EFCHANGE) {
        drives_.currentDirectory(path);
        directories_.enterDirectory(path.text());
        showInEntry(directories_.dirList()->currentPath().text());
    }
    return nullptr;
}

MRESULT DirDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case ListLabelId:
        directories_.setFocus();
        return nullptr;
    case DriveLabelId:
        drives_.setFocus();
        return nullptr;
    case EntryLabelId:
        entry_.setFocus();
        return nullptr;
    case UndoId:
        undo();
        return nullptr;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool DirDlg::ok(int source) {
    entry_.getText(chosen_);
    return KvDialog::ok(source);
}

void DirDlg::undo() {
    resetting_ = true;
    drives_.selectDrive(initialPath_.text());
    directories_.enterDirectory(initialPath_.text());
    showInEntry(initialPath_.text());
    resetting_ = false;
}

void DirDlg::showInEntry(const char* text) {
    entry_.setText(text);
    entry_.selectAll();
}

bool chooseDirectory(Str& path, HWND owner) {
    DirDlg dialog(path.text(), owner);
    // Any result but DID_OK, a cancel included, leaves path as it was.
    if (dialog.runModal() != static_cast<int32_t>(DID_OK)) return false;
    path = dialog.chosen();
    return true;
}
