#include "experiment/gkdlg.h"

#include "core/dcolbase.h"
#include "core/equation.h"
#include "experiment/dialogsupport.h"
#include "experiment/grkey.h"
#include "foundation/bitlist.h"
#include "platform/pmlist.h"
#include "resources/plotkeyres.h"

namespace {

// Contents bits the check boxes stand for (0x01..0x10) and the style bits (0x20..0x80).
constexpr uint16_t ContentsBits = 0x1F;
constexpr int StyleShift = 5;
constexpr int MaskBits = 32;

DataCollection* collectionOf(GrKey* key) {
    return key ? dynamic_cast<DataCollection*>(key->datasets) : nullptr;
}

} // namespace

GKDlg::GKDlg(HWND owner, GrKey* key)
    : KvDialog(DLG_KEYOPTIONS, owner, nullptr), key_(key), model_(key->firstModel()),
      datasets_(DID_KO_DATASETS, collectionOf(key), true),
      contents_(DID_KO_NAME, DID_KO_CHISQUARE, key->contents & ContentsBits),
      parameters_(DID_KO_PARAMLIST, model_), font_(DID_KO_FONT, key->face.text()),
      size_(DID_KO_SIZE, key->size), style_(DID_KO_HEADER, DID_KO_OPAQUE, key->style >> StyleShift),
      linesPerInch_(DID_KO_LPI, key->linesPerInch, 1, 24) {
    setChildrenNotOwned(true);
    parameters_.setMultiple(true);
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{
             &datasets_, &contents_, &parameters_, &font_, &size_, &style_, &linesPerInch_})
        addChild(child);
}

bool GKDlg::run(GrKey* key, HWND owner) {
    if (!key) return false;
    GKDlg dialog(owner, key);
    if (dialog.runModal() != static_cast<int32_t>(DID_OK)) return false;
    key->show();
    return true;
}

void GKDlg::attach() {
    KvDialog::attach();
    const Bitlist& chosen = (key_->contents & GrKey::FromSelection) && key_->datasets
                                ? key_->datasets->selection
                                : key_->included;
    datasets_.selectFlagged(&chosen);
    if (model_) {
        Bitlist mask;
        mask.setSize(MaskBits);
        for (int i = 0; i < MaskBits && i < model_->paramCount(); ++i)
            if (key_->parameterMask & (1u << i)) mask.set(static_cast<uint32_t>(i));
        parameters_.selectFlagged(&mask);
    }
    checkParameters();
}

void GKDlg::checkParameters() {
    if (!model_) {
        enableItem(DID_KO_PARAMETERS, false);
        enableItem(DID_KO_PARAMLIST, false);
        return;
    }
    const bool any = parameters_.selectedCount() > 0;
    enableItem(DID_KO_PARAMETERS, any);
    contents_.setCheckOf(DID_KO_PARAMETERS, any ? 1 : 0);
}

MRESULT GKDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId == DID_KO_PARAMLIST && (notifyCode == LN_SELECT || notifyCode == LN_ENTER)) {
        checkParameters();
        return nullptr;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

MRESULT GKDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_KO_DATALABEL:
        datasets_.setFocus();
        return nullptr;
    case DID_KO_ALL:
        datasets_.selectAll(true);
        return nullptr;
    case DID_KO_NONE:
        datasets_.deselectAll();
        return nullptr;
    case DID_KO_FONTLABEL:
        font_.setFocus();
        return nullptr;
    case DID_KO_SIZELABEL:
        size_.setFocus();
        return nullptr;
    case DID_KO_LPILABEL:
        focusItem(*this, DID_KO_LPI);
        return nullptr;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool GKDlg::ok(int) {
    Bitlist* chosen = datasets_.getSelection(nullptr);
    key_->included = *chosen;
    delete chosen;
    key_->contents = static_cast<uint16_t>(contents_.mask() & ContentsBits);
    if (model_) {
        Bitlist* selected = parameters_.getSelection(nullptr);
        uint32_t mask = 0;
        for (int i = 0; i < MaskBits; ++i)
            if (selected->test(static_cast<uint32_t>(i))) mask |= 1u << i;
        delete selected;
        key_->parameterMask = mask;
    }
    const Str face = font_.selectedFace();
    if (!face.isEmpty()) key_->face = face;
    key_->size = static_cast<uint8_t>(size_.selectedSize());
    key_->style = static_cast<uint16_t>(style_.mask() << StyleShift);
    long lines = key_->linesPerInch;
    if (linesPerInch_.getValue(lines) && lines >= 1 && lines <= 24)
        key_->linesPerInch = static_cast<uint8_t>(lines);
    return true;
}
