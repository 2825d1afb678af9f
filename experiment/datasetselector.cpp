#include "experiment/datasetselector.h"

#include "core/dcolbase.h"
#include "foundation/stringcol.h"
#include "resources/expdialogs.h"

DSelDialog::DSelDialog(DColBase& datasets, const char* prompt, bool multiple, Bitlist& selection)
    : KvDialog(DLG_DSEL, nullptr), selection_(selection), multiple_(multiple),
      names_(datasets.nameList(false)), list_(DID_DSEL_LIST, names_, multiple),
      prompt_(DID_DSEL_PROMPT, prompt ? prompt : ""), all_(DID_DSEL_ALL) {
    setChildrenNotOwned(true);
    addChild(&list_);
    addChild(&prompt_);
    addChild(&all_);
}

DSelDialog::~DSelDialog() {
    delete names_;
}

bool DSelDialog::run(DColBase& datasets, const char* prompt, bool multiple, Bitlist& selection) {
    DSelDialog dialog(datasets, prompt, multiple, selection);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

void DSelDialog::attach() {
    KvDialog::attach();
    list_.deselectAll();
    list_.selectFlagged(&selection_);
    enableItem(DID_DSEL_ALL, multiple_);
}

MRESULT DSelDialog::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_DSEL_ALL:
        if (multiple_) list_.selectAll(true);
        return 0;
    case DID_DSEL_CLEAR:
        list_.deselectAll();
        return 0;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool DSelDialog::ok(int) {
    list_.getSelection(&selection_);
    return true;
}
