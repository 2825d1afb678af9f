// The data plot's drawing: the per-column polyline against every point, the draw thread against a
// direct drawing, and a pass held while the window handles input, paints, refreshes and closes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "experiment/dataplot.h"
#include "experiment/datawindow.h"
#include "experiment/drawthread.h"
#include "experiment/explock.h"
#include "experimenttestsupport.h"
#include "graphics/axiseditor.h"
#include "platform/headless.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/winmgr.h"
#include "pmframe/statusbar.h"
#include "pmframe/thread.h"
#include "resources/experimentres.h"
#include "resources/kalvorres.h"

namespace {

using namespace exptest;

kvwin::HeadlessDriver& h() {
    return *kvwin::headlessDriver();
}

// Every pixel of the window's client, as the bytes of its PNG image (written to a scratch file).
std::string pixelsOf(HWND client) {
    static const ScratchDir scratch("drawing");
    const std::string path = scratch.file("snapshot.png");
    EXPECT_TRUE(h().savePng(client, path));
    return readWholeFile(path);
}

// A noisy random walk: many points per pixel column, with spikes up and down.
DataObject* walk(const char* name, int n, unsigned seed) {
    unsigned state = seed;
    double y = 0;
    return generated(name, n, [&](int) {
        state = state * 1103515245u + 12345u;
        y += (static_cast<int>((state >> 16) % 2001) - 1000) / 1000.0;
        return y;
    });
}

// A collection of datasets the test keeps (the data window shows them without owning them).
struct Shown {
    DataCollection datasets;
    explicit Shown(std::initializer_list<DataObject*> list) {
        for (DataObject* d : list) datasets.insert(d);
        datasets.selection.setSize(datasets.count() + 1);
        for (int i = 0; i < datasets.count(); ++i) datasets.selection.set(static_cast<uint32_t>(i));
    }
};

class DrawingTest : public windowsupport::WindowTest {
protected:
    void TearDown() override {
        DrawThread::passHook() = nullptr;
        DataPlot::reduceColumns() = true;
        setThreadsAllowed(true);
        WindowTest::TearDown();
    }

    // The pixels of a data window on the datasets once it has drawn them completely; setUp may
    // change the plot's axes first.
    std::string drawnBy(Shown& shown, bool threaded,
                        const std::function<void(Plot&)>& setUp = nullptr) {
        DataWindow w(&shown.datasets, 0, threaded);
        pumpWaiting();
        WinSetWindowPos(w.frame(), HWND_TOP, 20, 20, 520, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        if (setUp) setUp(*w.currentPlot());
        w.invalidate();
        pumpWaiting();
        EXPECT_TRUE(settle(w));
        return pixelsOf(w.window());
    }
};

TEST_F(DrawingTest, PerColumnLineEqualsEveryPointPixelForPixel) {
    // Thin lines, a flat stretch, a single point and markers: the reduced polyline must set
    // exactly the pixels of the polyline through every point.
    auto* flat = generated("flat", 3000, [](int) { return 5.0; });
    auto* marked = walk("marked", 2000, 7);
    marked->flags |= DF_MARKERS;
    Shown shown{walk("a", 200000, 1), walk("b", 50000, 2), flat, marked};
    const std::string reduced = drawnBy(shown, false);
    DataPlot::reduceColumns() = false;
    const std::string every = drawnBy(shown, false);
    ASSERT_FALSE(reduced.empty());
    EXPECT_TRUE(reduced == every);
    // And the datasets were drawn at all: without them the picture differs.
    DataPlot::reduceColumns() = true;
    Shown none{generated("none", 3000, [](int) { return 5.0; })};
    EXPECT_FALSE(drawnBy(none, false) == reduced);
}

TEST_F(DrawingTest, PerColumnLineEqualsEveryPointOnEveryKindOfAxisAndDataset) {
    // Implicit x, a gap of NaN values, a one-point dataset, thick lines (never reduced), error
    // bars, and axes that leave points off them: the reduced pass sets the pixels of the full one.
    struct Case {
        const char* what;
        std::function<void(Plot&)> setUp;
    };
    const Case cases[] = {
        {"automatic axes", nullptr},
        {"logarithmic y", [](Plot& p) { p.yAxis->flags |= Axis::Logarithmic; }},
        {"zoomed in",
         [](Plot& p) {
             p.xAxis->setRange(20000, 60000);
             p.yAxis->setRange(-40, 40);
         }},
    };
    for (const Case& c : cases) {
        auto* implicitX = walk("implicit", 120000, 11);
        implicitX->xArray = DoubleArray();
        implicitX->x0 = 0;
        implicitX->dx = 1;
        auto* gaps = walk("gaps", 80000, 12);
        for (int i = 30000; i < 30100; ++i) gaps->yArray[i] = std::nan("");
        gaps->updateRange();
        auto* thick = walk("thick", 30000, 13);
        thick->thickLine = 1;
        auto* bars = walk("bars", 3000, 14);
        bars->yErrors = DoubleArray(3000);
        bars->xErrors = DoubleArray(2000); // fewer x errors than points
        for (int i = 0; i < 3000; ++i) bars->yErrors[i] = 2;
        for (int i = 0; i < 2000; ++i) bars->xErrors[i] = 400;
        bars->flags |= DF_YERR_UP | DF_YERR_DOWN | DF_XERR_RIGHT | DF_MARKERS;
        auto* single = generated("single", 1, [](int) { return 1.0; });
        single->flags |= DF_MARKERS;
        Shown shown{implicitX, gaps, thick, bars, single};
        const std::string reduced = drawnBy(shown, false, c.setUp);
        DataPlot::reduceColumns() = false;
        const std::string every = drawnBy(shown, false, c.setUp);
        DataPlot::reduceColumns() = true;
        ASSERT_FALSE(reduced.empty()) << c.what;
        EXPECT_TRUE(reduced == every) << c.what;
    }
}

TEST_F(DrawingTest, DrawThreadDrawsWhatADirectDrawingDoes) {
    auto* thick = walk("thick", 3000, 5);
    thick->thickLine = 1;
    thick->colour = 0x00FF0000;
    auto* bars = walk("bars", 1000, 6);
    bars->yErrors = DoubleArray(1000);
    for (int i = 0; i < 1000; ++i) bars->yErrors[i] = 3;
    bars->flags |= DF_YERR_UP | DF_YERR_DOWN | DF_MARKERS;
    bars->colour = 0x0000AA00;
    Shown shown{walk("a", 20000, 3), thick, bars};
    const std::string direct = drawnBy(shown, false);
    const std::string threaded = drawnBy(shown, true);
    EXPECT_TRUE(direct == threaded);
}

TEST_F(DrawingTest, ThreadOnlyFromFiveThousandPointsWhenAllowed) {
    struct Case {
        int points;
        bool threaded;
        bool expectThread;
    };
    for (const Case& c :
         {Case{4999, true, false}, Case{5000, true, true}, Case{5000, false, false}}) {
        Shown shown{generated("d", c.points, [](int i) { return std::sin(i / 50.0); })};
        std::atomic<int> passes{0};
        DrawThread::passHook() = [&] { ++passes; };
        DataWindow w(&shown.datasets, 0, c.threaded);
        pumpWaiting();
        w.invalidate();
        pumpWaiting();
        ASSERT_TRUE(settle(w));
        EXPECT_EQ(passes.load() > 0, c.expectThread) << c.points << " points";
    }
}

// An experiment window whose number field the test reads.
class SeenExpWindow : public ExpWindow {
public:
    using ExpWindow::ExpWindow;
    void showCoordinates(double x, double y, bool blank) override {
        ExpWindow::showCoordinates(x, y, blank);
        shownCoordinates = !blank;
        ++coordinateUpdates;
    }
    bool shownCoordinates = false;
    int coordinateUpdates = 0;
};

// Holds the draw thread's passes until released (or until the pass is stopped). The thread counts
// its arrival without ordering what it did before for the window's thread: what that thread then
// changes under a held pass is ordered after the pass's reading only by the program's own lock,
// and the thread sanitizer judges it so.
struct PassGate {
    std::atomic<bool> open{false};
    std::atomic<int> reached{0};
    DataGraph* graph = nullptr;
    void install() {
        DrawThread::passHook() = [this] {
            reached.fetch_add(1, std::memory_order_relaxed);
            while (!open && (!graph || graph->keepDrawing)) std::this_thread::yield();
        };
    }
};

TEST_F(DrawingTest, WindowHandlesInputAtOnceWhileAPassIsHeldAndEndsWithTheWholePlot) {
    PassGate gate;
    gate.install();
    SeenExpWindow w(experimentOf("/data/big.expm", {walk("a", 60000, 9), walk("b", 60000, 10)}), 0);
    gate.graph = w.dataGraph();
    pumpWaiting();
    WinSetWindowPos(w.frame(), HWND_TOP, 10, 10, 600, 450, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    ASSERT_TRUE(pumpUntil([&] { return gate.reached > 0; }));
    pumpUntil([&] { return std::string(w.statusLine()->text().text()) == "Drawing dataplot...."; });

    // A pointer move over the plot: the number field follows.
    POINTL at{300, 220};
    WinMapWindowPoints(w.window(), HWND_DESKTOP, &at, 1);
    const int before = w.coordinateUpdates;
    h().mouseMove(at.x, at.y);
    pumpWaiting();
    EXPECT_GT(w.coordinateUpdates, before);
    EXPECT_TRUE(w.shownCoordinates);
    // A menu command: the statistics window opens now, not after the pass.
    WinPostMsg(w.window(), WM_COMMAND, MPFROMSHORT(IDM_EXPERIMENT_STATISTICS), nullptr);
    pumpWaiting();
    EXPECT_NE(w.findTool(ExpWindow::KeyStatistics), nullptr);
    // Escape is handled (the selection count is shown).
    h().virtualKey(VK_ESC);
    pumpWaiting();
    // A paint during the pass draws frame and axes without waiting for it.
    w.invalidate();
    pumpWaiting();
    EXPECT_EQ(gate.reached.load(), 1);

    gate.open = true;
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(gate.reached.load(), 2) << "the pass runs again after the paint";
    EXPECT_EQ(std::string(w.statusLine()->text().text()), "Ready");
    const std::string afterHold = pixelsOf(w.window());
    w.invalidate();
    pumpWaiting();
    ASSERT_TRUE(settle(w));
    EXPECT_TRUE(afterHold == pixelsOf(w.window())) << "the held plot ended complete";
}

// A pass built on the axes of one size and held while the window takes another: the paint of the
// new size must not be left with the lines of the old axes.
TEST_F(DrawingTest, AResizeDuringAHeldPassEndsWithThePlotOfTheNewSize) {
    PassGate gate;
    gate.install();
    SeenExpWindow w(experimentOf("/data/big.expm", {walk("a", 60000, 15), walk("b", 60000, 16)}),
                    0);
    gate.graph = w.dataGraph();
    pumpWaiting();
    ASSERT_TRUE(pumpUntil([&] { return gate.reached > 0; }));
    WinSetWindowPos(w.frame(), HWND_TOP, 10, 10, 600, 450, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    pumpWaiting();
    gate.open = true;
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(gate.reached.load(), 2) << "one pass on the new axes";
    const std::string afterHold = pixelsOf(w.window());
    w.invalidate();
    pumpWaiting();
    ASSERT_TRUE(settle(w));
    EXPECT_TRUE(afterHold == pixelsOf(w.window()))
        << "the held plot ended as a fresh paint draws it";
}

// Holds the draw thread inside the build of its first pass, under the graph's lock after the pass
// took the axes, until the window's thread has begun to change them. The flags are relaxed: they
// order nothing for the thread sanitizer, which then judges the change against the pass by the
// program's own lock alone.
//
// Whatever else the window's thread does meanwhile that needs the lock (a paint) waits for the
// hold, and no pump of the test's runs while it waits: the hold gives up after a while by itself
// and notes it, so that such a run fails with a message instead of holding the whole program.
struct BuildHold {
    static constexpr std::chrono::seconds Patience{30};
    std::atomic<bool> inside{false}, changing{false}, used{false}, gaveUp{false};
    const std::atomic<bool>* keepDrawing = nullptr;
    const std::thread::id windowThread = std::this_thread::get_id();
    void hold() {
        if (std::this_thread::get_id() == windowThread ||
            used.exchange(true, std::memory_order_relaxed))
            return;
        inside.store(true, std::memory_order_relaxed);
        const auto end = std::chrono::steady_clock::now() + Patience;
        while (!changing.load(std::memory_order_relaxed) && (!keepDrawing || *keepDrawing)) {
            if (std::chrono::steady_clock::now() > end) {
                gaveUp.store(true, std::memory_order_relaxed);
                return;
            }
            std::this_thread::yield();
        }
    }
};

// Holds the start of every framework thread begun meanwhile, until release or the end of the
// scope: each waits on after its start delay, as a loaded machine may keep it.
class HeldStarts {
public:
    HeldStarts() { Thread::holdStarts(true); }
    ~HeldStarts() { release(); }
    HeldStarts(const HeldStarts&) = delete;
    HeldStarts& operator=(const HeldStarts&) = delete;
    void release() { Thread::holdStarts(false); }
};

// A random walk whose points a pass reads one by one (none stored), held at one of them.
class HeldWalk : public DataObject {
public:
    HeldWalk(BuildHold& hold, int n, unsigned seed) : hold_(hold) {
        std::unique_ptr<DataObject> points(walk("held", n, seed));
        name = points->name;
        xArray = points->xArray;
        yArray = points->yArray;
        updateRange();
    }
    const double* storedY(int, int) const override { return nullptr; }
    double y(int i) const override {
        if (i == 100) hold_.hold();
        return DataObject::y(i);
    }

private:
    BuildHold& hold_;
};

// A window that tells the hold when, once watched, it begins to lay out its graph (a paint) or,
// watched for a zoom, to zoom it (a Ctrl-drag's end). While late, a paint begins only after a
// thread's start delay, as a loaded machine may keep the window's thread: a pass that an earlier
// paint started is under way by then.
template <class Base>
class Watched : public Base {
public:
    using Base::Base;
    MRESULT onPaint() override {
        if (late) DosSleep(Thread::StartDelayMs + 100);
        if (hold && !zoom) hold->changing.store(true, std::memory_order_relaxed);
        return Base::onPaint();
    }
    void endRubberBand() override {
        if (hold && zoom) hold->changing.store(true, std::memory_order_relaxed);
        Base::endRubberBand();
    }
    BuildHold* hold = nullptr;
    bool zoom = false;
    bool late = false;
};

// The Axis Editor over the plot's axes with the x axis's range set to from..to in its fields;
// OK stores it.
std::unique_ptr<AxisEditor> editorOfXRange(Plot& plot, GraphicList& axes, double from, double to) {
    axes.insert(plot.xAxis);
    axes.insert(plot.yAxis);
    auto editor = std::make_unique<AxisEditor>(&axes, plot.xAxis);
    if (!editor->create(0, 0, 0)) return nullptr;
    pumpWaiting();
    const HWND dlg = editor->window();
    const HWND automatic = WinWindowFromID(dlg, IDC_AE_AUTORANGE);
    if (WinSendMsg(automatic, BM_QUERYCHECK, nullptr, nullptr)) {
        WinSendMsg(automatic, BM_SETCHECK, MPFROMSHORT(0), nullptr);
        WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(IDC_AE_AUTORANGE, BN_CLICKED),
                   MPFROMHWND(automatic));
        pumpWaiting();
    }
    WinSetWindowText(WinWindowFromID(dlg, IDC_AE_FROM), std::to_string(from).c_str());
    WinSetWindowText(WinWindowFromID(dlg, IDC_AE_TO), std::to_string(to).c_str());
    return editor;
}

// A data window's own mutex, and an experiment window's, against a resize, a Ctrl-drag zoom and
// the Axis Editor's OK that begin while the draw thread builds a pass from the axes: the change
// waits for the pass's lock, and the window ends with the plot a fresh paint draws on the new
// axes.
TEST_F(DrawingTest, AResizeZoomOrAxisEditDuringAPassEndsWithThePlotOfTheNewAxes) {
    enum class Change { Resize, Zoom, AxisEdit };
    struct Case {
        const char* what;
        bool experimentWindow;
        Change change;
    };
    ULONG now = 100000; // the drags' message times: far apart, no press pairs with the last
    for (const Case& c : {Case{"data window resized", false, Change::Resize},
                          Case{"data window zoomed", false, Change::Zoom},
                          Case{"data window's axis edited", false, Change::AxisEdit},
                          Case{"experiment window resized", true, Change::Resize},
                          Case{"experiment window zoomed", true, Change::Zoom},
                          Case{"experiment window's axis edited", true, Change::AxisEdit}}) {
        PassGate gate;
        gate.install();
        BuildHold hold;
        std::unique_ptr<Shown> shown; // a data window's datasets, kept by the test
        std::unique_ptr<GraphWindow> w;
        auto watch = [&](BuildHold* by, bool zoom) {
            if (auto* e = dynamic_cast<Watched<ExpWindow>*>(w.get())) e->hold = by, e->zoom = zoom;
            if (auto* d = dynamic_cast<Watched<DataWindow>*>(w.get())) d->hold = by, d->zoom = zoom;
        };
        auto paintLate = [&](bool late) {
            if (auto* e = dynamic_cast<Watched<ExpWindow>*>(w.get())) e->late = late;
            if (auto* d = dynamic_cast<Watched<DataWindow>*>(w.get())) d->late = late;
        };
        if (c.experimentWindow) {
            w.reset(new Watched<ExpWindow>(
                experimentOf("/data/big.expm",
                             {new HeldWalk(hold, 60000, 21), walk("b", 60000, 22)}),
                0));
        } else {
            shown.reset(new Shown{new HeldWalk(hold, 60000, 21), walk("b", 60000, 22)});
            w.reset(new Watched<DataWindow>(&shown->datasets, 0, true));
        }
        DataGraph* graph = dynamic_cast<DataGraph*>(w->currentGraph());
        gate.graph = graph;
        hold.keepDrawing = &graph->keepDrawing;
        // The window's own paints (its first, which starts the pass, and that of its size) come
        // before the pass begins its build: one that came while the hold kept the lock would wait
        // for a change the window's thread never gets to. Declared after the window: the starts
        // are let go before the window waits for its thread as it goes.
        HeldStarts starts;
        pumpWaiting();
        // The paint of the size comes late, as on a loaded machine: after the start delay of the
        // thread that the first paint started.
        paintLate(true);
        WinSetWindowPos(w->frame(), HWND_TOP, 10, 10, 600, 450, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        pumpWaiting();
        paintLate(false);
        starts.release();
        ASSERT_TRUE(pumpUntil([&] { return hold.inside.load(std::memory_order_relaxed); }))
            << c.what << ": the pass never began";
        Plot& plot = *w->currentPlot();
        const POINTL from{200, 150}, to{380, 300};
        const double x1 = plot.xAxis->toValue(from.x), x2 = plot.xAxis->toValue(to.x);
        const double y1 = plot.yAxis->toValue(from.y), y2 = plot.yAxis->toValue(to.y);
        const double editedFrom = std::floor(x1), editedTo = std::ceil(x2);
        watch(&hold, c.change == Change::Zoom);
        if (c.change == Change::AxisEdit) {
            GraphicList axes = GraphicList::nonOwning();
            auto editor = editorOfXRange(plot, axes, editedFrom, editedTo);
            ASSERT_TRUE(editor) << c.what;
            // Released only now: what the editor's dialog did so far orders nothing against the
            // pass for the thread sanitizer.
            hold.changing.store(true, std::memory_order_relaxed);
            EXPECT_TRUE(editor->ok(DID_OK)) << c.what;
            editor.reset();
            w->invalidate(); // what the window does after an edit that changed something
        } else if (c.change == Change::Zoom) {
            POINTL at[2] = {from, to};
            WinMapWindowPoints(w->window(), HWND_DESKTOP, at, 2);
            const ULONG t = now += 10000;
            h().mouseMove(at[0].x, at[0].y, t, KC_CTRL);
            h().mouseDown(1, at[0].x, at[0].y, t, KC_CTRL);
            h().mouseMove(at[1].x, at[1].y, t + 200, KC_CTRL);
            h().mouseUp(1, at[1].x, at[1].y, t + 400, KC_CTRL);
        } else {
            WinSetWindowPos(w->frame(), HWND_TOP, 10, 10, 520, 380, SWP_SIZE);
        }
        pumpWaiting();
        ASSERT_FALSE(hold.gaveUp.load(std::memory_order_relaxed))
            << c.what << ": the window's thread asked for the lock the build held before the "
            << "change began";
        watch(nullptr, false);
        gate.open = true;
        ASSERT_TRUE(settle(*w)) << c.what;
        EXPECT_EQ(gate.reached.load(), 2) << c.what << ": one pass on the new axes";
        if (c.change == Change::AxisEdit) {
            EXPECT_DOUBLE_EQ(plot.xAxis->from, editedFrom) << c.what;
            EXPECT_DOUBLE_EQ(plot.xAxis->to, editedTo) << c.what;
        }
        if (c.change == Change::Zoom) {
            EXPECT_TRUE(plot.zoom.saved) << c.what;
            EXPECT_DOUBLE_EQ(plot.xAxis->from, x1) << c.what;
            EXPECT_DOUBLE_EQ(plot.xAxis->to, x2) << c.what;
            EXPECT_DOUBLE_EQ(plot.yAxis->from, y1) << c.what;
            EXPECT_DOUBLE_EQ(plot.yAxis->to, y2) << c.what;
        }
        const std::string afterHold = pixelsOf(w->window());
        w->invalidate();
        pumpWaiting();
        ASSERT_TRUE(settle(*w)) << c.what;
        EXPECT_TRUE(afterHold == pixelsOf(w->window()))
            << c.what << ": the plot ended as a fresh paint draws it";
        w.reset();
        DrawThread::passHook() = nullptr;
    }
}

TEST_F(DrawingTest, RefreshDuringAHeldPassReplacesTheDatasetsAndEndsComplete) {
    PassGate gate;
    gate.install();
    SeenExpWindow w(experimentOf("/data/big.expm", {walk("a", 30000, 11)}), 0);
    gate.graph = w.dataGraph();
    pumpWaiting();
    WinSetWindowPos(w.frame(), HWND_TOP, 10, 10, 600, 450, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    ASSERT_TRUE(pumpUntil([&] { return gate.reached > 0; }));
    // The refresh stops the pass and replaces the datasets under the mutex.
    WinPostMsg(w.window(), WM_COMMAND, MPFROMSHORT(UM_REFRESH_DATA), nullptr);
    gate.open = true;
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(w.dataGraph()->datasets().count(), 1);
    const std::string after = pixelsOf(w.window());
    w.invalidate();
    pumpWaiting();
    ASSERT_TRUE(settle(w));
    EXPECT_TRUE(after == pixelsOf(w.window()));
}

TEST_F(DrawingTest, StoppingAPassWhileHoldingTheDataLockDoesNotWaitForever) {
    SeenExpWindow w(experimentOf("/data/big.expm", {walk("a", 30000, 14)}), 0);
    pumpWaiting();
    w.invalidate();
    ASSERT_TRUE(pumpUntil([&] {
        DataPlot* plot = w.dataGraph()->dataPlot();
        return plot && plot->drawThread();
    }));
    {
        // A dialog of the window's thread holds the lock; the thread starts its pass and waits.
        ExpLock lock(w.mutex());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (kvwin::semaphoreWaiters(w.mutex()) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GT(kvwin::semaphoreWaiters(w.mutex()), 0) << "the pass never waited for the lock";
        w.dataGraph()->stopDrawing();
        EXPECT_EQ(w.dataGraph()->dataPlot()->drawThread(), nullptr);
    }
    ASSERT_TRUE(settle(w));
}

TEST_F(DrawingTest, DataWindowClosedMidPassStopsItsThreadFirst) {
    PassGate gate;
    gate.install();
    Shown shown{walk("a", 40000, 12)};
    auto* w = new DataWindow(&shown.datasets, 0, true);
    gate.graph = w->dataGraph();
    pumpWaiting();
    w->invalidate();
    pumpWaiting();
    ASSERT_TRUE(pumpUntil([&] { return gate.reached > 0; }));
    delete w; // stops the pass and waits for the thread: it draws no more into a deleted plot
    pumpWaiting();
    EXPECT_EQ(gate.reached.load(), 1);
}

// A drawing pass that runs out of memory leaves the plot empty and says so in a box and on the
// status line. A menu looked through with the keys and left (its items' help shown meanwhile)
// puts that text back, where it put "Ready" while the plot stayed empty; a key the user presses
// in the plot ends it, and the pass that then draws ends in "Ready".
TEST_F(DrawingTest, APlotWithoutMemoryStillSaysSoAfterAMenuLookedThrough) {
    const std::string told = "The datasets could not be drawn: there is not enough memory.  "
                             "Close other experiments or programs, then try again.";
    auto line = [](ExpWindow& w) { return std::string(w.statusLine()->text().text()); };
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    DrawThread::passHook() = [] { throw std::bad_alloc(); };
    ExpWindow w(experimentOf("/data/big.expm", {walk("a", 6000, 14)}), 0);
    pumpWaiting();
    WinSetWindowPos(w.frame(), HWND_TOP, 10, 10, 600, 450,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    ASSERT_TRUE(settle(w));
    const std::vector<kvwin::MessageBoxRecord> boxes = kvwin::messageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, told);
    EXPECT_EQ(line(w), told);

    WinSetFocus(HWND_DESKTOP, w.window());
    h().virtualKey(VK_F10); // the menu bar
    pumpWaiting();
    h().virtualKey(VK_DOWN); // its first pull-down, an item's help on the line
    pumpWaiting();
    EXPECT_NE(line(w), told);
    h().virtualKey(VK_ESC);
    pumpWaiting();
    h().virtualKey(VK_ESC);
    pumpWaiting();
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(line(w), told) << "after the menu";

    DrawThread::passHook() = nullptr;
    h().virtualKey(VK_ESC); // in the plot: the selection count
    pumpWaiting();
    w.invalidate();
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(line(w), "Ready");
    EXPECT_EQ(kvwin::messageBoxesShown().size(), 1u);
}

TEST_F(DrawingTest, WithoutThreadsTheLargePlotIsDrawnInThePaint) {
    setThreadsAllowed(false);
    Shown shown{walk("a", 8000, 13)};
    const std::string inPaint = drawnBy(shown, true);
    setThreadsAllowed(true);
    EXPECT_TRUE(inPaint == drawnBy(shown, false));
}

} // namespace
