/*
 * Edits the table of file types: run reads the table at the LoadTypes path into an FTypeList,
 * shows the dialog modally over it and writes the table back only after OK with a change. current_
 * is the entry whose extension and "~Use" box are on show. selectEntry is where those fields are
 * stored into that entry before another is shown, reached from list selections, OK, Add and Remove
 * alike. reshow sets current_ to -1 before refilling, so no fields are stored into an entry that
 * was just added or removed.
 */
#include "import/ui/loadtypesdlg.h"

#include <memory>
#include <string>

#include "foundation/unfinishednote.h"
#include "import/filetypes.h"
#include "import/ftypeedits.h"
#include "import/loadtypes.h"
#include "platform/pmlist.h"
#include "pmframe/messageboxes.h"
#include "resources/importui.h"

LoadTypesDlg::LoadTypesDlg(FTypeList* list, HWND owner)
    : KvDialog(DLG_LOADTYPES, owner, nullptr), list_(list), listBox_(DID_FTYPES_LIST, list),
      extension_(DID_FTYPES_EXTENSION, ExtensionLength), use_(DID_FTYPES_USE, 0) {
    // The three controls are members of the dialog, not objects made apart from it, so the dialog
    // is marked as not owning the children it is given.
    setChildrenNotOwned(true);
    addChild(&listBox_);
    addChild(&extension_);
    addChild(&use_);
}

bool LoadTypesDlg::run(const LoadTypes& types, HWND owner) {
    const char* path = types.typeTablePath().text();
    auto list = std::make_unique<FTypeList>(path);
    // A table that cannot be read is reported before any dialog opens, and nothing is written.
    if (!list->refusal().empty()) {
        showError(list->refusal().c_str(), owner);
        return false;
    }
    LoadTypesDlg dialog(list.get(), owner);
    // Cancel, or OK with nothing changed, leaves the file on disk untouched and answers false.
    if (dialog.runModal() != static_cast<int32_t>(DID_OK) || !dialog.changed()) return false;
    std::string unfinishedCopy;
    if (!list->writeFile(path, &unfinishedCopy)) {
        // The user believes the table changed: say that it did not, or where it is kept.
        showError(
            (Str(SaveFailedText) + path + "." + unfinishedSaveNote(unfinishedCopy).c_str()).text(),
            owner);
        return false;
    }
    return true;
}

void LoadTypesDlg::initDialog() {
    KvDialog::initDialog();
    // current_ is still -1, so entry 0 is only shown, with nothing stored; on an empty list
    // selectEntry(0) shows nothing.
    listBox_.select(0);
    selectEntry(0);
}

MRESULT LoadTypesDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId == DID_FTYPES_LIST && (notifyCode == LN_SELECT || notifyCode == LN_ENTER)) {
        const short selected = listBox_.selection();
        // When selectEntry puts the list back on a refused entry, the notification finds that
        // entry already current, so it is not checked again.
        if (selected != current_) selectEntry(selected);
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

MRESULT LoadTypesDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_FTYPES_ADD:
        addEntry();
        return 0;
    case DID_FTYPES_REMOVE:
        removeEntry();
        return 0;
    case DID_OK:
        // A field that cannot be stored keeps the dialog open on it.
        if (!selectEntry(-1)) return 0;
        return KvDialog::onCommand(commandId, source);
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool LoadTypesDlg::selectEntry(int index) {
    // Fields are stored only when leaving a shown entry that still exists. For example, with
    // current_ 2, selectEntry(5) stores into entry 2 and then shows 5, and selectEntry(-1) on OK
    // stores into 2 and shows nothing.
    if (index != current_ && current_ >= 0 && current_ < list_->count()) {
        const Str text = fieldText();
        if (!ftypeedits::acceptableExtension(text.text())) {
            showError(ftypeedits::BadExtensionText, window());
            // The list goes back to the entry whose field is wrong.
            listBox_.select(current_);
            extension_.setFocus();
            return false;
        }
        // store answers true only when the entry changed, and only then are the list line redrawn
        // and the dialog marked changed.
        if (ftypeedits::store(*list_, current_, text.text(), useChecked())) {
            listBox_.refreshItem(current_);
            changed_ = 1;
        }
    }
    // current_ is kept here, so a later OK stores the fields into the same entry again.
    if (index < 0 || index >= list_->count()) return true;
    current_ = static_cast<int16_t>(index);
    const FTypeObj* entry = list_->entry(index);
    extension_.setText(entry->extension.text());
    use_.setCheck(entry->enabled ? 1 : 0);
    return true;
}

Str LoadTypesDlg::fieldText() {
    Str text;
    extension_.getText(text);
    return text;
}

bool LoadTypesDlg::useChecked() {
    return use_.checkStateOf(DID_FTYPES_USE) != 0;
}

// The field's text becomes the new entry and is not stored into the current one. reshow drops
// current_ first, so an edit typed over the shown entry goes to the new entry only.
void LoadTypesDlg::addEntry() {
    const Str text = fieldText();
    if (!ftypeedits::acceptableExtension(text.text())) {
        showError(ftypeedits::BadExtensionText, window());
        extension_.setFocus();
        return;
    }
    const int added = ftypeedits::add(*list_, text.text(), useChecked());
    // A negative answer means nothing was added, and the dialog is not marked changed.
    if (added < 0) return;
    changed_ = 1;
    reshow(added);
}

void LoadTypesDlg::removeEntry() {
    const short selected = listBox_.selection();
    if (!ftypeedits::remove(*list_, selected)) return;
    changed_ = 1;
    // current_ is read before reshow clears it. Removing entry 3 shows entry 2, and removing entry
    // 0 shows the entry that has moved into place 0.
    reshow(current_ > 0 ? current_ - 1 : 0);
}

void LoadTypesDlg::reshow(int index) {
    // The entry shown is gone or new: nothing is stored from the fields on the way.
    current_ = -1;
    listBox_.refill();
    listBox_.select(index);
    // With current_ at -1, this only shows the entry. An index past a list left empty shows
    // nothing and keeps current_ at -1.
    selectEntry(index);
}
