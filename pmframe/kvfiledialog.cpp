/*
 * Runs the data-file chooser. The constructor builds the file list and the controls as members and
 * registers the controls as children it does not own. run shows the dialog modally and returns the
 * selected paths on OK. Control notifications and commands lead to a few steps, each of which
 * rereads the file box for the current directory and refreshes the status line, which also decides
 * whether OK is enabled. A busy mark, set during attach and bulk extension changes, stops
 * onControl from reacting to the selection notifications those changes cause.
 */
#include "pmframe/kvfiledialog.h"

#include <cstring>
#include <string>

#include "platform/pmlist.h"
#include "pmframe/messageboxes.h"
#include "pmframe/popuplist.h"
#include "pmframe/stringqueue.h"

// files_ precedes the boxes in member order, so files_.extensions() is already built when
// extensionBox_ uses it. A null directory starts from an empty path.
KvFileDialog::KvFileDialog(Str* directory, Stringcol* extensions)
    : KvDialog(TemplateId, "Kalvor Datafile Selector"), directory_(directory),
      files_(directory ? directory->text() : "", extensions),
      directories_(DirectoriesId, directory ? directory->text() : ""),
      fileBox_(FilesId, &files_, true), extensionBox_(ExtensionsId, files_.extensions(), true),
      status_(StatusId), details_(DetailsId), drives_(DrivesId),
      keepDirectory_(KeepDirectoryId, 1) {
    keepTemplateCaption();
    // The controls are members, so the child list must not delete them.
    setChildrenNotOwned(true);
    for (PmWinBase* child :
         std::initializer_list<PmWinBase*>{&fileBox_, &status_, &drives_, &directories_,
                                           &extensionBox_, &keepDirectory_, &details_})
        addChild(child);
    // Selects the place that holds the directory box's current path.
    drives_.selectDrive(currentPath().text());
}

Stringcol* KvFileDialog::run(Str* directory, Stringcol* extensions) {
    KvFileDialog dialog(directory, extensions);
    // Any ending other than DID_OK gives null. The dialog, and the extension list it owns through
    // files_, is destroyed on return.
    if (dialog.runModal() != static_cast<int32_t>(DID_OK)) return nullptr;
    return dialog.takeResult();
}

const Str& KvFileDialog::currentPath() const {
    return directories_.dirList()->currentPath();
}

void KvFileDialog::attach() {
    KvDialog::attach();
    // While busy, onControl ignores the LN_SELECT notifications of the selections made here, so
    // applyExtensions and updateStatus do not run for each of them.
    setBusy(true);
    extensionBox_.selectAll(true);
    fileBox_.deselectAll();
    // Counted after the file box has lost the selection its attach gave it.
    updateStatus();
    enableItem(DID_OK, false);
    setBusy(false);
}

void KvFileDialog::updateStatus() {
    const int selected = fileBox_.selectedCount();
    // Example: 3 selected of 12 listed entries gives "3 out of 12 datafiles selected.".
    std::string text = std::to_string(selected) + " out of " + std::to_string(files_.count()) +
                       " datafiles selected.";
    status_.setText(text.c_str());
    fileBox_.showDetails(&details_);
    enableItem(DID_OK, selected > 0);
}

void KvFileDialog::rereadFiles() {
    // currentPath ends in "/", so appending "*.*" gives the pattern for every entry of that
    // directory.
    Str pattern(currentPath());
    pattern.append("*.*");
    fileBox_.setPattern(pattern.text());
}

void KvFileDialog::changeDrive() {
    Str directory;
    drives_.currentDirectory(directory);
    directories_.enterDirectory(directory.text());
    rereadFiles();
    updateStatus();
}

void KvFileDialog::enterDirectory(const char* path) {
    directories_.enterDirectory(path);
    rereadFiles();
    updateStatus();
}

void KvFileDialog::applyExtensions() {
    files_.setEnabled(extensionBox_.selectedFlags());
    rereadFiles();
    updateStatus();
}

MRESULT KvFileDialog::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    // All notifications are dropped during busy phases.
    if (busy()) return nullptr;
    switch (itemId) {
    case FilesId:
        if (notifyCode == LN_SELECT) updateStatus();
        // Enter on a file posts OK rather than sending it, so the command is handled after this
        // notification returns.
        if (notifyCode == LN_ENTER)
            WinPostMsg(window_, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(DID_OK)),
                       MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    case DrivesId:
        if (notifyCode == CBN_EFCHANGE) changeDrive();
        return nullptr;
    case DirectoriesId:
        // Null makes the directory box enter its selected entry.
        if (notifyCode == LN_ENTER) enterDirectory(nullptr);
        return nullptr;
    case ExtensionsId:
        if (notifyCode == LN_SELECT) applyExtensions();
        return nullptr;
    case KeepDirectoryId:
        // Close is enabled only while Keep Directory is checked; this check runs on any
        // notification from the box.
        enableItem(CloseId, keepDirectory_.isChecked());
        return nullptr;
    default:
        return PmWinBase::onControl(itemId, notifyCode, mp2);
    }
}

MRESULT KvFileDialog::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case FilesLabelId:
        fileBox_.setFocus();
        return nullptr;
    case DrivesLabelId:
        drives_.setFocus();
        return nullptr;
    case DirectoriesLabelId:
        directories_.setFocus();
        return nullptr;
    case ExtensionsLabelId:
        extensionBox_.setFocus();
        return nullptr;
    case RecentId: {
        Str path(currentPath());
        // Only a path different from the shown one is entered, so choosing the current directory
        // does not read the files again.
        if (chooseRecentPath(window_, path) && std::strcmp(path.text(), currentPath().text()) != 0)
            enterDirectory(path.text());
        return nullptr;
    }
    case AllFilesId:
        fileBox_.selectAll(true);
        updateStatus();
        return nullptr;
    case NoFilesId:
        fileBox_.deselectAll();
        updateStatus();
        return nullptr;
    case CloseId:
        // Close keeps the directory as OK does, then is handled as PmDialog handles it.
        if (keepDirectory_.isChecked() && directory_) *directory_ = currentPath();
        return PmDialog::onCommand(commandId, source);
    case AllExtensionsId:
    case NoExtensionsId:
        // Busy suppresses the per-item selection notifications, and the extensions are applied
        // once afterwards.
        setBusy(true);
        if (commandId == AllExtensionsId)
            extensionBox_.selectAll(true);
        else
            extensionBox_.deselectAll();
        setBusy(false);
        applyExtensions();
        return nullptr;
    default:
        return PmDialog::onCommand(commandId, source);
    }
}

bool KvFileDialog::ok(int) {
    // OK can also arrive through a posted Enter from the file box, so the selection is checked
    // again here.
    if (fileBox_.selectedCount() == 0) {
        errorBox("No files selected.", window_);
        return false;
    }
    if (keepDirectory_.isChecked() && directory_) *directory_ = currentPath();
    addRecentPath(currentPath().text());
    // The list handed over becomes result_'s, replacing any earlier one, until takeResult releases
    // it.
    result_.reset(fileBox_.takeSelectedNames(true));
    return true;
}
