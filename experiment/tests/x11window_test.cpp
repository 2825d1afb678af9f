// An experiment window on a real X display (run under a virtual server by the X11 test entry):
// the plotted datasets and a text window, saved as screenshots into the build tree.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/coreui.h"
#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "experiment/datagraph.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "experiment/tests/experimenttestsupport.h"
#include "graphics/colortool.h"
#include "graphics/graph.h"
#include "platform/driver.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/tests/windowsupport.h"
#include "resources/experimentres.h"
#include "resources/kalvormsgs.h"
#include "x11shot.h"

namespace {

// A kinetic trace: a rise to a plateau with a little noise.
DataObject* rise(const char* name, double plateau, double rate, unsigned seed) {
    auto* d = new DataObject();
    d->name = name;
    d->xUnit = "Time (s)";
    d->yUnit = "Fluorescence";
    const int n = 300;
    DoubleArray xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        xs[i] = i * 0.5;
        ys[i] = plateau * (1 - std::exp(-rate * xs[i])) +
                (static_cast<int>((seed >> 16) % 100) - 50) / 40.0;
    }
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    return d;
}

TEST(ExperimentX11, AWindowWithItsDatasetsPlottedOnTheDisplay) {
    unsetenv("KALVOR_HEADLESS");
    if (std::string(kvwin::driver().name()) != "x11") GTEST_SKIP() << "no X display";
    ASSERT_TRUE(x11shot::displayAvailable());
    ensureCoreStartup();
    ScriptedCoreUi ui;
    ScopedCoreUi scoped(ui);
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    {
        auto* e = new Experiment();
        e->name = "demo.expm";
        e->insert(rise("run 1", 100, 0.020, 1));
        e->insert(rise("run 2", 80, 0.035, 2));
        e->insert(rise("run 3", 60, 0.060, 3));
        e->insert(rise("run 4", 40, 0.120, 4));
        e->selection.setSize(5);
        // Kept for runs of the program itself.
        EXPECT_TRUE(e->save());
        e->windowRect = WindowRect{60, 120, 860, 720};
        ExpWindow w(e, 0);
        ASSERT_TRUE(exptest::settle(w));
        EXPECT_EQ(w.dataGraph()->datasets().count(), 4);
        x11shot::Screen screen;
        ASSERT_TRUE(windowsupport::pumpUntil([&] {
            return x11shot::readScreenShowing(w.window(), screen);
        })) << "the window never showed as drawn";
        EXPECT_TRUE(x11shot::writePng(screen, "experiment_window_x11.png"));
        // The plot area shows more than its background: the datasets are drawn.
        SWP swp{};
        WinQueryWindowPos(w.frame(), &swp);
        const int top = screen.height - (swp.y + swp.cy);
        const uint32_t background = screen.at(swp.x + swp.cx / 2, top + 60);
        int other = 0;
        for (int x = swp.x + swp.cx / 4; x < swp.x + 3 * swp.cx / 4; ++x)
            for (int y = top + swp.cy / 4; y < top + 3 * swp.cy / 4; ++y)
                if (screen.at(x, y) != background) ++other;
        EXPECT_GT(other, 500);

        WinSendMsg(w.window(), WM_COMMAND, MPFROMSHORT(IDM_EXPERIMENT_STATISTICS), nullptr);
        ASSERT_TRUE(exptest::settle(w));
        const ExpWinRec* statistics = w.findTool(ExpWindow::KeyStatistics);
        ASSERT_TRUE(statistics && statistics->tool());
        x11shot::Screen text;
        EXPECT_TRUE(windowsupport::pumpUntil([&] {
            return x11shot::readScreenShowing(statistics->tool()->window(), text);
        })) << "the statistics never showed as drawn";
        EXPECT_TRUE(x11shot::writePng(text, "experiment_text_x11.png"));

        // A large experiment in its place: drawn by the draw thread into the X window.
        auto* large = new Experiment();
        large->name = "large.expm";
        auto* trace = new DataObject();
        trace->name = "trace";
        DoubleArray xs(60000), ys(60000);
        for (int i = 0; i < 60000; ++i) {
            xs[i] = i;
            ys[i] = std::sin(i / 3000.0) * 50 + (i % 17);
        }
        trace->xArray = xs;
        trace->yArray = ys;
        trace->updateRange();
        large->insert(trace);
        large->selection.setSize(2);
        WinSendMsg(w.window(), UM_OPEN_EXPERIMENT, large, nullptr);
        WinSetFocus(HWND_DESKTOP, w.window());
        // Its plot refreshed, then drawn by the draw thread that a paint starts.
        ASSERT_TRUE(exptest::settle(w));
        x11shot::Screen big;
        ASSERT_TRUE(windowsupport::pumpUntil([&] {
            return x11shot::readScreenShowing(w.window(), big);
        })) << "the large experiment never showed as drawn";
        EXPECT_TRUE(x11shot::writePng(big, "experiment_large_x11.png"));
        const uint32_t back = big.at(swp.x + swp.cx / 2, top + 60);
        int drawn = 0;
        for (int x = swp.x + swp.cx / 4; x < swp.x + 3 * swp.cx / 4; ++x)
            for (int y = top + swp.cy / 4; y < top + 3 * swp.cy / 4; ++y)
                if (big.at(x, y) != back) ++drawn;
        EXPECT_GT(drawn, 500);
    }
    windowsupport::pumpWaiting();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// A colour dragged from the colour tool's cells with the drag button (the right one) onto the
// experiment window recolours its graph: the drag crosses from one top-level X window to another.
TEST(ExperimentX11, AColourDraggedFromTheToolOntoTheWindowRecoloursItsGraph) {
    unsetenv("KALVOR_HEADLESS");
    if (std::string(kvwin::driver().name()) != "x11") GTEST_SKIP() << "no X display";
    ASSERT_TRUE(x11shot::displayAvailable());
    ensureCoreStartup();
    ScriptedCoreUi ui;
    ScopedCoreUi scoped(ui);
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    {
        auto* e = new Experiment();
        e->name = "drag.expm";
        e->insert(rise("run 1", 100, 0.020, 1));
        e->selection.setSize(2);
        e->windowRect = WindowRect{400, 300, 1000, 800};
        ExpWindow w(e, 0);
        ASSERT_TRUE(exptest::settle(w));
        ColorTool* tool = ColorTool::open(w.colorTable(), w.window());
        ASSERT_TRUE(tool && tool->window());
        // The drag starts on the tool's cells: they show on the screen first.
        x11shot::Screen screen;
        ASSERT_TRUE(windowsupport::pumpUntil([&] {
            return x11shot::readScreenShowing(tool->window(), screen);
        })) << "the colour tool never showed as drawn";
        const int32_t orange = makeRgb(255, 128, 0);
        tool->custom().selectItem(6);
        tool->custom().setCurrent(orange);
        Graph& graph = *w.currentGraph();
        const int before = graph.color(false);

        const LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        // The pointer moves in steps, as a hand drags it; the drop's outcome is waited for below.
        auto moveTo = [&](POINTL p) {
            ASSERT_TRUE(x11shot::fakeMotion(p.x, screenCy - 1 - p.y));
            windowsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(40));
        };
        // Cell 6 (row 2, column 2) of the cells, and the middle of the window.
        SWP cells{}, frame{};
        WinQueryWindowPos(tool->custom().window(), &cells);
        POINTL from{cells.cx * 3 / 8, cells.cy * 5 / 8};
        WinMapWindowPoints(tool->custom().window(), HWND_DESKTOP, &from, 1);
        WinQueryWindowPos(w.frame(), &frame);
        const POINTL to{frame.x + frame.cx / 2, frame.y + frame.cy / 2};
        moveTo(from);
        ASSERT_TRUE(x11shot::fakeButton(3, true));
        for (int step = 1; step <= 8; ++step)
            moveTo(
                POINTL{from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8});
        ASSERT_TRUE(x11shot::fakeButton(3, false));
        EXPECT_TRUE(windowsupport::pumpUntil([&] {
            return graph.color(false) != before && tool->dragColor() == -1;
        })) << "the drop recoloured nothing";
        EXPECT_EQ(w.colorTable().rgbAt(graph.color(false)), orange);
        ColorTool::closeAll();
    }
    windowsupport::pumpWaiting();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
