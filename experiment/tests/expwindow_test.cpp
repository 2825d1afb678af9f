// The experiment window on the headless backend: its protocol with the main window, its menu
// states, its tools, its jobs (save, refresh) and its closing.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "core/coreui.h"
#include "experiment/datagraph.h"
#include "experiment/dataplot.h"
#include "experiment/datawindow.h"
#include "experiment/exptext.h"
#include "experiment/expwindow.h"
#include "experimenttestsupport.h"
#include "foundation/tabletext.h"
#include "graphics/plot.h"
#include "platform/headless.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "pmframe/statusbar.h"
#include "pmframe/thread.h"
#include "resources/experimentres.h"
#include "resources/kalvormsgs.h"
#include "resources/kalvorres.h"

namespace {

using namespace exptest;

// An experiment window that logs the messages of the protocol it receives.
class LoggedExpWindow : public ExpWindow {
public:
    LoggedExpWindow(Experiment* e, HWND main) : ExpWindow(e, main) {}
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        switch (msg) {
        case WM_COMMAND:
            log.push_back("WM_COMMAND " + std::to_string(SHORT1FROMMP(mp1)));
            break;
        case UM_STATUS_TEXT:
            log.push_back(std::string("UM_STATUS_TEXT ") +
                          (mp2 ? static_cast<const char*>(mp2) : "(null)"));
            break;
        case UM_THREAD_DONE:
            log.push_back("UM_THREAD_DONE");
            break;
        case UM_CHILD_CLOSED:
            log.push_back("UM_CHILD_CLOSED");
            break;
        case UM_EXP_CHANGED:
            log.push_back("UM_EXP_CHANGED");
            break;
        default:
            break;
        }
        return ExpWindow::windowProc(msg, mp1, mp2);
    }
    std::vector<std::string> log;
};

// A job that runs until the test lets it end.
class HeldJob : public Thread {
public:
    HeldJob() : Thread("Held", 0, 0, nullptr, nullptr) {}
    int32_t run() override {
        while (!release) std::this_thread::yield();
        return 0;
    }
    std::atomic<bool> release{false};
};

// Gives the headless screen its size back when a test that changes it ends.
struct ScreenSizeKept {
    explicit ScreenSizeKept(kvwin::HeadlessDriver& d) : driver(d), size(d.desktopSize()) {}
    ~ScreenSizeKept() { driver.setDesktopSize(size); }
    kvwin::HeadlessDriver& driver;
    SIZEL size;
};

class ExpWindowTest : public windowsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        kvwin::clearMessageBoxes();
        clearBeepLog();
    }
    std::string status(ExpWindow& w) { return w.statusLine()->text().text(); }
    bool enabled(ExpWindow& w, USHORT id) {
        return WinIsMenuItemEnabled(WinWindowFromID(w.frame(), FID_MENU), id);
    }
    ScriptedCoreUi ui;
    ScopedCoreUi scoped{ui};
    ScratchDir dir{"expwindow"};
};

TEST_F(ExpWindowTest, OpensTitledAndPlotsTheShownDatasets) {
    auto* a = generated("a", 20, [](int i) { return i; });
    a->xUnit = "Time (s)";
    a->yUnit = "Fluorescence";
    auto* hidden = generated("hidden", 20, [](int i) { return -i; });
    hidden->flags &= ~DF_SHOWN;
    auto* e = experimentOf("/data/run.expm",
                           {a, generated("b", 20, [](int i) { return 2 * i; }), hidden});
    e->windowRect = WindowRect{40, 50, 540, 450};
    ExpWindow w(e, 0);
    ASSERT_TRUE(w.frame());
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(std::string(w.title().text()), "Plot: /DATA/RUN.EXPM");
    EXPECT_EQ(w.dataGraph()->datasets().count(), 2);
    const Plot* plot = w.currentPlot();
    EXPECT_EQ(std::string(plot->title->lineText(0).text()), "run.expm");
    EXPECT_EQ(std::string(plot->xAxis->title->lineText(0).text()), "Time (s)");
    EXPECT_EQ(std::string(plot->yAxis->title->lineText(0).text()), "Fluorescence");
    EXPECT_EQ(status(w), "Ready");
    SWP swp{};
    WinQueryWindowPos(w.frame(), &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{40, 50, 500, 400}));
}

// A window saved on a large screen (1600 x 1200, near its top) opens on a smaller one moved, and
// made smaller where it must be, to lie on it: its title bar and menus were above the screen.
TEST_F(ExpWindowTest, AWindowSavedOnALargerScreenOpensOnTheScreen) {
    kvwin::HeadlessDriver& driver = *kvwin::headlessDriver();
    const ScreenSizeKept kept(driver);
    const WindowRect saved{133, 100, 1466, 1100};
    const struct {
        SIZEL screen;
        std::vector<LONG> placed; // x, y, cx, cy
    } cases[] = {
        {{1366, 768}, {33, 0, 1333, 768}},
        {{1600, 1000}, {133, 0, 1333, 1000}},
        {{1600, 1200}, {133, 100, 1333, 1000}},
    };
    for (const auto& c : cases) {
        driver.setDesktopSize(c.screen);
        auto* e = experimentOf("/data/run.expm", {generated("a", 20, [](int i) { return i; })});
        e->windowRect = saved;
        ExpWindow w(e, 0);
        ASSERT_TRUE(w.frame());
        SWP swp{};
        WinQueryWindowPos(w.frame(), &swp);
        EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), c.placed)
            << c.screen.cx << " x " << c.screen.cy;
        ASSERT_TRUE(settle(w));
    }
}

TEST_F(ExpWindowTest, ANewWindowColoursItsDatasetsFromItsTableBeforeAnyPaint) {
    auto* e = experimentOf("/data/colours.expm", {generated("a", 5, [](int i) { return i; }),
                                                  generated("b", 5, [](int i) { return i; }),
                                                  generated("c", 5, [](int i) { return i; })});
    ExpWindow w(e, 0);
    ASSERT_TRUE(settle(w));
    ColorTable& table = w.colorTable();
    ASSERT_GT(table.used, 3);
    const int32_t background = table.rgbAt(w.color(false));
    std::vector<int32_t> colours;
    for (int i = 0; i < e->count(); ++i) {
        colours.push_back(e->dataset(i)->colour);
        EXPECT_TRUE(table.contains(colours.back())) << i;
        EXPECT_NE(colours.back(), background) << i;
    }
    EXPECT_NE(colours[0], colours[1]);
    EXPECT_NE(colours[1], colours[2]);
}

TEST_F(ExpWindowTest, TalksToTheMainWindowByItsMessages) {
    FakeMain main;
    auto* w = new LoggedExpWindow(
        experimentOf("/data/p.expm", {generated("a", 5, [](int i) { return i; })}), main.window());
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(main.events(), (std::vector<std::string>{"UM_ADD_WINDOW", "UM_GET_WINDOW_LIST"}));
    // The first refresh: posted to itself as a command, its status text posted by the worker.
    EXPECT_EQ(w->log,
              (std::vector<std::string>{"WM_COMMAND 12290", "UM_STATUS_TEXT Refreshing data...",
                                        "UM_THREAD_DONE"}));
    main.log.clear();
    w->log.clear();
    w->noteChange(false, false);
    EXPECT_TRUE(main.events().empty());
    w->noteChange(true, false);
    EXPECT_EQ(main.events(), std::vector<std::string>{"UM_EXP_CHANGED"});
    EXPECT_EQ(std::string(w->title().text()), "Plot: /DATA/P.EXPM *");

    main.log.clear();
    WinSendMsg(w->window(), WM_COMMAND, MPFROMSHORT(IDM_WINDOW_NEXT), nullptr);
    WinSendMsg(w->window(), WM_COMMAND, MPFROMSHORT(IDM_WINDOW_CASCADE), nullptr);
    WinSendMsg(w->window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_QUIT), nullptr);
    pumpWaiting();
    EXPECT_EQ(main.events(),
              (std::vector<std::string>{"IDM_WINDOW_NEXT", "WM_COMMAND 8454", "WM_CLOSE"}));

    // Close: the save question answered No, then UM_WINDOW_CLOSED posted; the main window
    // deletes the window.
    main.log.clear();
    ui.yesNoCancel.push_back(0);
    WinSendMsg(w->window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_CLOSE), nullptr);
    pumpWaiting();
    EXPECT_EQ(main.events(), std::vector<std::string>{"UM_WINDOW_CLOSED"});
    ASSERT_EQ(main.closed.size(), 1u);
    EXPECT_EQ(main.closed[0], static_cast<ExpWindowLink*>(w));
    delete static_cast<ExpWindowLink*>(main.closed[0]);
}

TEST_F(ExpWindowTest, MenuStatesFollowToolsJobsWindowsAndDatasets) {
    FakeMain main;
    ExpWindow w(experimentOf("/data/m.expm", {generated("a", 5, [](int i) { return i; })}),
                main.window());
    ASSERT_TRUE(settle(w));
    auto states = [&] {
        WinSendMsg(w.window(), WM_INITMENU, MPFROMSHORT(ID_EXPWINDOW), nullptr);
        w.onInitMenu(ID_EXPWINDOW, WinWindowFromID(w.frame(), FID_MENU));
        std::string s;
        for (USHORT id : {IDM_FILE_OPEN, IDM_FILE_DEFINE, IDM_FILE_CLOSE, IDM_FILE_QUIT,
                          IDM_EXPERIMENT_NAMEMODEL, IDM_EXPERIMENT_SPLIT, IDM_EXPERIMENT_MERGE,
                          IDM_EXPERIMENT_REPLOT, IDM_DATA_NORMALIZE, IDM_WINDOW_NEXT,
                          IDM_PLOT_MULTIPLEEXPTS, IDM_EXPERIMENT_DELETEDATASETS})
            s += enabled(w, id) ? '1' : '0';
        return s;
    };
    // One window, one dataset: Merge, Replot, Normalize, Next and Multiple off.
    EXPECT_EQ(states(), "111111000001");
    main.windowCount = 2;
    w.experiment()->insert(generated("b", 5, [](int i) { return i; }));
    EXPECT_EQ(states(), "111111111111");
    // A dataset tool open: Open, Define, Name/Model, Split, Merge and Delete datasets off.
    ExpWinRec* tool = w.addTool(nullptr, ExpWindow::KeyPlotSelector, nullptr);
    EXPECT_EQ(states(), "001100011110");
    w.removeTool(tool);
    // A job at work: Open, Define, Close and Quit off.
    auto* job = new HeldJob;
    w.startThread(job);
    EXPECT_EQ(states(), "000011111111");
    job->release = true;
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(states(), "111111111111");
}

TEST_F(ExpWindowTest, ToolsOpenOncePerKeyAndTextsGoWhereTheKeySays) {
    ExpWindow w(experimentOf("/data/t.expm", {generated("a", 5, [](int i) { return i; })}), 0);
    ASSERT_TRUE(settle(w));
    WinSendMsg(w.window(), WM_COMMAND, MPFROMSHORT(IDM_EXPERIMENT_STATISTICS), nullptr);
    WinSendMsg(w.window(), WM_COMMAND, MPFROMSHORT(IDM_EXPERIMENT_STATISTICS), nullptr);
    EXPECT_EQ(w.toolCount(), 1);
    auto* text = dynamic_cast<ExpText*>(w.findTool(ExpWindow::KeyStatistics)->tool());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->title().text()), "Summary: /DATA/T.EXPM");

    auto textOf = [](const char* line) {
        auto* t = new TableText();
        t->add(line);
        return t;
    };
    // Key 0: always a new information window.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w.window(), UM_SHOW_TEXT, textOf("x"), nullptr)), 1);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w.window(), UM_SHOW_TEXT, textOf("y"), nullptr)), 1);
    EXPECT_EQ(w.toolCount(), 3);
    // Key 3 twice: the second text replaces the first in the same window.
    WinSendMsg(w.window(), UM_SHOW_TEXT, textOf("first"), reinterpret_cast<MPARAM>(3));
    WinSendMsg(w.window(), UM_SHOW_TEXT, textOf("second"), reinterpret_cast<MPARAM>(3));
    EXPECT_EQ(w.toolCount(), 4);
    auto* results = dynamic_cast<ExpText*>(w.findTool(ExpWindow::KeyPlateResults)->tool());
    EXPECT_EQ(std::string(results->table()->textAt(0)), "second");
    EXPECT_EQ(std::string(results->title().text()), "Microplate Experiment Results: /DATA/T.EXPM");
    // A key whose tool is no text window: the text is discarded; a null text answers 0.
    w.addTool(nullptr, ExpWindow::KeyPlotOptions, nullptr);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w.window(), UM_SHOW_TEXT, textOf("z"),
                                    reinterpret_cast<MPARAM>(ExpWindow::KeyPlotOptions))),
              1);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w.window(), UM_SHOW_TEXT, nullptr, nullptr)), 0);
    EXPECT_EQ(w.toolCount(), 5);

    // A change: the statistics window rebuilds its report, the results window closes itself.
    const int linesBefore = text->table()->count();
    w.experiment()->insert(generated("b", 5, [](int i) { return i; }));
    w.noteChange(true, false);
    pumpWaiting();
    EXPECT_GT(text->table()->count(), linesBefore);
    EXPECT_EQ(w.findTool(ExpWindow::KeyPlateResults), nullptr);
    EXPECT_EQ(std::string(text->title().text()), "Summary: /DATA/T.EXPM *");
    // A text window closed from its frame: the record goes, the experiment window takes the focus.
    WinSendMsg(text->window(), WM_CLOSE, nullptr, nullptr);
    pumpWaiting();
    EXPECT_EQ(w.findTool(ExpWindow::KeyStatistics), nullptr);
}

// A text window opens a title bar's step right of and below its experiment window, as large as
// it: beside a window that fills the screen it passed the right and bottom edges by that step,
// its close button off the screen (1333 x 768 at +59+26 on 1366 x 768). Where it passes an edge it
// gives up that step of its size, and what still passes is moved back onto the screen.
TEST_F(ExpWindowTest, ATextWindowOpensWithinTheScreen) {
    kvwin::HeadlessDriver& driver = *kvwin::headlessDriver();
    const ScreenSizeKept kept(driver);
    const LONG step = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) +
                      WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    const struct {
        SIZEL screen;
        std::vector<LONG> owner;  // x, y, cx, cy
        std::vector<LONG> placed; // x, y, cx, cy
    } cases[] = {
        {{1366, 768}, {33, 0, 1333, 768}, {33 + step, 0, 1333 - step, 768 - step}},
        {{1024, 768}, {0, 0, 1024, 768}, {step, 0, 1024 - step, 768 - step}},
        {{1024, 768}, {100, 100, 500, 400}, {100 + step, 100 - step, 500, 400}},
        // Moved by the user past the right edge.
        {{1024, 768}, {1000, 300, 600, 400}, {1024 - (600 - step), 300 - step, 600 - step, 400}},
    };
    for (const auto& c : cases) {
        driver.setDesktopSize(c.screen);
        ExpWindow w(experimentOf("/data/t.expm", {generated("a", 5, [](int i) { return i; })}), 0);
        ASSERT_TRUE(settle(w));
        WinSetWindowPos(w.frame(), 0, c.owner[0], c.owner[1], c.owner[2], c.owner[3],
                        SWP_MOVE | SWP_SIZE);
        WinSendMsg(w.window(), WM_COMMAND, MPFROMSHORT(IDM_EXPERIMENT_STATISTICS), nullptr);
        auto* text = dynamic_cast<ExpText*>(w.findTool(ExpWindow::KeyStatistics)->tool());
        ASSERT_NE(text, nullptr);
        pumpWaiting();
        SWP swp{};
        WinQueryWindowPos(text->frame(), &swp);
        EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), c.placed)
            << c.screen.cx << " x " << c.screen.cy << ", window at " << c.owner[0] << ","
            << c.owner[1];
    }
}

// A text window has no menu bar: Shift+F10 and the Menu key are the keyboard's way to its Copy to
// File and Copy to Clipboard. The pop-up opens at the window's centre, and Escape closes it.
TEST_F(ExpWindowTest, ATextWindowsPopUpMenuOpensFromTheKeyboardAtItsCentre) {
    const windowsupport::AppWithPopup app(IDR_TEXT_POPUP);
    const HWND popup = app.menu();
    ASSERT_NE(popup, NULLHANDLE);
    ExpWindow w(experimentOf("/data/t.expm", {generated("a", 5, [](int i) { return i; })}), 0);
    ASSERT_TRUE(settle(w));
    WinSendMsg(w.window(), WM_COMMAND, MPFROMSHORT(IDM_EXPERIMENT_STATISTICS), nullptr);
    auto* text = dynamic_cast<ExpText*>(w.findTool(ExpWindow::KeyStatistics)->tool());
    ASSERT_NE(text, nullptr);
    WinSetActiveWindow(HWND_DESKTOP, text->frame());
    pumpWaiting();
    RECTL area{};
    WinQueryWindowRect(text->window(), &area);
    POINTL centre{(area.xLeft + area.xRight) / 2, (area.yBottom + area.yTop) / 2};
    WinMapWindowPoints(text->window(), HWND_DESKTOP, &centre, 1);
    kvwin::HeadlessDriver& input = *kvwin::headlessDriver();
    for (USHORT kc : {USHORT(KC_SHIFT), USHORT(0)}) {
        SCOPED_TRACE(kc ? "Shift+F10" : "Menu key");
        input.virtualKey(kc ? VK_F10 : VK_MENUKEY, kc);
        pumpWaiting();
        ASSERT_TRUE(WinIsWindowVisible(popup)) << "no pop-up menu";
        EXPECT_TRUE(beepLog().empty());
        SWP at{};
        WinQueryWindowPos(popup, &at);
        EXPECT_EQ(at.x, centre.x);
        EXPECT_EQ(at.y + at.cy, centre.y);
        input.virtualKey(VK_ESC);
        pumpWaiting();
        EXPECT_FALSE(WinIsWindowVisible(popup));
    }
}

TEST_F(ExpWindowTest, DataWindowsDrawOnAThreadAboveFiveHundredPointsAndCloseThroughTheWindow) {
    ExpWindow w(experimentOf("/data/d.expm", {}), 0);
    ASSERT_TRUE(settle(w));
    for (int points : {500, 501}) {
        // A view of derived datasets that the data window's graph takes over (DF_OWNED).
        auto* shown = new DataCollection();
        shown->setNotOwner(true);
        DataObject* d = generated("residuals", points, [](int i) { return i % 7; });
        d->flags |= DF_OWNED;
        shown->insert(d);
        shown->selection.setSize(2);
        shown->selection.set(0);
        WinSendMsg(w.window(), UM_OPEN_DATAWINDOW, shown, nullptr);
        ASSERT_EQ(w.dataWindows().size(), 1u);
        auto* window = dynamic_cast<DataWindow*>(w.dataWindows()[0]);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->dataGraph()->threaded(), points > 500) << points;
        EXPECT_EQ(window->notifyWindow(), w.window());
        ASSERT_TRUE(settle(*window));
        // Its close goes through the experiment window, which deletes it.
        EXPECT_FALSE(window->canClose(WM_CLOSE));
        pumpWaiting();
        EXPECT_TRUE(w.dataWindows().empty());
    }
}

TEST_F(ExpWindowTest, VrqPeakAreasShowInANewWindowEachTimeAndReplotOnlyRawData) {
    FakeMain main;
    ExpWindow w(experimentOf("/data/v.expm", {generated("a", 5, [](int i) { return i; })}),
                main.window());
    ASSERT_TRUE(settle(w));
    WinSendMsg(w.window(), WM_COMMAND, MPFROMSHORT(IDM_SPECIAL_SHOWVRQPEAKS), nullptr);
    WinSendMsg(w.window(), WM_COMMAND, MPFROMSHORT(IDM_SPECIAL_SHOWVRQPEAKS), nullptr);
    ASSERT_EQ(w.toolCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w.toolAt(i)->key(), ExpWindow::KeyInformation);
        auto* text = dynamic_cast<ExpText*>(w.toolAt(i)->tool());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text->title().text()), "Information: /DATA/V.EXPM");
    }
    // Datasets not read from raw Vrq files give no peak experiment: no window registers.
    main.log.clear();
    WinSendMsg(w.window(), WM_COMMAND, MPFROMSHORT(IDM_SPECIAL_REPLOTVRQPEAKS), nullptr);
    EXPECT_TRUE(main.events().empty());
}

TEST_F(ExpWindowTest, StatusHelpOfTheMenuItems) {
    ExpWindow w(experimentOf("/data/s.expm", {}), 0);
    ASSERT_TRUE(settle(w));
    const struct {
        int id;
        const char* text;
    } cases[] = {{IDM_FILE_SAVE, "Save this experiment."},
                 {IDM_FILE_OPEN, "Open an experiment file."},
                 {IDM_PLOT_REFRESH, "Repint the graph window."},
                 {IDM_EXPORT_DATA, "Export data to a file or window."},
                 {9999, "Ready"}};
    for (const auto& c : cases) {
        w.showStatusHelp(c.id, nullptr);
        EXPECT_EQ(status(w), c.text) << c.id;
    }
}

TEST_F(ExpWindowTest, NotImplementedBeepsAndSaysSo) {
    ExpWindow w(experimentOf("/data/n.expm", {}), 0);
    ASSERT_TRUE(settle(w));
    clearBeepLog();
    for (USHORT id : {IDM_EXPERIMENT_OMITDATA, IDM_EXPERIMENT_GRIDSEARCH,
                      IDM_EXPERIMENT_BATCHFITTING, IDM_KEY_SETTINGS}) {
        WinSendMsg(w.window(), WM_COMMAND, MPFROMSHORT(id), nullptr);
        EXPECT_EQ(status(w), "Not implemented.");
    }
    ASSERT_EQ(beepLog().size(), 4u);
    EXPECT_EQ(beepLog()[0].frequency, 2000u);
    EXPECT_EQ(beepLog()[0].duration, 50u);
}

TEST_F(ExpWindowTest, OpenAndImportMessagesTakeOnlyTheirClasses) {
    FakeMain main;
    ExpWindow w(experimentOf("/data/old.expm", {generated("a", 5, [](int i) { return i; })}),
                main.window());
    ASSERT_TRUE(settle(w));
    DataCollection notAnExperiment;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w.window(), UM_OPEN_EXPERIMENT, &notAnExperiment, nullptr)), 0);
    auto* replacement =
        experimentOf("/data/new.expm", {generated("x", 5, [](int i) { return i; }),
                                        generated("y", 5, [](int i) { return i; })});
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w.window(), UM_OPEN_EXPERIMENT, replacement, nullptr)), 1);
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(w.experiment(), replacement);
    EXPECT_EQ(replacement->window, &w);
    EXPECT_EQ(w.dataGraph()->datasets().count(), 2);
    EXPECT_EQ(std::string(w.currentPlot()->title->lineText(0).text()), "new.expm");

    Experiment wrong;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w.window(), UM_IMPORT_DATASETS, &wrong, nullptr)), 0);
    DataCollection imported;
    imported.setNotOwner(true);
    imported.insert(generated("z", 5, [](int i) { return i; }));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w.window(), UM_IMPORT_DATASETS, &imported, nullptr)), 1);
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(w.experiment()->count(), 3);
    EXPECT_TRUE(w.experiment()->modified);
    EXPECT_EQ(w.dataGraph()->datasets().count(), 3);
}

} // namespace
