/*
 * Runs a frame window showing a list of graphs and maps mouse, keyboard, command, paint and
 * colour-drop messages onto the graph, its plot and the selection. create builds the colours,
 * fonts, frame, status line and first graph in that order. Rubber bands, clicks and drags go
 * through the mouse tracker and then into the selection or the plot's zoom. The status line shows
 * coordinates, selection counts and a message that stands until any user action calls dropMessage.
 * Host forwards each graph's window services back to this window.
 */
#include "graphics/graphwindow.h"

#include <string>

#include "foundation/numbertext.h"
#include "graphics/colordrop.h"
#include "graphics/graph.h"
#include "graphics/plot.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "pmframe/framewindow.h"
#include "pmframe/messageboxes.h"
#include "pmframe/statusbar.h"
#include "resources/kalvorres.h"

namespace {

// Used by create when the caller passes 0 as the frame flags.
constexpr ULONG DefaultFrameFlags = 0x83F;
// The settings key loadColors reads the colour table from.
constexpr int32_t ColorsKey = 301;

// A command from a menu, an accelerator or a button; the program's own (a refresh it posts
// itself) come without a source.
bool chosenByUser(USHORT source) {
    return source == CMDSRC_PUSHBUTTON || source == CMDSRC_MENU || source == CMDSRC_ACCELERATOR;
}

// A key pressed that does something in the window: a modifier alone does nothing, and Alt with
// a key, F10 and the menu key open a menu, which the user may only look through (a command
// chosen there, or an accelerator's, counts as a command).
bool actingKey(USHORT keyFlags, USHORT virtualKey) {
    // Key releases count as nothing, and an Alt chord only opens a menu.
    if (keyFlags & (KC_KEYUP | KC_ALT)) return false;
    // A character key with no virtual key always acts.
    if (!(keyFlags & KC_VIRTUALKEY)) return true;
    switch (virtualKey) {
    case VK_SHIFT:
    case VK_CTRL:
    case VK_ALT:
    case VK_ALTGRAF:
    case VK_F10:
    case VK_MENUKEY:
        return false;
    default:
        return true;
    }
}

} // namespace

GraphWindow::GraphWindow(const char* title) : PmWindow("GraphWindow", title) {
    setItemId(ID_GRAPHWINDOW);
    setFlag(WF_PLACE, true);
    setFlag(WF_POINTERHELP, false);
    setClassStyle(classStyle() | CS_MOVENOTIFY);
}

GraphWindow::~GraphWindow() {
    // The selection is emptied here, while the graphs it points into still exist; graph points
    // into graphs, which deletes it.
    selection.freeAll();
    graph = nullptr;
}

GraphWindowHooks& GraphWindow::hooks() {
    // One set of hooks shared by every window, built on the first call.
    static GraphWindowHooks theHooks;
    return theHooks;
}

GraphWindow* GraphWindow::fromHandle(HWND hwnd) {
    if (hwnd == NULLHANDLE) return nullptr;
    // The user word holds the window object; dynamic_cast gives null for a window of another
    // class.
    auto* object = static_cast<PmMinWindow*>(WinQueryWindowPtr(hwnd, QWP_USER));
    return dynamic_cast<GraphWindow*>(object);
}

bool GraphWindow::create(ULONG frameFlags, ULONG frameStyle, HMODULE module) {
    // Colours and fonts are ready before PmWindow::create makes the window.
    loadColors();
    defaultFonts();
    if (frameFlags == 0) frameFlags = DefaultFrameFlags;
    if (!PmWindow::create(frameFlags, frameStyle, module)) {
        pmErrorBox();
        return false;
    }
    // statusBar needs the frame, so the line can only be made after the frame exists.
    statusBar();
    showStatusHelp(0, "Ready");
    WinSetFocus(HWND_DESKTOP, window_);
    addNewGraph();
    mouse.window = window_;
    selection.enable(true);
    return true;
}

Graph* GraphWindow::newGraph() {
    // The graph gets this window's host, so its invalidate, getPS and colour requests come back
    // here.
    return new Graph(&host_);
}

void GraphWindow::addNewGraph() {
    graph = newGraph();
    graph->addPlot();
    graphs.insert(graph);
    // The selection works on the new graph from now on.
    selection.graph = graph;
}

void GraphWindow::resetGraph() {
    mouse.eraseBox();
    selection.clear(); // erases the frames while their objects still exist
    graphs.freeAll();
    // The old graph was freed with the list; the pointer must not outlive it.
    graph = nullptr;
    addNewGraph();
}

void GraphWindow::defaultFonts() {
    // A count of 1 or less means only the system default font is there.
    if (fonts.count() <= 1) fonts.add("Helvetica", 0, 16, NULLHANDLE);
}

void GraphWindow::loadColors() {
    loadSetting(ColorsKey, colors);
}

PmWinBase* GraphWindow::statusBar() {
    // Made once; while there is no frame the call returns null and can be repeated later.
    if (!statusLine_ && frame_) {
        auto* bar = new PolyStatusBar(frameWindow(), 2);
        bar->setFieldWidth(0, 145);
        bar->setNumberField(0);
        bar->setTextField(1);
        bar->fitFields();
        addFrameControl(bar);
        statusLine_ = bar;
    }
    return statusLine_;
}

bool GraphWindow::showStatusHelp(int helpId, const char* text) {
    // Both id and text empty: after showMessage("No data") a later showStatusHelp(0, nullptr)
    // shows "No data" instead of "Ready".
    if (helpId == 0 && (!text || !*text)) text = message_.isEmpty() ? "Ready" : message_.text();
    PmWinBase* bar = statusBar();
    return bar && bar->showStatusHelp(helpId, text);
}

void GraphWindow::showMessage(const char* text) {
    // A null text is stored as empty, so message() reads empty and "Ready" comes back.
    message_ = text ? text : "";
    showStatusHelp(0, text);
}

void GraphWindow::showSelectionCount() {
    if (!selection.enabled) return;
    // Three selected graphics show "3 items selected.".
    const std::string text = std::to_string(selection.count()) + " items selected.";
    showStatusHelp(0, text.c_str());
}

void GraphWindow::showCoordinates(double x, double y, bool blank) {
    // Makes the line on first use; without a frame nothing is shown.
    statusBar();
    if (!statusLine_) return;
    if (blank)
        statusLine_->showPair(nullptr, nullptr, PolyStatusBar::NoField);
    else
        statusLine_->showNumbers(x, y, PolyStatusBar::NoField);
}

Plot* GraphWindow::currentPlot() const {
    return graph ? graph->currentPlot : nullptr;
}

bool GraphWindow::selectionRect(double& x1, double& y1, double& x2, double& y2) {
    Plot* plot = currentPlot();
    // Needs a plot and a finished rectangle, and both corners must convert to data units.
    if (!plot || !mouse.hasRectangle()) return false;
    return plot->pixelToData(mouse.rect.corner1(), x1, y1) &&
           plot->pixelToData(mouse.rect.corner2, x2, y2);
}

HPS GraphWindow::getPS() {
    // Without a client window this returns NULLHANDLE, which releasePS ignores.
    const HPS hps = window_ ? WinGetPS(window_) : NULLHANDLE;
    if (hps == NULLHANDLE) return NULLHANDLE;
    // Installs the window's colour table so colour indexes mean the same in every space.
    colors.install(hps);
    // Texts are measured in these spaces: they need the window's fonts.
    fonts.realize(hps);
    return hps;
}

void GraphWindow::releasePS(HPS hps) {
    if (hps != NULLHANDLE) WinReleasePS(hps);
}

void GraphWindow::invalidate() {
    if (window_) WinInvalidateRect(window_, nullptr, TRUE);
}

void GraphWindow::setBackColor(int index) {
    // Negative indexes are ignored, so an inherit value of -1 never becomes the window background.
    if (index >= 0) backColor = index;
}

void GraphWindow::refresh() {
    // The band is erased and the frames cleared before the repaint, while they are still drawn on
    // screen.
    mouse.eraseBox();
    selection.clear();
    showSelectionCount();
    cancelZoom();
    invalidate();
}

void GraphWindow::cancelZoom() {
    Plot* plot = currentPlot();
    // Nothing to undo unless the plot saved a view when it zoomed.
    if (!plot || !plot->zoom.saved) return;
    plot->unzoom();
    // With selections on, the count shown by refresh or Escape replaces the zoom hint; with them
    // off the line returns to "Ready" or the standing message.
    if (!selection.enabled) showStatusHelp(0, nullptr);
}

bool GraphWindow::holds(const Graphic* g) const {
    if (!g) return false;
    // Kind -1 gathers every graphic at every level, so a member nested in a composite counts; the
    // list owns nothing, so dropping it deletes nothing.
    const GraphicList all = graphs.collectKindAll(-1);
    return all.indexOf(g) >= 0;
}

void GraphWindow::dropColor(ColorDrop& drop) {
    if (colors.used == 0) releasePS(getPS()); // an empty table takes the space's defaults first
    const int index = colors.indexOf(drop.rgb());
    // With nothing selected the graph takes the colour, and the window's own indexes follow the
    // graph's resolved colours.
    if (selection.count() == 0) {
        if (graph) {
            drop.record(*graph, index);
            foreColor = graph->color(true);
            backColor = graph->color(false);
        }
    } else {
        for (int i = 0; i < selection.count(); ++i)
            if (Graphic* g = selection.graphicAt(i)) drop.record(*g, index);
    }
    invalidate();
}

MRESULT GraphWindow::onPaint() {
    // Every graph lays out its geometry before the paint space is taken.
    for (int i = 0; i < graphs.count(); ++i)
        if (Graphic* g = graphs.graphicAt(i)) g->layout();
    const HPS hps = WinBeginPaint(window_, NULLHANDLE, nullptr);
    if (hps == NULLHANDLE) return nullptr;
    GpiErase(hps);
    // The paint space gets the same colour table and fonts that getPS installs.
    colors.install(hps);
    fonts.realize(hps);
    RECTL rc{};
    WinQueryWindowRect(window_, &rc);
    GpiSetColor(hps, backColor);
    // The window rectangle excludes its right and top edges, and the box includes them: a 400 by
    // 300 client is filled from (0, 0) to (399, 299).
    const POINTL from{rc.xLeft, rc.yBottom}, to{rc.xRight - 1, rc.yTop - 1};
    GpiMove(hps, &from);
    GpiBox(hps, DRO_FILL, &to, 0, 0);
    for (int i = 0; i < graphs.count(); ++i)
        if (Graphic* g = graphs.graphicAt(i)) g->draw(hps);
    // endDraw runs only after all graphs are drawn, so it sees the finished picture.
    for (int i = 0; i < graphs.count(); ++i)
        if (Graphic* g = graphs.graphicAt(i)) g->endDraw(hps);
    WinEndPaint(hps);
    return nullptr;
}

MRESULT GraphWindow::onSize(SHORT oldWidth, SHORT oldHeight, SHORT newWidth, SHORT newHeight) {
    // The whole client repaints on every resize, not only the newly exposed part.
    invalidate();
    return PmWindow::onSize(oldWidth, oldHeight, newWidth, newHeight);
}

MRESULT GraphWindow::onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                            USHORT virtualKey) {
    // Key releases and invalid characters skip the Escape handling.
    const bool passOn = (keyFlags & (KC_KEYUP | KC_INVALIDCHAR | KC_INVALIDCOMP)) != 0;
    if (!passOn && (keyFlags & KC_VIRTUALKEY) && virtualKey == VK_ESC) {
        mouse.eraseBox();
        selection.clear();
        showSelectionCount();
        cancelZoom();
    }
    return PmWindow::onChar(repeatCount, keyFlags, character, virtualKey);
}

MRESULT GraphWindow::onCommand(USHORT commandId, USHORT source) {
    bool changed = false;
    switch (commandId) {
    case IDM_GRAPH_EDITGRAPH:
        // changed is true only when a graph exists and its editor reports a change.
        changed = graph && graph->edit();
        break;
    case IDM_GRAPH_EDITPLOT:
        // The plot's edit opens the axis editor over its axes.
        changed = currentPlot() && currentPlot()->edit();
        break;
    case IDM_PLOT_REFRESH:
        refresh();
        return nullptr;
    case IDM_PLOT_SELECTIONS: {
        const bool hadSelection = selection.count() > 0;
        selection.enable(!selection.enabled);
        // Clearing the selection on a toggle erases frames drawn with the old setting.
        if (hadSelection) refresh();
        return nullptr;
    }
    case IDM_PLOT_EDITAXES:
        // The axis editor opens from the x axis, and only when the plot has both axes.
        if (Plot* plot = currentPlot(); plot && plot->xAxis && plot->yAxis)
            changed = plot->xAxis->edit();
        break;
    case IDM_PLOT_EDIT:
        // Several selected objects have no single editor: a beep instead.
        if (selection.count() > 1) {
            DosBeep(2400, 50);
            return nullptr;
        }
        if (selection.count() == 1)
            changed = selection.graphicAt(0)->edit();
        else
            changed = graph && graph->edit();
        break;
    case IDM_PLOT_COLORTOOL:
        // An empty hook makes the command do nothing.
        if (const auto& open = hooks().openColorTool) open(colors, window_);
        return nullptr;
    default:
        return PmWindow::onCommand(commandId, source);
    }
    // Repaints only when an editor reported a change.
    if (changed) invalidate();
    return nullptr;
}

void GraphWindow::onInitMenu(USHORT, HWND menu) {
    // The item text is set each time a menu opens, so it follows the present state.
    const char* text = selection.enabled ? "Selections ~Off" : "Selections ~On";
    WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(IDM_PLOT_SELECTIONS),
               MPFROMP(const_cast<char*>(text)));
}

MRESULT GraphWindow::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_MOUSEMOVE: {
        mouse.move(mp1);
        double x = 0, y = 0;
        // Pixels outside the graph's data space blank the number field instead of showing stale
        // numbers.
        const bool known = graph && graph->pixelToData(mouse.position(), x, y);
        showCoordinates(x, y, !known);
        return PmWindow::windowProc(msg, mp1, mp2);
    }
    case WM_BUTTON1DOWN:
        // Any button press is a user action and ends the standing message.
        dropMessage();
        mouse.buttonDown(mp1, mp2);
        return PmWindow::windowProc(msg, mp1, mp2);
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
        dropMessage();
        return PmWindow::windowProc(msg, mp1, mp2);
    case WM_COMMAND:
        // Only user-chosen commands end the message; a refresh the program posts itself keeps it.
        if (chosenByUser(SHORT1FROMMP(mp2))) dropMessage();
        return PmWindow::windowProc(msg, mp1, mp2);
    case WM_CHAR:
        if (actingKey(SHORT1FROMMP(mp1), SHORT2FROMMP(mp2))) dropMessage();
        return PmWindow::windowProc(msg, mp1, mp2);
    case WM_BUTTON1UP: {
        const MRESULT result = PmWindow::windowProc(msg, mp1, mp2);
        // Only a release that ends a rubber band uses the rectangle: a stray release must not
        // apply a rectangle kept from before (a measurement) a second time.
        const bool ended = mouse.tracking();
        mouse.buttonUp(mp1);
        // A press held 500 ms finishes a band (above RubberBandMs = 300); a 200 ms press does not.
        if (ended && mouse.time > RubberBandMs && mouse.hasRectangle()) endRubberBand();
        return result;
    }
    case WM_BUTTON1CLICK:
        onButton1Click(mp1);
        return PmWindow::windowProc(msg, mp1, mp2);
    case WM_BEGINDRAG:
        // Drags need selections on; the message is consumed either way.
        if (selection.enabled) onBeginDrag(mp1);
        return nullptr;
    case WM_ENDDRAG:
        if (selection.enabled) onEndDrag(mp1);
        return nullptr;
    case WM_CONTEXTMENU:
        onContextMenu(mp1, mp2);
        return nullptr;
    case UM_COLOR_DROP:
        // The drop arrives as a pointer in mp1; a null pointer is ignored.
        if (auto* drop = static_cast<ColorDrop*>(PVOIDFROMMP(mp1))) dropColor(*drop);
        return nullptr;
    default:
        return PmWindow::windowProc(msg, mp1, mp2);
    }
}

void GraphWindow::onButton1Click(MPARAM mp1) {
    // When the tracker does not report a click, the selection is left as it is.
    if (!mouse.click(mp1)) return;
    const GraphicList hits = graphs.hitTestAll(mouse.position());
    if (mouse.keys & KC_SHIFT)
        selection.addAll(hits);
    else
        selection.setTo(hits);
    showSelectionCount();
}

void GraphWindow::endRubberBand() {
    Plot* plot = currentPlot();
    // Ctrl zooms; forgetting the rectangle keeps a later release from applying it again.
    if (mouse.keys & KC_CTRL) {
        if (!plot) return;
        plot->zoomTo(mouse.rect);
        mouse.forgetRectangle();
        showStatusHelp(0, "Escape cancels zoom.");
        return;
    }
    // Alt measures: corners are converted to data units and printed with numberString at 2.
    if (mouse.keys & KC_ALT) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!selectionRect(x1, y1, x2, y2)) return;
        const std::string text = "Rectangle [(" + numberString(x1, 2) + ", " + numberString(y1, 2) +
                                 ")(" + numberString(x2, 2) + ", " + numberString(y2, 2) + ")]";
        showStatusHelp(0, text.c_str());
        mouse.toggleBox(); // the measured area stays on the screen
        return;
    }
    // With no modifier, the graphs' rectangle hits become or join the selection.
    const GraphicList hits = graphs.hitTestRectAll(mouse.rect);
    if (mouse.keys & KC_SHIFT)
        selection.addAll(hits);
    else
        selection.setTo(hits);
    showSelectionCount();
}

void GraphWindow::onBeginDrag(MPARAM mp1) {
    GrRect outline;
    // 0 starts the drag with the outline; 1 means the press lay outside the selected objects; any
    // other value means nothing selected can be dragged.
    switch (selection.dragBounds(Mouse::pointOf(mp1), outline)) {
    case 0:
        mouse.beginDrag(mp1, outline);
        return;
    case 1:
        DosBeep(1200, 50);
        showStatusHelp(0, "To drag, grab within a selected object.");
        return;
    default:
        DosBeep(1200, 50);
        showStatusHelp(0, "No draggable objects have been selected.");
        return;
    }
}

void GraphWindow::onEndDrag(MPARAM mp1) {
    Point offset;
    // When the tracker reports no finished drag, nothing moves.
    if (!mouse.endDrag(mp1, offset)) return;
    selection.dragAll(offset);
    invalidate();
}

void GraphWindow::onContextMenu(MPARAM mp1, MPARAM mp2) {
    Point at = Mouse::pointOf(mp1);
    // When the second word of mp2 is set, the menu opens at the client's centre: a 400 by 300
    // client gives (200, 150).
    if (SHORT2FROMMP(mp2)) {
        RECTL rc{};
        WinQueryWindowRect(window_, &rc);
        at = Point((rc.xLeft + rc.xRight) / 2, (rc.yBottom + rc.yTop) / 2);
    }
    int hits = 0;
    // Picks at the tracker's position, not at the menu position.
    Graphic* top = selection.pickTop(mouse.position(), hits);
    HWND menu = NULLHANDLE;
    // No hit gives the window's menu, one hit that object's, several the graph's.
    if (hits == 0)
        menu = host_.popupMenu();
    else if (hits == 1)
        menu = top->popupMenu();
    else if (graph)
        menu = graph->popupMenu();
    // Without a menu there is only a short beep.
    if (menu == NULLHANDLE) {
        DosBeep(3000, 25);
        return;
    }
    WinPopupMenu(window_, window_, menu, at.x, at.y, 0,
                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
}

HWND GraphWindow::Host::popupMenu() {
    // The window's popup resource serves as the menu when no object is hit.
    return static_cast<HWND>(window.resource(IDR_GRAPH_POPUP));
}
