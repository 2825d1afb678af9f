// The graph window driven by synthetic mouse and keyboard input on the headless backend: clicks,
// Shift, drags with the drag button, rubber bands with Ctrl and Alt, Escape, commands and drops.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/numbertext.h"
#include "graphics/colordrop.h"
#include "graphics/graphicsclasses.h"
#include "graphics/graphwindow.h"
#include "platform/headless.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmstyles.h"
#include "plotfixture.h"
#include "pmframe/os2app.h"
#include "pmframe/statusbar.h"
#include "pmframe/tests/windowsupport.h"
#include "resources/kalvorres.h"

namespace {

using windowsupport::pumpWaiting;

// A graph window whose plot shows the data range 0 to 10 on both axes.
class TestWindow : public GraphWindow {
public:
    TestWindow() : GraphWindow("Graph") {}
    Graph* newGraph() override {
        auto* g = new RangeGraph(&host());
        return g;
    }
    // The number field is drawn, not stored: the test keeps what was shown.
    void showCoordinates(double x, double y, bool blank) override {
        GraphWindow::showCoordinates(x, y, blank);
        numbers = blank ? "" : numberString(x, 2) + ", " + numberString(y, 2);
    }
    void addPlotRange() {
        auto* p = static_cast<RangeGraph*>(currentGraph())->plot();
        p->x2 = 10, p->y2 = 10;
    }
    std::string numbers;
};

// A dropped colour that logs what it recolours.
class TestDrop : public ColorDrop {
public:
    TestDrop(int32_t colour, bool fore) : colour(colour), foreground(fore) {}
    int32_t rgb() const override { return colour; }
    void record(Graphic& g, int index) override {
        ++recorded;
        int back = g.color(false), fore = g.color(true);
        (foreground ? fore : back) = index;
        g.setColors(back, fore, false);
    }
    int32_t colour;
    bool foreground;
    int recorded = 0;
};

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GraphWindowTest : public windowsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        makeWindow();
    }
    void TearDown() override {
        window.reset();
        GraphWindow::hooks() = GraphWindowHooks{};
        WindowTest::TearDown();
    }

    void makeWindow() {
        window = std::make_unique<TestWindow>();
        ASSERT_TRUE(window->create(FCF_TITLEBAR, 0));
        window->addPlotRange();
        pumpWaiting(); // the placement posted at creation
        WinSetWindowPos(window->frame(), 0, 50, 50, 420, 340, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        pumpWaiting();
        clearBeepLog();
    }

    static kvwin::HeadlessDriver& h() { return *kvwin::headlessDriver(); }
    std::string statusText() const { return window->statusLine()->text().text(); }
    Plot& plot() { return *window->currentPlot(); }
    HWND client() const { return window->window(); }

    // A movable text placed with its lower-left corner near the point.
    GrText* addText(const char* text, Point at) {
        auto* t = new GrText(text, 0, 0);
        plot().add(t);
        t->dragBy(at);
        window->invalidate();
        pumpWaiting();
        return t;
    }

    POINTL screen(Point p) const {
        POINTL pt{p.x, p.y};
        WinMapWindowPoints(client(), HWND_DESKTOP, &pt, 1);
        return pt;
    }
    void press(int button, Point p, USHORT kc) {
        const POINTL s = screen(p);
        h().mouseMove(s.x, s.y, now, kc);
        h().mouseDown(button, s.x, s.y, now, kc);
    }
    void release(int button, Point p, ULONG held, USHORT kc) {
        const POINTL s = screen(p);
        h().mouseUp(button, s.x, s.y, now + held, kc);
        now += held + 1000; // no double clicks between gestures
        pumpWaiting();
    }
    void click(Point p, USHORT kc = 0, ULONG held = 100) {
        press(1, p, kc);
        release(1, p, held, kc);
    }
    // A button-1 rubber band from a to b held 400 ms.
    void band(Point a, Point b, USHORT kc) {
        press(1, a, kc);
        const POINTL s = screen(b);
        h().mouseMove(s.x, s.y, now + 200, kc);
        release(1, b, 400, kc);
    }
    // The drag button pressed at a, moved to b and released there.
    void drag(Point a, Point b) {
        press(2, a, 0);
        const POINTL s = screen(b);
        h().mouseMove(s.x, s.y, now + 100, 0);
        pumpWaiting();
        release(2, b, 200, 0);
    }
    void escape() {
        h().virtualKey(VK_ESC);
        pumpWaiting();
    }
    std::string snapshot(const char* name) {
        const std::string path = (std::filesystem::temp_directory_path() / name).string();
        EXPECT_TRUE(h().savePng(client(), path));
        std::string bytes = fileBytes(path);
        std::filesystem::remove(path);
        return bytes;
    }

    std::unique_ptr<TestWindow> window;
    ULONG now = 100000;
};

TEST_F(GraphWindowTest, CreationMakesGraphPlotAndStatus) {
    ASSERT_NE(window->currentGraph(), nullptr);
    EXPECT_EQ(window->graphList().count(), 1);
    EXPECT_TRUE(window->selectList().enabled);
    EXPECT_EQ(window->selectList().graph, window->currentGraph());
    EXPECT_EQ(window->mouseTracker().window, client());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client());
    EXPECT_EQ(window->fontList().count(), 2); // the system font and Helvetica 16
    EXPECT_EQ(statusText(), "Ready");
    // The two-field status line sits in the frame: numbers left, texts right.
    const PolyStatusBar* bar = window->statusLine();
    EXPECT_EQ(window->statusBar(), bar);
    EXPECT_EQ(bar->fieldWidth(0), 145);
    EXPECT_EQ(bar->numberField(), 0);
    EXPECT_EQ(bar->textField(), 1);
    EXPECT_EQ(WinQueryWindow(bar->window(), QW_PARENT), window->frame());
    EXPECT_EQ(GraphWindow::fromHandle(client()), window.get());
    // The axes were laid out over the client at the first paint.
    EXPECT_EQ(plot().xAxis->from, 0);
    EXPECT_EQ(plot().xAxis->to, 10);
    EXPECT_GT(plot().xAxis->scale, 0);
}

TEST_F(GraphWindowTest, ClickSelectsShiftAddsEscapeClears) {
    GrText* a = addText("First", Point(110, 110));
    GrText* b = addText("Second", Point(200, 200));
    SelectList& sel = window->selectList();

    click(a->center());
    EXPECT_TRUE(sel.holds(a));
    EXPECT_EQ(sel.count(), 1);
    EXPECT_EQ(statusText(), "1 items selected.");
    click(b->center(), KC_SHIFT);
    EXPECT_EQ(sel.count(), 2);
    EXPECT_TRUE(a->isSelected() && b->isSelected());
    EXPECT_EQ(statusText(), "2 items selected.");
    click(b->center()); // without Shift the hit replaces the selection
    EXPECT_EQ(sel.count(), 1);
    EXPECT_TRUE(sel.holds(b));
    EXPECT_FALSE(a->isSelected());
    click(Point(3, 3)); // the margin outside the plot holds nothing
    EXPECT_EQ(sel.count(), 0);

    click(a->center());
    escape();
    EXPECT_EQ(sel.count(), 0);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(statusText(), "0 items selected.");
    // The pointer's data position follows in the number field.
    const POINTL s = screen(Point(plot().xAxis->pixelStart, plot().yAxis->pixelStart));
    h().mouseMove(s.x, s.y, now);
    pumpWaiting();
    EXPECT_EQ(window->numbers, "0.00, 0.00");
}

TEST_F(GraphWindowTest, PressDurationsDecideBetweenClickAndRubberBand) {
    GrText* a = addText("Held", Point(110, 110));
    // 500 ms: a degenerate rectangle first (selecting nothing), then still a click.
    click(a->center(), 0, 500);
    EXPECT_TRUE(window->selectList().holds(a));
    // 501 ms: no click; the degenerate rectangle clears the selection.
    click(a->center(), 0, 501);
    EXPECT_EQ(window->selectList().count(), 0);
    EXPECT_EQ(window->mouseTracker().rect, GrRect(a->center(), a->center()));
}

TEST_F(GraphWindowTest, SelectionFrameLeavesTheScreenAsItWas) {
    GrText* a = addText("Framed", Point(110, 110));
    const std::string before = snapshot("gw_before.png");
    click(a->center());
    ASSERT_TRUE(a->isSelected());
    EXPECT_NE(snapshot("gw_framed.png"), before);
    escape();
    EXPECT_EQ(snapshot("gw_after.png"), before);
}

TEST_F(GraphWindowTest, DragButtonMovesSelectedMovableText) {
    GrText* a = addText("Movable", Point(110, 110));
    click(a->center());
    const GrRect was(*a);
    drag(a->center(), a->center().plus(Point(40, 30)));
    EXPECT_TRUE(a->stateFlags & Graphic::UserMoved);
    EXPECT_EQ(a->corner1(), was.corner1().plus(Point(40, 30)));
    EXPECT_TRUE(beepLog().empty());

    // A grab outside every selected object moves nothing.
    drag(Point(300, 250), Point(320, 260));
    EXPECT_EQ(statusText(), "To drag, grab within a selected object.");
    ASSERT_EQ(beepLog().size(), 1u);
    EXPECT_EQ(beepLog()[0].frequency, 1200u);

    // The plot may not be moved: the drag deselects it.
    escape();
    click(Point(300, 120));
    ASSERT_TRUE(window->selectList().holds(&plot()));
    drag(Point(300, 120), Point(320, 140));
    EXPECT_EQ(statusText(), "No draggable objects have been selected.");
    EXPECT_EQ(window->selectList().count(), 0);
    EXPECT_FALSE(plot().stateFlags & Graphic::UserMoved); // and nothing moved
}

TEST_F(GraphWindowTest, CtrlRubberBandZoomsAndEscapeRestores) {
    const Point a(150, 130), b(250, 210);
    const double x1 = plot().xAxis->toValue(a.x), x2 = plot().xAxis->toValue(b.x);
    const double y1 = plot().yAxis->toValue(a.y), y2 = plot().yAxis->toValue(b.y);
    band(b, a, KC_CTRL); // drawn from the upper right: the rectangle is normalised
    EXPECT_TRUE(plot().zoom.saved);
    EXPECT_DOUBLE_EQ(plot().xAxis->from, x1);
    EXPECT_DOUBLE_EQ(plot().xAxis->to, x2);
    EXPECT_DOUBLE_EQ(plot().yAxis->from, y1);
    EXPECT_DOUBLE_EQ(plot().yAxis->to, y2);
    EXPECT_EQ(statusText(), "Escape cancels zoom.");
    EXPECT_EQ(window->selectList().count(), 0); // Ctrl never selects
    EXPECT_FALSE(window->mouseTracker().hasRectangle());

    escape();
    EXPECT_FALSE(plot().zoom.saved);
    EXPECT_EQ(plot().xAxis->from, 0);
    EXPECT_EQ(plot().xAxis->to, 10);
    pumpWaiting();
    EXPECT_EQ(plot().yAxis->to, 10);

    // Ctrl takes precedence over Alt.
    band(a, b, KC_CTRL | KC_ALT);
    EXPECT_TRUE(plot().zoom.saved);
    EXPECT_EQ(statusText(), "Escape cancels zoom.");
    EXPECT_FALSE(window->mouseTracker().boxShown());
}

// With selections off no count replaces the zoom's hint, which must not outlive the zoom.
TEST_F(GraphWindowTest, CancellingAZoomWithSelectionsOffTakesItsHintAway) {
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_SELECTIONS), nullptr);
    ASSERT_FALSE(window->selectList().enabled);
    const Point a(150, 130), b(250, 210);
    band(a, b, KC_CTRL);
    ASSERT_TRUE(plot().zoom.saved);
    EXPECT_EQ(statusText(), "Escape cancels zoom.");
    escape();
    EXPECT_FALSE(plot().zoom.saved);
    EXPECT_EQ(statusText(), "Ready");

    band(a, b, KC_CTRL);
    ASSERT_EQ(statusText(), "Escape cancels zoom.");
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_REFRESH), nullptr);
    pumpWaiting();
    EXPECT_FALSE(plot().zoom.saved);
    EXPECT_EQ(statusText(), "Ready");

    // Escape without a zoom leaves another message alone.
    window->showStatusHelp(0, "Something else.");
    escape();
    EXPECT_EQ(statusText(), "Something else.");
}

// A message stands where the end of a job or of a menu puts "Ready", until the user's next action
// in the window: a command chosen from a menu, an accelerator or a button, a key or a mouse button.
// A command the program posts itself, a modifier or the menu key alone and a menu looked through
// (an item's help, then its end) leave it standing.
TEST_F(GraphWindowTest, AMessageStandsUntilTheUsersNextAction) {
    const auto command = [&](USHORT source) {
        WinPostMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_REFRESH), MPFROM2SHORT(source, 0));
        pumpWaiting();
    };
    const auto key = [&](USHORT vk, USHORT kc) {
        h().virtualKey(vk, kc);
        pumpWaiting();
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        bool stands;
    };
    const Case cases[] = {
        {"a command the program posts", [&] { command(CMDSRC_OTHER); }, true},
        {"a menu looked through",
         [&] {
             WinSendMsg(window->frame(), WM_MENUSELECT, MPFROM2SHORT(IDM_PLOT_REFRESH, FALSE),
                        nullptr);
             WinSendMsg(window->frame(), WM_MENUEND, nullptr, nullptr);
         },
         true},
        {"Shift alone", [&] { key(VK_SHIFT, KC_SHIFT); }, true},
        {"F10", [&] { key(VK_F10, 0); }, true},
        {"a command from a menu", [&] { command(CMDSRC_MENU); }, false},
        {"an accelerator", [&] { command(CMDSRC_ACCELERATOR); }, false},
        {"a button's command", [&] { command(CMDSRC_PUSHBUTTON); }, false},
        {"a key", [&] { key(VK_ESC, 0); }, false},
        {"a click", [&] { click(Point(3, 3)); }, false},
        {"the drag button", [&] { drag(Point(3, 3), Point(5, 5)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->showMessage("Nothing was moved.");
        EXPECT_EQ(statusText(), "Nothing was moved.");
        c.act();
        window->showStatusHelp(0, nullptr); // a job's end
        EXPECT_EQ(statusText(), c.stands ? "Nothing was moved." : "Ready");
    }
}

TEST_F(GraphWindowTest, AMeasuredRectangleGoesWithTheNextClickPressEscapeOrRefresh) {
    // With nothing selected, tracked or zoomed, Escape only shows the count.
    escape();
    EXPECT_EQ(statusText(), "0 items selected.");
    EXPECT_FALSE(plot().zoom.saved);
    const std::string before = snapshot("gw_erase_before.png");
    struct Case {
        const char* name;
        std::function<void()> action;
    };
    const Point margin(3, 3); // holds nothing: no selection frame appears
    const Case cases[] = {
        {"click", [&] { click(margin); }},
        {"held press", [&] { click(margin, 0, 600); }},
        {"Escape", [&] { escape(); }},
        {"Refresh Screen",
         [&] {
             WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_REFRESH), nullptr);
             pumpWaiting();
         }},
    };
    for (const Case& c : cases) {
        band(Point(120, 100), Point(260, 220), KC_ALT);
        ASSERT_TRUE(window->mouseTracker().boxShown()) << c.name;
        c.action();
        EXPECT_FALSE(window->mouseTracker().boxShown()) << c.name;
        EXPECT_EQ(window->selectList().count(), 0) << c.name;
        EXPECT_EQ(snapshot("gw_erase_after.png"), before) << c.name;
    }
}

TEST_F(GraphWindowTest, TheNumberFieldFollowsTheTrackersStartPoint) {
    auto dataAt = [&](Point p) {
        return numberString(plot().xAxis->toValue(p.x), 2) + ", " +
               numberString(plot().yAxis->toValue(p.y), 2);
    };
    // While a rubber band is drawn: its fixed corner.
    const Point a(150, 130), b(250, 210);
    press(1, a, 0);
    POINTL s = screen(b);
    h().mouseMove(s.x, s.y, now + 200, 0);
    pumpWaiting();
    EXPECT_EQ(window->numbers, dataAt(a));
    release(1, b, 400, 0);
    // While dragging: the outline's lower-left corner.
    GrText* t = addText("Dragged", Point(110, 110));
    click(t->center());
    const Point lowerLeft = t->corner1().minus(Point(1, 1)); // the outline lies one pixel outside
    press(2, t->center(), 0);
    s = screen(t->center().plus(Point(30, 20)));
    h().mouseMove(s.x, s.y, now + 100, 0);
    pumpWaiting();
    ASSERT_TRUE(window->mouseTracker().dragging());
    EXPECT_EQ(window->numbers, dataAt(lowerLeft.plus(Point(30, 20))));
    release(2, t->center().plus(Point(30, 20)), 200, 0);
}

TEST_F(GraphWindowTest, AltRubberBandMeasuresAndStaysDrawn) {
    addText("Inside", Point(150, 150));
    const std::string before = snapshot("gw_measure_before.png");
    const Point a(120, 100), b(260, 220);
    band(a, b, KC_ALT | KC_SHIFT); // Alt takes precedence over Shift, and never selects
    EXPECT_EQ(window->selectList().count(), 0);
    const std::string expected = "Rectangle [(" + numberString(plot().xAxis->toValue(a.x), 2) +
                                 ", " + numberString(plot().yAxis->toValue(a.y), 2) + ")(" +
                                 numberString(plot().xAxis->toValue(b.x), 2) + ", " +
                                 numberString(plot().yAxis->toValue(b.y), 2) + ")]";
    EXPECT_EQ(statusText(), expected);
    EXPECT_TRUE(window->mouseTracker().boxShown());
    EXPECT_NE(snapshot("gw_measure_box.png"), before);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_TRUE(window->selectionRect(x1, y1, x2, y2));
    EXPECT_LT(x1, x2);
    EXPECT_FALSE(plot().zoom.saved);
    // A release without a press of this window does not measure again.
    WinSendMsg(client(), WM_BUTTON1UP, MPFROM2SHORT(10, 10), nullptr);
    EXPECT_TRUE(window->mouseTracker().boxShown());
    escape();
    EXPECT_FALSE(window->mouseTracker().boxShown());
    EXPECT_EQ(snapshot("gw_measure_after.png"), before);
}

TEST_F(GraphWindowTest, PlainRubberBandSelectsWhatLiesInside) {
    GrText* a = addText("Left", Point(110, 110));
    GrText* b = addText("Right", Point(220, 200));
    band(a->corner1().minus(Point(20, 20)), a->corner2.plus(Point(20, 20)), 0);
    EXPECT_TRUE(window->selectList().holds(a));
    EXPECT_EQ(window->selectList().count(), 1);
    band(b->corner1().minus(Point(20, 20)), b->corner2.plus(Point(20, 20)), KC_SHIFT);
    EXPECT_EQ(window->selectList().count(), 2);
    EXPECT_EQ(statusText(), "2 items selected.");
}

TEST_F(GraphWindowTest, CommandsOnTheSelection) {
    GrText* a = addText("One", Point(110, 110));
    GrText* b = addText("Two", Point(220, 200));
    click(a->center());
    click(b->center(), KC_SHIFT);
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_EDIT), nullptr);
    ASSERT_EQ(beepLog().size(), 1u);
    EXPECT_EQ(beepLog()[0].frequency, 2400u);

    // Switching selections off clears them; clicks then select nothing.
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_SELECTIONS), nullptr);
    EXPECT_FALSE(window->selectList().enabled);
    EXPECT_EQ(window->selectList().count(), 0);
    EXPECT_FALSE(a->isSelected());
    click(a->center());
    EXPECT_EQ(window->selectList().count(), 0);

    // Every menu shown names the state the command switches to.
    const HWND menu = WinCreateMenu(HWND_DESKTOP, 0, client(), IDR_GRAPH_POPUP);
    MENUITEM item{MIT_END, MIS_TEXT, 0, IDM_PLOT_SELECTIONS, NULLHANDLE, 0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(const_cast<char*>("Selections")));
    auto itemText = [&] {
        char text[64] = {};
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(IDM_PLOT_SELECTIONS, sizeof text),
                   MPFROMP(text));
        return std::string(text);
    };
    window->onInitMenu(0, menu);
    EXPECT_EQ(itemText(), "Selections ~On");
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_SELECTIONS), nullptr);
    window->onInitMenu(0, menu);
    EXPECT_EQ(itemText(), "Selections ~Off");
    WinDestroyWindow(menu);

    // The colour tool opens on the window's own table.
    ColorTable* opened = nullptr;
    GraphWindow::hooks().openColorTool = [&](ColorTable& t, HWND) { opened = &t; };
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_COLORTOOL), nullptr);
    EXPECT_EQ(opened, &window->colorTable());
}

TEST_F(GraphWindowTest, SwitchingSelectionsOffRestoresTheZoom) {
    band(Point(150, 130), Point(250, 210), KC_CTRL);
    ASSERT_TRUE(plot().zoom.saved);
    click(Point(300, 120));
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_SELECTIONS), nullptr);
    EXPECT_FALSE(plot().zoom.saved);
    EXPECT_EQ(plot().xAxis->to, 10);
    // Off: a rubber band still zooms, Escape still restores.
    band(Point(150, 130), Point(250, 210), KC_CTRL);
    EXPECT_TRUE(plot().zoom.saved);
    escape();
    EXPECT_FALSE(plot().zoom.saved);
}

TEST_F(GraphWindowTest, ContextMenuShowsTheGraphMenu) {
    const windowsupport::AppWithPopup app(IDR_GRAPH_POPUP);
    const HWND menu = app.menu();
    ASSERT_NE(menu, NULLHANDLE);
    auto itemText = [&] {
        char text[64] = {};
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(IDM_PLOT_SELECTIONS, sizeof text),
                   MPFROMP(text));
        return std::string(text);
    };
    // The pop-up names what its selection item switches to, as the user opens it.
    for (const char* shown : {"Selections ~Off", "Selections ~On"}) {
        press(2, Point(150, 150), 0);
        release(2, Point(150, 150), 100, 0);
        EXPECT_TRUE(WinIsWindowVisible(menu));
        EXPECT_EQ(itemText(), shown);
        EXPECT_TRUE(beepLog().empty());
        h().virtualKey(VK_ESC); // leaves the menu
        pumpWaiting();
        EXPECT_FALSE(WinIsWindowVisible(menu));
        WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_SELECTIONS), nullptr);
    }
}

TEST_F(GraphWindowTest, ResetGraphStartsAgain) {
    GrText* a = addText("Old", Point(110, 110));
    click(a->center());
    window->resetGraph();
    EXPECT_EQ(window->graphList().count(), 1);
    EXPECT_EQ(plot().count(), 3); // the axes and the title, not the old text
    EXPECT_EQ(window->selectList().count(), 0);
    EXPECT_EQ(window->selectList().graph, window->currentGraph());
    ASSERT_NE(window->currentPlot(), nullptr);
    window->addPlotRange();
    window->invalidate();
    pumpWaiting();
    EXPECT_EQ(plot().xAxis->to, 10);
}

TEST_F(GraphWindowTest, ContextMenuWithoutMenuBeeps) {
    press(2, Point(150, 150), 0);
    release(2, Point(150, 150), 100, 0);
    ASSERT_EQ(beepLog().size(), 1u);
    EXPECT_EQ(beepLog()[0].frequency, 3000u);
    EXPECT_EQ(beepLog()[0].duration, 25u);
}

TEST_F(GraphWindowTest, DroppedColourTakesThisWindowsIndex) {
    const int before = window->colorTable().used;
    TestDrop back(0x123456, false);
    WinSendMsg(client(), UM_COLOR_DROP, MPFROMP(static_cast<ColorDrop*>(&back)), nullptr);
    // Nothing selected: the graph is recoloured and the window's background follows it.
    const int index = window->colorTable().indexOf(0x123456);
    EXPECT_EQ(index, before); // appended to this window's table
    EXPECT_EQ(window->currentGraph()->backColor, index);
    EXPECT_EQ(window->color(false), index);
    pumpWaiting();
    EXPECT_EQ(h().pixel(client(), 2, 2), 0x123456u);

    GrText* a = addText("Coloured", Point(110, 110));
    click(a->center());
    TestDrop fore(0xFF0000, true);
    WinSendMsg(client(), UM_COLOR_DROP, MPFROMP(static_cast<ColorDrop*>(&fore)), nullptr);
    EXPECT_EQ(fore.recorded, 1); // only the selected text
    EXPECT_EQ(window->colorTable().rgbAt(a->foreColor), 0xFF0000);
    EXPECT_NE(window->colorTable().rgbAt(window->currentGraph()->color(true)), 0xFF0000);
    EXPECT_TRUE(window->holds(a));
    EXPECT_FALSE(window->holds(nullptr));
}

// An x axis that counts the editor's openings.
class EditedAxis : public XAxis {
public:
    EditedAxis() : XAxis(0, 10, "X") {}
    bool edit() override {
        ++opened;
        return true;
    }
    int opened = 0;
};

TEST_F(GraphWindowTest, EditWithNothingSelectedOpensTheAxisEditor) {
    auto* axis = new EditedAxis;
    plot().remove(plot().xAxis);
    delete plot().xAxis;
    plot().xAxis = axis;
    plot().add(axis);
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_EDIT), nullptr);
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_GRAPH_EDITPLOT), nullptr);
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_GRAPH_EDITGRAPH), nullptr);
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_EDITAXES), nullptr);
    EXPECT_EQ(axis->opened, 4);
    click(Point(300, 120)); // the plot selected: its edit is the axis editor too
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_EDIT), nullptr);
    EXPECT_EQ(axis->opened, 5);
}

TEST_F(GraphWindowTest, AFrameThatCannotBeMadeIsReported) {
    TestWindow w;
    w.setParent(0xDEAD00); // no such window
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    EXPECT_FALSE(w.create(FCF_TITLEBAR, 0));
    const auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error:");
    EXPECT_EQ(shown[0].text.rfind("Error code: ", 0), 0u);
    EXPECT_EQ(w.currentGraph(), nullptr);
}

// The colours come from settings key 301.
TEST(GraphWindowColours, LoadedFromTheSettingsStore) {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    {
        char program[] = "kv_graphics_tests";
        char* argv[] = {program, nullptr};
        OS2App app(1, argv);
        registerGraphicsClasses();
        const auto ini = std::filesystem::temp_directory_path() / "kv_graphwindow_colours.ini";
        std::filesystem::remove(ini);
        app.openSettings(ini.string().c_str());
        ColorTable table;
        for (int i = 0; i < 16; ++i) table.append(i == 9 ? 0x00C000 : 0x101010 * i);
        ASSERT_TRUE(app.putSetting(301, table));

        GraphWindow w("Colours");
        ASSERT_TRUE(w.create(FCF_TITLEBAR, 0));
        pumpWaiting();
        EXPECT_EQ(w.colorTable().used, 16);
        EXPECT_EQ(w.colorTable().rgbAt(9), 0x00C000);
        // The background (index 9) fills the client.
        EXPECT_EQ(kvwin::headlessDriver()->pixel(w.window(), 1, 1), 0x00C000u);
        std::filesystem::remove(ini);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
