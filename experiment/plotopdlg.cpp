#include "experiment/plotopdlg.h"

#include "core/experiment.h"
#include "core/xybas.h"
#include "experiment/datagraph.h"
#include "experiment/dataplot.h"
#include "experiment/experimentorempty.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "graphics/colortable.h"
#include "platform/pmgpi.h"
#include "platform/pmlist.h"
#include "resources/expdialogs.h"

namespace {

constexpr int SymbolCount = 11;

// The window's colour table; an empty one first takes the presentation space's default colours,
// as the window's own painting does.
ColorTable* tableOf(ExpWinRec* record) {
    if (!record || !record->owner()) return nullptr;
    ColorTable* table = &record->owner()->colorTable();
    if (table->used == 0) {
        const HPS hps = WinGetPS(record->owner()->window());
        if (hps) {
            table->loadFromPS(hps);
            WinReleasePS(hps);
        }
    }
    return table;
}

int firstColourRow(ExpWinRec* record, const Experiment* e) {
    ColorTable* table = tableOf(record);
    if (!table || !e || e->count() == 0) return 0;
    return table->indexOf(e->dataset(0)->colour);
}

} // namespace

// ---- SymbolListBox ----

SymbolListBox::SymbolListBox(int itemId) : PmListBox(itemId, nullptr, false) {
    rows_.addEmpty(SymbolCount);
    setItems(&rows_, false);
}

bool SymbolListBox::drawItem(OWNERITEM* item) {
    const RECTL& r = item->rclItem;
    const bool selected = item->fsState != 0;
    POINTL lowerLeft{r.xLeft, r.yBottom};
    POINTL upperRight{r.xRight - 1, r.yTop - 1};
    GpiSetColor(item->hps, selected ? CLR_BLACK : CLR_WHITE);
    GpiMove(item->hps, &lowerLeft);
    GpiBox(item->hps, DRO_FILL, &upperRight, 0, 0);
    GpiSetMarker(item->hps, symbolToMarker(static_cast<int>(item->idItem) + 1));
    GpiSetColor(item->hps, selected ? CLR_WHITE : CLR_BLACK);
    POINTL centre{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    GpiMarker(item->hps, &centre);
    item->fsState = item->fsStateOld = 0;
    return true;
}

// ---- PlotOpDlg ----

PlotOpDlg::PlotOpDlg(ExpWinRec* record)
    : KvModalDlg(DLG_PLOTOPT, record, nullptr), expRecord_(record),
      options_(experimentOrEmpty(experiment())), datasets_(DID_PO_DATASETS, experiment(), true),
      drawBoxes_(DID_PO_LINE, DID_PO_ERRBARS, 0), thickBox_(DID_PO_THICK, 0),
      dirBoxes_(DID_PO_UP, DID_PO_RIGHT, 0), sizeSpin_(DID_PO_SIZE, 1, 0, 10),
      symbols_(DID_PO_SYMBOLS),
      colours_(DID_PO_COLORS, tableOf(record), firstColourRow(record, experiment())), selection_{
                                                                                          0} {
    setChildrenNotOwned(true);
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{
             &datasets_, &drawBoxes_, &thickBox_, &dirBoxes_, &sizeSpin_, &symbols_, &colours_})
        addChild(child);
}

PmWinBase* PlotOpDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new PlotOpDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void PlotOpDlg::attach() {
    busy_ = true;
    KvModalDlg::attach();
    datasets_.deselectAll();
    if (options_.count() > 0) datasets_.select(0);
    refresh();
    enableItem(DID_PO_UNDO, false);
}

std::vector<int> PlotOpDlg::listSelection() {
    std::vector<int> chosen;
    Bitlist bits;
    datasets_.getSelection(&bits);
    for (int i = 0; i < datasets_.itemCount() && i < options_.count(); ++i)
        if (bits.test(static_cast<uint32_t>(i))) chosen.push_back(i);
    return chosen;
}

std::vector<int32_t> PlotOpDlg::tableColours() {
    std::vector<int32_t> out;
    if (ColorTable* table = tableOf(expRecord_))
        for (int i = 0; i < table->used; ++i) out.push_back(table->rgbAt(i));
    return out;
}

void PlotOpDlg::refresh() {
    busy_ = true;
    selection_ = listSelection();
    const PlotOptionsView v = options_.view(selection_);
    if (!selection_.empty()) {
        for (int k = 0; k < 3; ++k) drawBoxes_.setCheckOf(DID_PO_LINE + k, v.draw[k]);
        for (int k = 0; k < 4; ++k) dirBoxes_.setCheckOf(DID_PO_UP + k, v.dirs[k]);
        thickBox_.setCheck(v.thick);
        sizeSpin_.setValue(v.size);
        if (v.symbolRow >= 0)
            symbols_.select(v.symbolRow);
        else
            symbols_.deselectAll();
        if (v.showColour)
            colours_.selectColor(v.colour);
        else
            colours_.deselectAll();
    }
    drawBoxes_.enable(v.drawBoxes);
    thickBox_.enable(v.thickBox);
    dirBoxes_.enable(v.dirBoxes);
    sizeSpin_.enable(v.sizeSpin);
    enableItem(DID_PO_SIZELABEL, v.sizeSpin);
    enableItem(DID_PO_SYMLABEL, v.sizeSpin);
    symbols_.enable(v.symbolList);
    for (int id = DID_PO_SAMESYMBOL; id <= DID_PO_UNIQUECOLOR; ++id) enableItem(id, v.groupButtons);
    symbolPicked_ = colourPicked_ = false;
    busy_ = false;
}

void PlotOpDlg::collect() {
    PlotOptionsInput in;
    for (int k = 0; k < 3; ++k)
        in.draw[k] = static_cast<uint8_t>(drawBoxes_.checkStateOf(DID_PO_LINE + k));
    for (int k = 0; k < 4; ++k)
        in.dirs[k] = static_cast<uint8_t>(dirBoxes_.checkStateOf(DID_PO_UP + k));
    in.thick = static_cast<uint8_t>(thickBox_.checkStateOf(DID_PO_THICK));
    in.size = static_cast<int>(sizeSpin_.value());
    in.symbolPicked = symbolPicked_ && symbols_.selection() >= 0;
    in.symbolRow = symbols_.selection();
    in.colourPicked = colourPicked_ && colours_.selectedColor() >= 0;
    in.colour = colours_.selectedColor();
    options_.collect(selection_, in);
}

void PlotOpDlg::apply() {
    if (Experiment* e = experiment()) {
        ExpLock lock(expRecord_ ? expRecord_->owner() : nullptr);
        options_.apply(*e);
    }
    if (expRecord_) expRecord_->changedExperiment(true);
}

void PlotOpDlg::undo() {
    if (Experiment* e = experiment()) {
        ExpLock lock(expRecord_ ? expRecord_->owner() : nullptr);
        options_.undo(*e);
    }
    if (expRecord_) expRecord_->changedExperiment(true);
    enableItem(DID_PO_UNDO, false);
    refresh();
}

MRESULT PlotOpDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (busy_) return 0;
    switch (itemId) {
    case DID_PO_LINE:
        thickBox_.enable(drawBoxes_.checkStateOf(DID_PO_LINE) != 0);
        return 0;
    case DID_PO_SYMBOL: {
        const bool on = drawBoxes_.checkStateOf(DID_PO_SYMBOL) != 0;
        sizeSpin_.enable(on);
        enableItem(DID_PO_SIZELABEL, on);
        symbols_.enable(on);
        return 0;
    }
    case DID_PO_ERRBARS:
        dirBoxes_.enable(drawBoxes_.checkStateOf(DID_PO_ERRBARS) != 0);
        return 0;
    case DID_PO_DATASETS:
        if (notifyCode == LN_SELECT || notifyCode == LN_ENTER) {
            collect();
            refresh();
        }
        return 0;
    case DID_PO_SYMBOLS:
        if (notifyCode == LN_SELECT) symbolPicked_ = true;
        return 0;
    case DID_PO_COLORS:
        if (notifyCode == LN_SELECT) colourPicked_ = true;
        return 0;
    default:
        return KvModalDlg::onControl(itemId, notifyCode, mp2);
    }
}

MRESULT PlotOpDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_PO_DATALABEL:
        datasets_.setFocus();
        return 0;
    case DID_PO_SIZELABEL:
        sizeSpin_.setFocus();
        return 0;
    case DID_PO_SYMLABEL:
        symbols_.setFocus();
        return 0;
    case DID_PO_COLORLABEL:
        colours_.setFocus();
        return 0;
    case DID_PO_APPLY:
        collect();
        apply();
        enableItem(DID_PO_UNDO, true);
        return 0;
    case DID_PO_UNDO:
        undo();
        return 0;
    case DID_PO_SAMESYMBOL:
        collect();
        options_.allSameSymbol(selection_);
        refresh();
        return 0;
    case DID_PO_SAMECOLOR:
        collect();
        options_.allSameColour(selection_);
        refresh();
        return 0;
    case DID_PO_UNIQUESYMBOL:
        collect();
        options_.uniqueSymbols(selection_);
        refresh();
        return 0;
    case DID_PO_UNIQUECOLOR:
        collect();
        options_.uniqueColours(selection_, tableColours(), graph() ? graph()->color(false) : 0);
        busy_ = true;
        datasets_.deselectAll();
        busy_ = false;
        refresh();
        return 0;
    case DID_PO_SELECTALL:
    case DID_PO_CLEAR:
        collect();
        busy_ = true;
        if (commandId == DID_PO_SELECTALL)
            datasets_.selectAll(true);
        else
            datasets_.deselectAll();
        busy_ = false;
        refresh();
        return 0;
    default:
        return KvModalDlg::onCommand(commandId, source);
    }
}

bool PlotOpDlg::ok(int) {
    collect();
    apply();
    return notifyClosed();
}
