#pragma once

#include <functional>

#include "foundation/str.h"
#include "graphics/colortable.h"
#include "graphics/font.h"
#include "graphics/graphhost.h"
#include "graphics/graphiclist.h"
#include "graphics/mouse.h"
#include "graphics/selectlist.h"
#include "pmframe/pmwindow.h"

class ColorDrop;
class Graph;
class Plot;
class PolyStatusBar;

// What graph windows get from the libraries that build on them; a hook left empty makes its
// command do nothing. The program fills them at start-up, tests fill what they need.
struct GraphWindowHooks {
    // Opens a new colour tool on the window's colour table, owned by the window's client.
    std::function<void(ColorTable& table, HWND owner)> openColorTool;
};

// The frame window that shows graphs and lets the user work on their objects with the mouse: a
// click selects (Shift adds), a button-1 rubber band selects what lies inside it, zooms the plot
// with Ctrl (one level; Escape restores) or measures with Alt; the drag button moves the selected
// movable objects; the context menu, the editors of the selected object and colour drops.
// Selection frames, rubber bands and drag outlines are drawn with the invert mix and erased by
// drawing them again, so they come and go without a repaint.
//
// The window holds its graphs (in practice one Graph with one Plot), the colour table installed
// into every presentation space it uses (settings key 301), the fonts of its texts, one mouse
// tracker and the selection. Subclasses replace the graph it makes (newGraph) and add commands.
class GraphWindow : public PmWindow {
public:
    // Client class "GraphWindow", window id 10001, owned by the desktop, placed after creation
    // (the desktop size / 1.2, centred); no PM window yet.
    explicit GraphWindow(const char* title);
    // Deletes the graphs; the selection never deletes its objects.
    ~GraphWindow() override;

    // loadColors, defaultFonts, then the frame (flags 0 stand for 0x83F: title bar, system menu,
    // menu 10001, size border, min/max buttons, task list). On success: the status line, "Ready",
    // the focus, the graph with its plot, the mouse tracker bound to the client and selections on.
    // A frame that cannot be made is reported with the error code; false.
    bool create(ULONG frameFlags, ULONG frameStyle, HMODULE module = 0) override;

    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    MRESULT onPaint() override;
    MRESULT onSize(SHORT oldWidth, SHORT oldHeight, SHORT newWidth, SHORT newHeight) override;
    // Escape: erases a rubber band on the screen, clears the selection, shows the count and
    // undoes a zoom; every key then goes on.
    MRESULT onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                   USHORT virtualKey) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Both empty: the message that stands, else "Ready". Shows the text (or the help of the id)
    // in the text field.
    bool showStatusHelp(int helpId, const char* text) override;
    // Sets item 4451 of every menu shown to "Selections ~Off" or "Selections ~On".
    void onInitMenu(USHORT menuId, HWND menu) override;
    // The two-field status line, made on first use and added to the frame: pointer positions in
    // field 0 (145 pixels wide), texts in field 1. Null without a frame.
    PmWinBase* statusBar() override;

    // What a finished rubber band does (modifiers of the press): Ctrl zooms the plot; Alt shows
    // the rectangle in data units and leaves it drawn; otherwise what lies wholly inside becomes
    // the selection (Shift: is added to it).
    virtual void endRubberBand();
    // A new graph shown by this window.
    virtual Graph* newGraph();
    // Adds Helvetica 16 when the font list holds only the system default font.
    virtual void defaultFonts();
    // The colour table stored under settings key 301 (left empty when there is none).
    virtual void loadColors();
    // The data position in the number field, or blank.
    virtual void showCoordinates(double x, double y, bool blank);
    // "<n> items selected." while selections are on.
    virtual void showSelectionCount();

    // Shows a message to the user (what a command did not do) that stands until the user's next
    // action: the ends of the jobs the command started and of a menu looked through put it back
    // where they would put "Ready", so the refresh after a change does not paint over what the
    // change said. The user's next action is a command chosen, a key or a mouse button in the
    // window, or a command in one of its tools (which calls dropMessage).
    void showMessage(const char* text);
    // The user has acted: the message no longer stands (the line shows it until the next text).
    void dropMessage() { message_ = ""; }
    // The message that stands; empty when none does.
    const Str& message() const { return message_; }

    // Deletes every graph and starts again with a new one and its plot.
    void resetGraph();
    // The last finished rubber band in data units of the current plot; false without one.
    bool selectionRect(double& x1, double& y1, double& x2, double& y2);
    // The client's presentation space with the window's colours and fonts installed.
    HPS getPS();
    void releasePS(HPS hps);
    // Repaints the whole client, children included.
    void invalidate();
    int color(bool foreground) const { return foreground ? foreColor : backColor; }
    // Stores an index of 0 or more as the background.
    void setBackColor(int index);
    // Refresh Screen: erases a rubber band, clears the selection, undoes a zoom, repaints.
    void refresh();
    // Undoes the current plot's zoom when it holds one; with selections off (no count replaces
    // it) the zoom's hint in the status line gives way to "Ready".
    void cancelZoom();
    // Recolours the selection, or the graph when nothing is selected, with the dropped colour
    // (an index of this window's table); repaints.
    void dropColor(ColorDrop& drop);
    // Whether the graphic belongs to one of the window's graphs (an undo log asks before it
    // touches a graphic it recorded).
    bool holds(const Graphic* g) const;

    GraphicList& graphList() { return graphs; }
    Graph* currentGraph() const { return graph; }
    Plot* currentPlot() const;
    ColorTable& colorTable() { return colors; }
    FontList& fontList() { return fonts; }
    Mouse& mouseTracker() { return mouse; }
    SelectList& selectList() { return selection; }
    GraphHost& host() { return host_; }
    // The status line as statusBar made it (null before).
    PolyStatusBar* statusLine() const { return statusLine_; }

    // The graph window object bound to a client window, or null.
    static GraphWindow* fromHandle(HWND hwnd);
    static GraphWindowHooks& hooks();

    // Button presses longer than this end a rubber band.
    static constexpr uint32_t RubberBandMs = 300;

protected:
    // The graph's window services, answered by this window.
    class Host : public GraphHost {
    public:
        explicit Host(GraphWindow& w) : window(w) {}
        HWND clientHandle() const override { return window.window(); }
        HPS getPS() override { return window.getPS(); }
        void releasePS(HPS hps) override { window.releasePS(hps); }
        void invalidate() override { window.invalidate(); }
        ColorTable& colorTable() override { return window.colors; }
        FontList& fontList() override { return window.fonts; }
        void showStatusHelp(int helpId, const char* text) override {
            window.showStatusHelp(helpId, text);
        }
        int color(bool foreground) const override { return window.color(foreground); }
        void setBackColor(int index) override { window.setBackColor(index); }
        HWND popupMenu() override;
        GraphicList* graphs() override { return &window.graphs; }

    private:
        GraphWindow& window;
    };

    void onButton1Click(MPARAM mp1);
    void onBeginDrag(MPARAM mp1);
    void onEndDrag(MPARAM mp1);
    void onContextMenu(MPARAM mp1, MPARAM mp2);
    // The graph and its plot made by newGraph, appended and made current.
    void addNewGraph();

    Host host_{*this};
    PolyStatusBar* statusLine_ = nullptr; // owned by the frame object
    Str message_{""};                     // the message that stands (showMessage)
    GraphicList graphs;
    Str name{"Untitled Graph"};
    Graph* graph = nullptr;
    int32_t foreColor = -2;
    int32_t backColor = 9;
    ColorTable colors;
    Mouse mouse;
    SelectList selection;
    FontList fonts;
};
