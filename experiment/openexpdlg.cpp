#include "experiment/openexpdlg.h"

#include <cstring>

#include "experiment/dialogsupport.h"
#include "foundation/stringcol.h"
#include "import/loadtypes.h"
#include "platform/pmlist.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "pmframe/popuplist.h"
#include "pmframe/stringqueue.h"
#include "resources/expdialogs.h"
#include "shell/kalvapp.h"

namespace {

// The experiment files of the directory in its absolute form: the chosen names are full paths
// even while the data directory is still empty or relative.
Str patternIn(const char* directory) {
    return filePatternIn(directory, OpenExpDlg::Pattern);
}

} // namespace

OpenExpDlg::OpenExpDlg(Str* dataDirectory, bool multiple)
    : KvDialog(DLG_OPENEXP, nullptr), dataDirectory_(dataDirectory),
      fileList_(std::make_unique<FileList>(
          patternIn(dataDirectory ? dataDirectory->text() : "").text(), false, true)),
      files_(DID_OE_FILES, fileList_.get(), multiple), drives_(DID_OE_DRIVES),
      directories_(DID_OE_DIRS, dataDirectory ? dataDirectory->text() : ""),
      details_(DID_OE_DETAILS), keepDirectory_(DID_OE_KEEPDIR, 1), readOnly_(DID_OE_READONLY, 0) {
    keepTemplateCaption();
    setChildrenNotOwned(true);
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{
             &files_, &drives_, &directories_, &details_, &keepDirectory_, &readOnly_})
        addChild(child);
    drives_.selectDrive(currentPath().text());
}

OpenExpDlg::~OpenExpDlg() = default;

Stringcol* OpenExpDlg::run(Str* dataDirectory, bool& readOnly, bool multiple) {
    OpenExpDlg dialog(dataDirectory, multiple);
    if (dialog.runModal() != static_cast<int32_t>(DID_OK)) return nullptr;
    readOnly = dialog.chosenReadOnly();
    return dialog.takeChosen();
}

Stringcol* OpenExpDlg::run(bool& readOnly, bool multiple) {
    Str directory = dataDirectory();
    Stringcol* chosen = run(&directory, readOnly, multiple);
    LoadTypes* types = appLoadTypes();
    if (types && std::strcmp(directory.text(), types->dataDirectory().text()) != 0) {
        Str path(directory);
        path.append(types->dataFileName().text());
        types->setDataPath(path.text());
    }
    return chosen;
}

const Str& OpenExpDlg::currentPath() const {
    return directories_.dirList()->currentPath();
}

void OpenExpDlg::attach() {
    busy_ = true;
    KvDialog::attach();
    files_.deselectAll();
    details_.setText(NoFileText);
    enableItem(DID_OK, false);
    busy_ = false;
}

void OpenExpDlg::updateDetails() {
    if (!files_.showDetails(&details_)) details_.setText(NoFileText);
    enableItem(DID_OK, files_.selectedCount() > 0);
}

void OpenExpDlg::enterDirectory(const char* path) {
    busy_ = true;
    directories_.enterDirectory(path);
    files_.setPattern(patternIn(currentPath().text()).text());
    files_.deselectAll();
    busy_ = false;
    updateDetails();
}

MRESULT OpenExpDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (busy_) return 0;
    switch (itemId) {
    case DID_OE_FILES:
        if (notifyCode == LN_SELECT) updateDetails();
        if (notifyCode == LN_ENTER) WinPostMsg(window(), WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
        return 0;
    case DID_OE_DRIVES:
        if (notifyCode == CBN_ENTER || notifyCode == CBN_EFCHANGE) {
            Str directory;
            drives_.currentDirectory(directory);
            enterDirectory(directory.text());
        }
        return 0;
    case DID_OE_DIRS:
        if (notifyCode == LN_ENTER) enterDirectory(nullptr);
        return 0;
    default:
        return KvDialog::onControl(itemId, notifyCode, mp2);
    }
}

MRESULT OpenExpDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_OE_FILESLABEL:
        files_.setFocus();
        return 0;
    case DID_OE_DRIVESLABEL:
        drives_.setFocus();
        return 0;
    case DID_OE_DIRSLABEL:
        directories_.setFocus();
        return 0;
    case DID_OE_RECENT: {
        Str path(currentPath());
        if (chooseRecentPath(window(), path) && std::strcmp(path.text(), currentPath().text()) != 0)
            enterDirectory(path.text());
        return 0;
    }
    case DID_OE_CLOSE:
        if (keepDirectory_.isChecked() && dataDirectory_) *dataDirectory_ = currentPath();
        return KvDialog::onCommand(commandId, source);
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool OpenExpDlg::ok(int) {
    std::unique_ptr<Stringcol> names(files_.takeSelectedNames(true));
    if (!names || names->count() == 0) {
        errorBox("No files have been selected.", window());
        return false;
    }
    chosenReadOnly_ = readOnly_.isChecked();
    if (keepDirectory_.isChecked() && dataDirectory_) *dataDirectory_ = currentPath();
    addRecentPath(currentPath().text());
    chosen_ = std::move(names);
    return true;
}
