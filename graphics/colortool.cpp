/*
 * Runs the colour tool dialog. It holds a preview panel, spin buttons for red, green and blue, a
 * four-by-four value set of the sixteen custom colours, and a background/foreground choice.
 * Dragging a custom colour captures the mouse in the tool. The drop sends UM_COLOR_DROP with the
 * tool's ColorDragRec to the window under the pointer, whose recolourings are logged so that Undo
 * or a cancelled close can restore them. Tools live in a static list filled by open, which prunes
 * dismissed ones; closeAll deletes them all.
 */
#include "graphics/colortool.h"

#include <memory>
#include <vector>

#include "graphics/graphwindow.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmlist.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "pmframe/pmapp.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmspinbutton.h"
#include "resources/kalvorres.h"

namespace {

constexpr int32_t SettingsKeyColors = 301;

// These helpers split a colour packed as (r << 16) + (g << 8) + b; for example, 0x123456 gives
// 0x12, 0x34 and 0x56.
int32_t red(int32_t rgb) {
    return (rgb >> 16) & 0xFF;
}
int32_t green(int32_t rgb) {
    return (rgb >> 8) & 0xFF;
}
int32_t blue(int32_t rgb) {
    return rgb & 0xFF;
}

// The open tools; a dismissed tool, or one whose owner went, is deleted when the next one opens.
std::vector<std::unique_ptr<ColorTool>>& openTools() {
    static std::vector<std::unique_ptr<ColorTool>> tools;
    return tools;
}

} // namespace

// ---- ColorPanel ----

ColorPanel::ColorPanel(int itemId, int32_t colour, int x, int y, int cx, int cy)
    : PmPanel(itemId, x, y, cx, cy), rgb(colour) {
    setStyle(WS_SYNCPAINT);
}

MRESULT ColorPanel::onPaint() {
    const HPS hps = WinBeginPaint(window_, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    RECTL r{};
    WinQueryWindowRect(window_, &r);
    WinDrawBorder(hps, &r, 2, 2, CLR_BLACK, CLR_BACKGROUND, 0);
    // An RGB table is installed, so GpiSetColor below takes rgb as the colour itself rather than
    // as an index.
    GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    // The fill stays inside the 2-pixel border on every side.
    const POINTL lowerLeft{r.xLeft + 2, r.yBottom + 2}, upperRight{r.xRight - 3, r.yTop - 3};
    GpiSetColor(hps, rgb);
    GpiMove(hps, &lowerLeft);
    GpiBox(hps, DRO_FILL, &upperRight, 0, 0);
    WinEndPaint(hps);
    return nullptr;
}

// ---- UserColors ----

UserColors::UserColors(int itemId, const ColorTable& table)
    : ValueSet(itemId, 4, 4, VIA_RGB), colors(table) {}

LONG UserColors::itemRGB(int index) {
    return colorAt(index);
}

int32_t UserColors::colorAt(int index) const {
    // Items count from 1: item i shows colours[i - 1], and any index outside 1..16 answers 0.
    return index >= 1 && index <= ColorSet::Count
               ? colors.colors[static_cast<std::size_t>(index - 1)]
               : 0;
}

void UserColors::setCurrent(int32_t rgb) {
    const int index = selectedIndex();
    // With no valid item selected, nothing is stored and changed keeps its value.
    if (index < 1 || index > ColorSet::Count) return;
    colors.colors[static_cast<std::size_t>(index - 1)] = rgb;
    changed = true;
    setItem(index);
}

void UserColors::selectColor(int32_t rgb) {
    for (int i = 1; i <= ColorSet::Count; ++i)
        if (colorAt(i) == rgb) {
            selectItem(i);
            return;
        }
}

void UserColors::storeTo(ColorTable& table) {
    colors.storeTo(table);
    stored = true;
}

bool UserColors::saveFile(const char* path) {
    return colors.save(path);
}

bool UserColors::loadFile(const char* path) {
    std::string refusal;
    if (!colors.load(path, &refusal)) {
        // A file that is no colour set, or one a save left unfinished, is said so; one that
        // cannot be opened or is short answers false alone.
        if (!refusal.empty()) showError(refusal.c_str(), owner() ? owner()->window() : 0);
        return false;
    }
    // Every item is redrawn from the loaded colours.
    for (int i = 1; i <= ColorSet::Count; ++i) setItem(i);
    return true;
}

bool UserColors::saveFile() {
    Str name;
    if (!saveFileDialog("Save Colorset", "*.clr", name, owner() ? owner()->window() : 0))
        return false;
    return saveFile(name.text());
}

bool UserColors::loadFile() {
    Str name;
    if (!openFileDialog("Open Colorset", "*.clr", name, owner() ? owner()->window() : 0))
        return false;
    return loadFile(name.text());
}

void TUserColors::attach() {
    UserColors::attach();
    if (!window_) return;
    // Each item, with row and column counted from 1, is marked draggable.
    for (int row = 1; row <= rows(); ++row)
        for (int column = 1; column <= columns(); ++column)
            WinSendMsg(window_, VM_SETITEMATTR,
                       MPFROM2SHORT(static_cast<SHORT>(row), static_cast<SHORT>(column)),
                       MPFROM2SHORT(VIA_DRAGGABLE, TRUE));
}

MRESULT TUserColors::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The end of a drag is passed to the tool, which works out where the colour was dropped.
    if (msg == WM_ENDDRAG && owner()) {
        WinSendMsg(owner()->window(), WM_ENDDRAG, mp1, mp2);
        return nullptr;
    }
    return UserColors::windowProc(msg, mp1, mp2);
}

// ---- ColorTool ----

ColorTool* ColorTool::open(ColorTable& table, HWND owner) {
    auto& tools = openTools();
    // Erasing a tool runs its destructor, which destroys its window when one is still there.
    std::erase_if(tools, [](const std::unique_ptr<ColorTool>& t) {
        const HWND w = t->window();
        return !w || !WinIsWindowVisible(w);
    });
    tools.push_back(std::make_unique<ColorTool>(table, owner));
    return tools.back().get();
}

void ColorTool::closeAll() {
    openTools().clear();
}

ColorTool::ColorTool(ColorTable& colors, HWND owner)
    : PmDialog(DLG_COLORTOOL,
               owner ? owner : (PmApp::mainWindow() ? PmApp::mainWindow()->window() : 0), nullptr),
      ownerClient_(owner), ownCopy_(colors) {
    const int32_t first = colors.rgbAt(0);
    addChild(preview_ = new ColorPanel(IDC_CT_PREVIEW, first, 128, 77, 107, 20));
    addChild(red_ = new PmLongSpinButton(IDC_CT_RED, red(first), 0, 255));
    addChild(green_ = new PmLongSpinButton(IDC_CT_GREEN, green(first), 0, 255));
    addChild(blue_ = new PmLongSpinButton(IDC_CT_BLUE, blue(first), 0, 255));
    addChild(custom_ = new TUserColors(IDC_CT_COLORS, colors));
    addChild(target_ = new PmRadioButtons(IDC_CT_BACKGROUND, IDC_CT_FOREGROUND, 0));
    if (create(0, 0, 0))
        WinSetFocus(HWND_DESKTOP, window_);
    else
        pmErrorBox();
}

ColorTool::~ColorTool() {
    // The log forgets its graphics without touching them.
    log_.clear();
    if (window_ && WinIsWindow(anchorBlock(), window_)) WinDestroyWindow(window_);
}

ColorTable& ColorTool::table() {
    // While the owner is a graph window, its live table is used; otherwise the copy made at
    // construction is, so drops and default saves still have a table.
    if (GraphWindow* w = GraphWindow::fromHandle(ownerClient_)) return w->colorTable();
    return ownCopy_;
}

// The frame's size for a layout cx dialog units wide: as high as the template's items area plus
// what the frame controls (title bar, border) take, so the top row stays below the title bar.
static POINTL toolFrameSize(HWND tool, LONG cx) {
    RECTL area{};
    WinQueryWindowRect(tool, &area);
    WinCalcFrameRect(tool, &area, TRUE); // the items area, as high as the template's
    POINTL width{cx, 0};
    WinMapDlgPoints(tool, &width, 1, TRUE);
    RECTL frame{0, 0, width.x, area.yTop - area.yBottom};
    // The frame is rebuilt around a client area of the new width and the template's height.
    WinCalcFrameRect(tool, &frame, FALSE);
    return POINTL{width.x, frame.yTop - frame.yBottom};
}

void ColorTool::onPlace() {
    // The tool opens in its small layout, 121 dialog units wide, 11 units from the screen's left
    // edge at its bottom.
    const POINTL size = toolFrameSize(window_, 121);
    POINTL at{11, 0};
    WinMapDlgPoints(window_, &at, 1, TRUE);
    WinSetWindowPos(window_, 0, at.x, at.y, size.x, size.y, SWP_MOVE | SWP_SIZE | SWP_SHOW);
}

void ColorTool::toggleMore() {
    // `large_` is read here and flipped only at the end. The small layout is 121 units wide and
    // the large 245, and the button text names the layout the next click gives.
    const POINTL size = toolFrameSize(window_, large_ ? 121 : 245);
    setItemText(IDC_CT_MORE, large_ ? "~More >>" : "<< ~Less");
    // Opening the large layout first fills the spin buttons from the selected custom colour.
    if (!large_) showSelected();
    WinSetWindowPos(window_, 0, 0, 0, size.x, size.y, SWP_SIZE);
    large_ = !large_;
}

void ColorTool::showSelected() {
    const int32_t rgb = custom_->colorAt(custom_->selectedIndex());
    red_->setValue(red(rgb));
    green_->setValue(green(rgb));
    blue_->setValue(blue(rgb));
    showColor(rgb);
}

void ColorTool::showColor(int32_t rgb) {
    // -1 stands for the colour the spin buttons hold; for example, 255, 128 and 0 give 0xFF8000.
    if (rgb == -1) rgb = makeRgb(red_->value(), green_->value(), blue_->value());
    preview_->rgb = rgb;
    if (preview_->window()) WinInvalidateRect(preview_->window(), nullptr, FALSE);
}

bool ColorTool::saveDefaultColors() {
    ColorTable& colors = table();
    custom_->storeTo(colors);
    // The graph windows made from now on start with these colours.
    return putSetting(SettingsKeyColors, colors);
}

bool ColorTool::cancel(int) {
    // With nothing logged, the tool closes without asking.
    if (log_.empty()) return true;
    // Answer 1 undoes the logged changes and closes, 0 closes keeping them, and any other answer
    // keeps the tool open.
    switch (queryYesNoCancel("Undo color-changes?", window_)) {
    case 1:
        log_.undo();
        return true;
    case 0:
        return true;
    default:
        return false;
    }
}

MRESULT ColorTool::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case IDC_CT_MORE:
        toggleMore();
        return nullptr;
    case IDC_CT_LOADSET:
        if (custom_->loadFile()) {
            showSelected();
            // The whole dialog is repainted, so every custom colour shows the loaded set.
            WinInvalidateRect(window_, nullptr, TRUE);
        }
        return nullptr;
    case IDC_CT_SAVESET:
        custom_->saveFile();
        return nullptr;
    case IDC_CT_APPLY:
        // Apply writes the spin buttons' colour into the selected custom item only; graphics
        // change only on a drop.
        custom_->setCurrent(makeRgb(red_->value(), green_->value(), blue_->value()));
        return nullptr;
    case IDC_CT_SAVEDEFAULT:
        saveDefaultColors();
        return nullptr;
    case IDC_CT_UNDO:
        // Undo empties the log, so a later cancel closes without asking.
        log_.undo();
        return nullptr;
    default:
        return PmDialog::onCommand(commandId, source);
    }
}

MRESULT ColorTool::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId >= IDC_CT_RED && itemId <= IDC_CT_BLUE &&
        (notifyCode == SPBN_UPARROW || notifyCode == SPBN_DOWNARROW || notifyCode == SPBN_CHANGE)) {
        showColor(-1);
        return nullptr;
    }
    if (itemId == IDC_CT_COLORS) {
        if (notifyCode == VN_SELECT || notifyCode == VN_ENTER) {
            showSelected();
            return nullptr;
        }
        if (notifyCode == VN_INITDRAG) {
            // Without drag data, the drag is forgotten. With it, the colour of the item at the
            // reported row and column starts the drag.
            const auto* drag = static_cast<const VSDRAGINIT*>(PVOIDFROMMP(mp2));
            if (drag)
                beginDrag(LONGFROMMR(custom_->itemAt(static_cast<short>(drag->usRow),
                                                     static_cast<short>(drag->usColumn))));
            else
                dragColor_ = -1;
        }
    }
    return PmWinBase::onControl(itemId, notifyCode, mp2);
}

void ColorTool::beginDrag(int32_t rgb) {
    dragColor_ = rgb;
    if (const HPOINTER pointer = resource(IDR_DRAG_POINTER)) WinSetPointer(HWND_DESKTOP, pointer);
    // The capture sends the mouse to the tool until dropAt releases it.
    WinSetCapture(HWND_DESKTOP, window_);
}

void ColorTool::dropAt(const POINTL& desktopPoint) {
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    // A negative colour means no drag is running, so a stray end of drag drops nothing.
    if (dragColor_ >= 0) {
        const HWND target = WinWindowFromPoint(HWND_DESKTOP, &desktopPoint, TRUE);
        if (target) {
            // The custom colours go into the owner window's table first, dropped on a window
            // that takes colours or not.
            custom_->storeTo(table());
            // The colour itself travels: the target takes its own index for it.
            log_.foreground = target_->checkedIndex() == 1;
            log_.color = dragColor_;
            // WinSendMsg waits for the target's answer, so whatever the target records is in the
            // log before the drag ends.
            WinSendMsg(target, UM_COLOR_DROP, MPFROMP(static_cast<ColorDrop*>(&log_)), nullptr);
        }
    }
    dragColor_ = -1;
}

MRESULT ColorTool::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_MOUSEMOVE:
        // Outside a drag, mouse moves are handled as usual; during one, the drag pointer is kept.
        if (dragColor_ < 0) break;
        if (const HPOINTER pointer = resource(IDR_DRAG_POINTER))
            WinSetPointer(HWND_DESKTOP, pointer);
        return nullptr;
    case WM_ENDDRAG: {
        POINTL at{};
        // The drop point is where the pointer was when the message was posted, in desktop
        // coordinates.
        WinQueryMsgPos(anchorBlock(), &at);
        dropAt(at);
        return nullptr;
    }
    default:
        break;
    }
    return PmDialog::windowProc(msg, mp1, mp2);
}

void installColorToolHook() {
    // Graph windows open the tool through this hook, so it has to be installed before any window
    // asks for the tool.
    GraphWindow::hooks().openColorTool = [](ColorTable& table, HWND owner) {
        ColorTool::open(table, owner);
    };
}
