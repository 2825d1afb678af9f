#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/eqncollection.h"
#include "core/equation.h"
#include "foundation/atomicfile.h"
#include "foundation/savenames.h"
#include "foundation/unfinishedsave.h"
#include "graphics/graphwindow.h"
#include "import/loadtypes.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "pmframe/systemobj.h"
#include "shell/exploadthread.h"
#include "shell/expwininirec.h"
#include "shell/tests/apptestsupport.h"

namespace {

using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

bool hasMenuItem(HWND menu, USHORT id, MENUITEM* out = nullptr) {
    MENUITEM item{};
    const bool found = WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), &item) != nullptr;
    if (out) *out = item;
    return found;
}

TEST_F(AppTest, FirstStartShowsTheMainWindowCentredWithItsMenusAndAnEmptyList) {
    bool ran = false;
    runApp([&](KalvWin& main) {
        ran = true;
        pumpWaiting();
        EXPECT_EQ(kvwin::headlessDriver()->title(main.frame()), "Kalvor");
        // The desktop divided by 1.2 (853 x 640 of 1024 x 768), centred.
        const SWP swp = framePos(main.frame());
        EXPECT_EQ(swp.x, 85);
        EXPECT_EQ(swp.y, 64);
        EXPECT_EQ(swp.cx, 853);
        EXPECT_EQ(swp.cy, 640);
        EXPECT_TRUE(WinIsWindowVisible(main.frame()));

        const HWND bar = WinWindowFromID(main.frame(), FID_MENU);
        ASSERT_NE(bar, 0u);
        for (USHORT id : {IDM_FILE, IDM_PLOT, IDM_WINDOW, IDM_FILE_OPEN, IDM_FILE_SHELL,
                          IDM_FILE_QUIT, IDM_PLOT_MULTIPLEEXPTS, IDM_WINDOW_TILE})
            EXPECT_TRUE(hasMenuItem(bar, id)) << id;
        MENUITEM recall{}, list{};
        ASSERT_TRUE(hasMenuItem(bar, IDM_FILE_RECALL, &recall));
        ASSERT_TRUE(hasMenuItem(bar, IDM_WINDOW_LIST, &list));
        EXPECT_NE(recall.hwndSubMenu, 0u);
        EXPECT_NE(list.hwndSubMenu, 0u);

        EXPECT_EQ(listCount(main), 0);
        Str path("");
        appLoadTypes()->dataPath(path);
        EXPECT_STREQ(main.statusText().text(), (Str("Datapath: ") + path).text());
        EXPECT_NE(main.statusBarIfAny(), nullptr);
        EXPECT_NE(main.clockIfAny(), nullptr);

        // Graph windows can open the colour tool.
        EXPECT_TRUE(static_cast<bool>(GraphWindow::hooks().openColorTool));

        // The shared pop-up menus and the drag pointer are there for the windows that show them.
        for (int id :
             {IDR_GRAPH_POPUP, IDR_DRAG_POINTER, IDR_PLATE_POPUP, IDR_TEXT_POPUP, IDR_KEY_POPUP})
            EXPECT_NE(OS2App::app()->resource(id), 0u) << id;

        const std::string png = std::string(KALVOR_TEST_OUTPUT_DIR) + "/kalvor_main_window.png";
        EXPECT_TRUE(kvwin::headlessDriver()->savePng(HWND_DESKTOP, png));
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    EXPECT_TRUE(ran);
    registerAppClasses();
    // The colour tables were made from the main window and stored, with the settings record.
    SystemObj store(settingsFile().c_str());
    EXPECT_EQ(store.origin(), SystemObj::Origin::Loaded);
    EXPECT_NE(store.get(KalvInis::SettingsKey), nullptr);
    auto colors = store.get(KalvApp::UserColorsKey);
    ASSERT_NE(colors, nullptr);
    EXPECT_GT(static_cast<ColorTable*>(colors.get())->used, 0);
    EXPECT_NE(store.get(KalvApp::SecondColorsKey), nullptr);
}

TEST_F(AppTest, AMovedWindowComesBackWhereItWasAndTheDataDirectoryToo) {
    const std::string data = dir.path().string() + "/";
    runApp([&](KalvWin& main) {
        WinSetWindowPos(main.frame(), 0, 100, 50, 600, 400, SWP_MOVE | SWP_SIZE);
        appLoadTypes()->setDataPath(data.c_str());
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    runApp([&](KalvWin& main) {
        const SWP swp = framePos(main.frame());
        EXPECT_EQ(swp.x, 100);
        EXPECT_EQ(swp.y, 50);
        EXPECT_EQ(swp.cx, 600);
        EXPECT_EQ(swp.cy, 400);
        EXPECT_TRUE(KalvApp::instance()->settingsLoaded());
        EXPECT_STREQ(dataDirectory().text(), data.c_str());
        EXPECT_STREQ(static_cast<Str*>(appRequestObject(APPREQ_DATA_DIR, 0, nullptr))->text(),
                     data.c_str());
        EXPECT_EQ(appRequest(APPREQ_DATA_DIR, 0, nullptr), 0);
        EXPECT_EQ(appRequestObject(4711, 0, nullptr), nullptr);
        // The data directory shows in the status line.
        EXPECT_STREQ(main.statusText().text(), ("Datapath: " + data).c_str());
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
}

// The main window saved on a large screen (1600 x 1200, near its top) comes back on a smaller
// one moved, and made smaller where it must be, to lie on it.
TEST_F(AppTest, AMainWindowSavedOnALargerScreenComesBackOnTheScreen) {
    kvwin::headlessDriver()->setDesktopSize(SIZEL{1600, 1200});
    runApp([&](KalvWin& main) {
        WinSetWindowPos(main.frame(), 0, 133, 100, 1333, 1000, SWP_MOVE | SWP_SIZE);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    kvwin::headlessDriver()->setDesktopSize(SIZEL{1366, 768});
    runApp([&](KalvWin& main) {
        const SWP swp = framePos(main.frame());
        EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
                  (std::vector<LONG>{33, 0, 1333, 768}));
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
}

// A main-window rectangle from a damaged settings file, its ends further apart than a 32-bit
// difference holds or in the wrong order: the window comes onto the screen with a positive size,
// filling it, or where the first start puts it when the rectangle has no width or height.
TEST_F(AppTest, AMainWindowSavedWithEndsFarApartComesBackOnTheScreen) {
    constexpr int32_t Far = 2000000000;
    const struct {
        WindowRect saved;
        std::vector<LONG> placed; // x, y, cx, cy
    } cases[] = {
        {{-Far, -Far, Far, Far}, {0, 0, 1024, 768}},
        {{-Far, 100, Far, 500}, {0, 100, 1024, 400}},
        {{Far, Far, -Far, -Far}, {85, 64, 853, 640}},
        {{Far, 100, -Far, 500}, {85, 64, 853, 640}},
    };
    runApp([](KalvWin& main) { WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr); });
    for (const auto& c : cases) {
        {
            registerAppClasses();
            SystemObj store(settingsFile().c_str());
            auto record = store.get(KalvInis::SettingsKey);
            ASSERT_NE(record, nullptr);
            static_cast<KalvInis*>(record.get())->mainRect = c.saved;
            ASSERT_TRUE(store.put(KalvInis::SettingsKey, *record));
        }
        runApp([&](KalvWin& main) {
            const SWP swp = framePos(main.frame());
            EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), c.placed)
                << c.saved.xLeft << " " << c.saved.yBottom << " " << c.saved.xRight << " "
                << c.saved.yTop;
            WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
        });
    }
}

TEST_F(AppTest, AnUnchangedRunLeavesTheSettingsFileAndTheColourToolsColoursAlone) {
    runApp([](KalvWin& main) { WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr); });
    // The colour tool saves its colours meanwhile (another writer of the same key).
    ColorTable saved;
    saved.append(makeRgb(1, 2, 3));
    registerAppClasses();
    {
        SystemObj store(settingsFile().c_str());
        ASSERT_TRUE(store.put(KalvApp::UserColorsKey, saved));
    }
    const auto before = std::filesystem::last_write_time(settingsFile());
    runApp([](KalvWin& main) { WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr); });
    EXPECT_EQ(std::filesystem::last_write_time(settingsFile()), before);
    registerAppClasses();
    SystemObj store(settingsFile().c_str());
    auto colors = store.get(KalvApp::UserColorsKey);
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(static_cast<ColorTable*>(colors.get())->used, 1);
}

TEST_F(AppTest, NoThreadsRunsTheLoadAtOnceAndTheExperimentsArriveAfterTheCommand) {
    ASSERT_NE(makeExperiment(dir.file("a.expm"), true), nullptr);
    std::vector<std::string> got;
    KalvWin::setWindowMaker([&](Experiment* e, HWND) {
        got.emplace_back(e->name.text());
        delete e;
    });
    runApp(
        [&](KalvWin& main) {
            EXPECT_FALSE(threadsAllowed());
            ExpLoadThread* job =
                openExperimentFile(main.window(), dir.file("a.expm").c_str(), false);
            EXPECT_STREQ(main.statusText().text(), "Loading experiment...");
            main.startThread(job);
            // Done and deleted inside the call; the experiments wait in the queue.
            EXPECT_EQ(main.threads().count(), 0);
            EXPECT_TRUE(got.empty());
            pumpWaiting();
            EXPECT_EQ(got, std::vector<std::string>{dir.file("a.expm")});
            EXPECT_EQ(main.statusText().text()[0], 'D');
            WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
        },
        {"-NqT"});
}

TEST_F(AppTest, BackgroundLoadingHandsTheReadableExperimentsOverInOneMessage) {
    const std::string first = dir.file("first.expm");
    const std::string damaged = dir.file("damaged.expm");
    const std::string third = dir.file("third.expm");
    for (const auto& f : {first, damaged, third}) ASSERT_NE(makeExperiment(f, true), nullptr);
    const std::string bytes = readWholeFile(damaged);
    writeWholeFile(damaged, bytes.substr(0, bytes.size() - 7));

    std::vector<std::string> got;
    int deliveries = 0;
    KalvWin::setWindowMaker([&](Experiment* e, HWND) {
        got.emplace_back(e->name.text());
        delete e;
    });
    runApp([&](KalvWin& main) {
        ScriptedCoreUi ui;
        ScopedCoreUi scoped(ui);
        auto* names = new Stringcol(3, 0);
        for (const auto& f : {first, damaged, third}) names->add(f.c_str());
        ExpLoadThread* job = ExpLoadThread::make(main.window(), names, false);
        EXPECT_STREQ(main.statusText().text(), "Loading experiments...");
        main.startThread(job);
        EXPECT_EQ(main.threads().count(), 1);
        EXPECT_TRUE(pumpUntil([&] { return got.size() == 2 && main.threads().count() == 0; }));
        deliveries = got.size() == 2 ? 1 : 0;
        EXPECT_EQ(got, (std::vector<std::string>{first, third}));
        EXPECT_EQ(ui.logged("showError: Unable to read file " + damaged).size(), 1u);
        EXPECT_EQ(std::string(main.statusText().text()).rfind("Datapath: ", 0), 0u);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    EXPECT_EQ(deliveries, 1);
}

// An experiment that a save cut short left marked, by an older program (no length in its
// marker), whose copy's name holds a sparse file as large as such a copy may be: its load digests
// that file. Quit
// meanwhile ends the load at once: the window may close, nothing of the load is opened or
// reported, and the file is left as it was.
TEST_F(AppTest, QuitDuringABackgroundLoadEndsItAtOnce) {
    const std::string file = dir.file("marked.expm");
    const std::string copy = unfinishedNameFor(temporaryNameFor(file, 0, false));
    {
        std::ofstream(copy, std::ios::binary).close();
        std::filesystem::resize_file(copy, LargestCopyOfAMarkerWithoutLength);
        std::string marker(UnfinishedMagic, sizeof UnfinishedMagic - 1);
        const std::uint32_t length = static_cast<std::uint32_t>(copy.size()) | MarkerDigestFollows;
        for (int i = 0; i < 4; ++i) marker.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
        marker += copy + std::string(32, 'd') + std::string(3000, 'o');
        writeWholeFile(file, marker);
    }
    const std::string marked = readWholeFile(file);
    int delivered = 0;
    KalvWin::setWindowMaker([&](Experiment* e, HWND) {
        ++delivered;
        delete e;
    });
    runApp([&](KalvWin& main) {
        ScriptedCoreUi ui;
        ScopedCoreUi scoped(ui);
        main.startThread(openExperimentFile(main.window(), file.c_str(), false));
        // Well into the digest (the thread waits 300 ms before it starts).
        pumpUntil([] { return false; }, std::chrono::milliseconds(1000));
        ASSERT_EQ(main.threads().count(), 1);
        EXPECT_TRUE(main.canClose(static_cast<int>(WM_CLOSE)));
        EXPECT_EQ(main.threads().count(), 0);
        pumpWaiting();
        EXPECT_TRUE(ui.log.empty());
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(readWholeFile(file) == marked);
}

// Quit while the windows of the last run are being reopened, and while a file chosen with File >
// Open loads: nothing of the loads opens, and the settings keep their files, the reopened ones
// with their rectangles and the chosen one with none, after any open window, so that the next
// start opens them all (the chosen one where its file says).
TEST_F(AppTest, FilesStillLoadingAtQuitAreReopenedAtTheNextStart) {
    const std::string a = dir.file("a.expm");
    const std::string b = dir.file("b.expm");
    const std::string c = dir.file("c.expm");
    for (const auto& f : {a, b, c}) ASSERT_NE(makeExperiment(f, true), nullptr);
    runApp([&](KalvWin& main) {
        auto* loaded = new Collection(2, 0);
        for (const auto& f : {a, b}) loaded->insert(Experiment::open(f.c_str(), false));
        WinSendMsg(main.window(), UM_OPEN_EXPERIMENTS, loaded, nullptr);
        ASSERT_EQ(main.windows().count(), 2);
        WinSetWindowPos(main.windows().at(0)->frame(), 0, 100, 110, 400, 300, SWP_MOVE | SWP_SIZE);
        WinSetWindowPos(main.windows().at(1)->frame(), 0, 300, 200, 420, 320, SWP_MOVE | SWP_SIZE);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    int made = 0;
    KalvWin::setWindowMaker([&](Experiment* e, HWND mainClient) {
        ++made;
        plainWindows(e, mainClient);
    });
    kvwin::clearMessageBoxes();
    runApp([&](KalvWin& main) {
        EXPECT_STREQ(main.statusText().text(), "Loading data...");
        main.startThread(openExperimentFile(main.window(), c.c_str(), false));
        EXPECT_EQ(main.threads().count(), 2);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(kvwin::messageBoxesShown().empty());
    {
        registerAppClasses();
        SystemObj store(settingsFile().c_str());
        auto record = store.get(KalvInis::SettingsKey);
        ASSERT_NE(record, nullptr);
        std::vector<std::string> files;
        std::vector<WindowRect> rects;
        for (const ExpWinIniRec* r : static_cast<KalvInis*>(record.get())->windowRecords()) {
            files.emplace_back(r->fileName.text());
            rects.push_back(r->rect);
        }
        ASSERT_EQ(files, (std::vector<std::string>{a, b, c}));
        EXPECT_EQ(rects, (std::vector<WindowRect>{
                             {100, 110, 500, 410}, {300, 200, 720, 520}, WindowRect{}}));
    }
    runApp([&](KalvWin& main) {
        ASSERT_TRUE(
            pumpUntil([&] { return main.windows().count() == 3 && main.threads().count() == 0; }));
        const std::vector<std::pair<std::string, WindowRect>> expected{
            {a, {100, 110, 500, 410}},
            {b, {300, 200, 720, 520}},
            {c, {1, 2, 301, 202}}}; // c's own rectangle, saved in its file
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(main.windows().at(i)->experimentName().text(), expected[i].first.c_str());
            const SWP swp = framePos(main.windows().at(i)->frame());
            EXPECT_EQ((WindowRect{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy}),
                      expected[i].second)
                << i;
        }
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    EXPECT_EQ(made, 3);
}

// A menu opened and closed while experiments load takes its help away, not the load's text: the
// text the load put up stands until the load ends (the thread waits 300 ms before it reads).
TEST_F(AppTest, TheLoadsStatusTextStandsThroughAMenuUntilTheLoadEnds) {
    const std::string a = dir.file("a.expm");
    ASSERT_NE(makeExperiment(a, true), nullptr);
    const auto menuOpenedAndClosed = [](KalvWin& main) {
        WinSendMsg(main.frame(), WM_MENUSELECT, MPFROM2SHORT(IDM_FILE_OPEN, 0), nullptr);
        WinSendMsg(main.frame(), WM_MENUEND, MPFROMSHORT(IDM_FILE), nullptr);
    };
    const auto loadEnds = [&](KalvWin& main) {
        ASSERT_TRUE(
            pumpUntil([&] { return main.windows().count() == 1 && main.threads().count() == 0; }));
        EXPECT_EQ(std::string(main.statusText().text()).rfind("Datapath: ", 0), 0u);
        menuOpenedAndClosed(main);
        EXPECT_EQ(std::string(main.statusText().text()).rfind("Datapath: ", 0), 0u);
    };
    runApp([&](KalvWin& main) {
        main.startThread(openExperimentFile(main.window(), a.c_str(), false));
        ASSERT_EQ(main.threads().count(), 1);
        menuOpenedAndClosed(main);
        EXPECT_STREQ(main.statusText().text(), "Loading experiment...");
        loadEnds(main);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    // The windows of the last run reopening at a start.
    runApp([&](KalvWin& main) {
        ASSERT_EQ(main.threads().count(), 1);
        menuOpenedAndClosed(main);
        EXPECT_STREQ(main.statusText().text(), "Loading data...");
        loadEnds(main);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
}

// A load that has ended but whose experiments have not reached the main window when Quit comes
// (its message still queued): they open no window, and the file is remembered for the next start.
TEST_F(AppTest, ALoadEndedButNotYetReportedAtQuitOpensNothingAndIsRemembered) {
    const std::string c = dir.file("c.expm");
    ASSERT_NE(makeExperiment(c, true), nullptr);
    int made = 0;
    KalvWin::setWindowMaker([&](Experiment* e, HWND mainClient) {
        ++made;
        plainWindows(e, mainClient);
    });
    runApp([&](KalvWin& main) {
        main.startThread(openExperimentFile(main.window(), c.c_str(), false));
        ASSERT_EQ(main.threads().count(), 1);
        // Ended, its messages queued (nothing is dispatched meanwhile): the quit comes first.
        Thread* job = main.threads().at(0);
        while (!job->doneFlag()) DosSleep(1);
        EXPECT_TRUE(main.canClose(static_cast<int>(WM_CLOSE)));
        EXPECT_EQ(main.threads().count(), 0);
        // The experiments it posted are freed, not left in the queue the window leaves behind.
        QMSG queued{};
        EXPECT_FALSE(WinPeekMsg(WinQueryAnchorBlock(HWND_DESKTOP), &queued, main.window(),
                                UM_OPEN_EXPERIMENTS, UM_OPEN_EXPERIMENTS, PM_NOREMOVE));
    });
    EXPECT_EQ(made, 0);
    registerAppClasses();
    SystemObj store(settingsFile().c_str());
    auto record = store.get(KalvInis::SettingsKey);
    ASSERT_NE(record, nullptr);
    const auto records = static_cast<KalvInis*>(record.get())->windowRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0]->fileName.text(), c.c_str());
}

TEST_F(AppTest, WindowsOpenAtQuitAreReopenedAtTheNextStart) {
    const std::string a = dir.file("a.expm");
    const std::string b = dir.file("b.expm");
    ASSERT_NE(makeExperiment(a, true), nullptr);
    ASSERT_NE(makeExperiment(b, true), nullptr);
    runApp([&](KalvWin& main) {
        auto* loaded = new Collection(3, 0);
        for (const auto& f : {a, b}) loaded->insert(Experiment::open(f.c_str(), false));
        // Never saved: it has no file to reopen and is not remembered.
        auto never = makeExperiment(dir.file("never.expm"), false);
        never->modified = 0; // as after No to its save question
        loaded->insert(never.release());
        WinSendMsg(main.window(), UM_OPEN_EXPERIMENTS, loaded, nullptr);
        ASSERT_EQ(main.windows().count(), 3);
        EXPECT_EQ(listCount(main), 3);
        WinSetWindowPos(main.windows().at(1)->frame(), 0, 300, 200, 400, 300, SWP_MOVE | SWP_SIZE);
        // The list shows each window's file; the first selected.
        WinSendMsg(main.window(), LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
        WinSetWindowPos(main.frame(), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
        pumpWaiting();
        EXPECT_TRUE(kvwin::headlessDriver()->savePng(
            HWND_DESKTOP, std::string(KALVOR_TEST_OUTPUT_DIR) + "/kalvor_main_two_windows.png"));
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    std::string during;
    kvwin::clearMessageBoxes();
    runApp([&](KalvWin& main) {
        during = main.statusText().text();
        EXPECT_TRUE(
            pumpUntil([&] { return main.windows().count() == 2 && main.threads().count() == 0; }));
        ASSERT_EQ(main.windows().count(), 2);
        EXPECT_TRUE(kvwin::messageBoxesShown().empty()) << kvwin::messageBoxesShown()[0].text;
        EXPECT_STREQ(main.windows().at(0)->experimentName().text(), a.c_str());
        EXPECT_STREQ(main.windows().at(1)->experimentName().text(), b.c_str());
        const SWP swp = framePos(main.windows().at(1)->frame());
        EXPECT_EQ(swp.x, 300);
        EXPECT_EQ(swp.cy, 300);
        EXPECT_FALSE(main.windows().experimentAt(0)->readOnly);
        // Closed one by one: none is remembered.
        while (!main.windows().empty())
            WinSendMsg(main.window(), UM_WINDOW_CLOSED, main.windows().at(0), nullptr);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    EXPECT_EQ(during, "Loading data...");
    runApp([&](KalvWin& main) {
        EXPECT_EQ(main.threads().count(), 0);
        EXPECT_STRNE(main.statusText().text(), "Loading data...");
        // Both closed files went to the Recall list, the last closed first.
        ASSERT_EQ(main.history().count(), 2);
        EXPECT_STREQ(main.history().entryAt(0)->fileName.text(), b.c_str());
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    EXPECT_EQ(readWholeFile(historyFile()), b + "\n" + a + "\n");
}

// The start's message about a file beside the program refused as too large to be one of its
// kind: the one box shown, an error box over the main window, and its text.
struct StartBox {
    std::size_t shown = 0;
    std::string title, text;
    bool overMain = false;
};

StartBox startBoxOf(HWND mainClient) {
    const auto shown = kvwin::messageBoxesShown();
    kvwin::clearMessageBoxes();
    StartBox box{shown.size(), "", "", false};
    if (shown.empty()) return box;
    box.title = shown[0].title;
    box.text = shown[0].text;
    box.overMain = shown[0].owner == mainClient;
    return box;
}

// Whether the file holds head and then zeros, size bytes in all: a file padded out with a hole,
// read piece by piece.
bool holdsHeadThenZeros(const std::string& path, const std::string& head, std::uintmax_t size) {
    std::error_code error;
    if (std::filesystem::file_size(path, error) != size || error) return false;
    std::ifstream in(path, std::ios::binary);
    std::string piece(head.size(), '\0');
    if (!in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || piece != head)
        return false;
    std::vector<char> rest(std::size_t{1} << 20);
    std::uintmax_t read = head.size();
    while (in.read(rest.data(), static_cast<std::streamsize>(rest.size())) || in.gcount() > 0) {
        const auto n = static_cast<std::size_t>(in.gcount());
        if (std::any_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n),
                        [](char c) { return c != 0; }))
            return false;
        read += n;
    }
    return read == size;
}

// A model library too large to be one (a wrong file copied there, a damaged one): the start says
// once which file it is and that the built-in model is the default instead, and the file is
// never written.
TEST_F(AppTest, AModelLibraryTooLargeIsToldOnceAtStartAndLeftAsItIs) {
    // A library's first block, then zeros past the size of any library (no room on the disk).
    const std::string head = "name:    Mine\nequation:    a*x\nini:    a = 1\nEND\n";
    const std::uintmax_t size = (std::uintmax_t{64} << 20) + 1;
    writeWholeFile(libraryFile(), head);
    std::filesystem::resize_file(libraryFile(), size);
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    HWND client = 0;
    std::string model;
    runApp(
        [&](KalvWin& main) {
            client = main.window();
            model = EqnCollection::defaultModel().name.text();
        },
        {}, ScriptedApp::Ending::AfterReports);
    const StartBox box = startBoxOf(client);
    ASSERT_EQ(box.shown, 1u) << "nothing was said about " << libraryFile();
    EXPECT_EQ(box.title, "Kalvor Error");
    EXPECT_TRUE(box.overMain);
    EXPECT_EQ(box.text, "The file " + libraryFile() +
                            " is too large to be a model library.  The program starts with the "
                            "built-in model \"Linear Regression\" as its default model and leaves "
                            "the file as it is.");
    EXPECT_EQ(model, "Linear Regression");
    EXPECT_TRUE(holdsHeadThenZeros(libraryFile(), head, size));
}

// A Recall history too large to be one, at a start that reopens the windows open at the last
// quit (their loading takes the status line): the start says once which file it is and that the
// session's recent experiments are not kept, after the windows came up (they would cover the
// box); the list is not written over the file at the end.
TEST_F(AppTest, AHistoryTooLargeIsToldOnceAtAStartThatReopensWindowsAndNotWrittenOver) {
    const std::string a = dir.file("a.expm");
    const std::string b = dir.file("b.expm");
    ASSERT_NE(makeExperiment(a, true), nullptr);
    ASSERT_NE(makeExperiment(b, true), nullptr);
    runApp([&](KalvWin& main) {
        auto* loaded = new Collection(2, 0);
        for (const auto& f : {a, b}) loaded->insert(Experiment::open(f.c_str(), false));
        WinSendMsg(main.window(), UM_OPEN_EXPERIMENTS, loaded, nullptr);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    writeWholeFile(historyFile(), a + "\n");
    std::filesystem::resize_file(historyFile(), (std::uintmax_t{1} << 20) + 1);
    const std::string before = readWholeFile(historyFile());
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    // How many boxes had been shown when each window came up.
    std::vector<std::size_t> boxesBefore;
    KalvWin::setWindowMaker([&](Experiment* e, HWND mainClient) {
        boxesBefore.push_back(kvwin::messageBoxesShown().size());
        new PlainExpWindow(e, mainClient);
    });
    HWND client = 0;
    runApp([&](KalvWin& main) { client = main.window(); }, {}, ScriptedApp::Ending::AfterReports);
    const StartBox box = startBoxOf(client);
    ASSERT_EQ(box.shown, 1u) << "nothing was said about " << historyFile();
    EXPECT_EQ(box.title, "Kalvor Error");
    EXPECT_TRUE(box.overMain);
    EXPECT_EQ(box.text, "The file " + historyFile() +
                            " is too large to be a list of recent experiments.  The program "
                            "starts with an empty Recall list and leaves the file as it is: the "
                            "recent experiments of this session are not kept.");
    EXPECT_EQ(boxesBefore, (std::vector<std::size_t>{0, 0})) << "the box came before the windows";
    EXPECT_EQ(readWholeFile(historyFile()), before);
}

TEST_F(AppTest, SaveSetAndLoadSetBringTheWindowsBackWhereTheyWere) {
    const std::string a = dir.file("a.expm");
    const std::string b = dir.file("b.expm");
    ASSERT_NE(makeExperiment(a, true), nullptr);
    ASSERT_NE(makeExperiment(b, true), nullptr);
    const std::string typed = dir.file("layout"); // typed without the extension
    const std::string set = typed + ".kvset";
    std::vector<std::string> log;
    KalvWin::setWindowMaker(
        [&](Experiment* e, HWND client) { new TestExpWindow(e, client, &log); });
    runApp([&](KalvWin& main) {
        appLoadTypes()->setDataPath((dir.path().string() + "/").c_str());
        kvwin::clearFileDialogsShown();
        // No window: no dialog.
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_SAVESET), nullptr);
        EXPECT_TRUE(kvwin::fileDialogsShown().empty());

        auto* loaded = new Collection(2, 0);
        for (const auto& f : {a, b}) loaded->insert(Experiment::open(f.c_str(), false));
        WinSendMsg(main.window(), UM_OPEN_EXPERIMENTS, loaded, nullptr);
        ASSERT_EQ(main.windows().count(), 2);
        // The user moves the second window; the set keeps it where it is now.
        WinSetWindowPos(main.windows().at(1)->frame(), 0, 300, 200, 400, 300, SWP_MOVE | SWP_SIZE);
        kvwin::scriptFileDialog(true, typed);
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_SAVESET), nullptr);
        ASSERT_EQ(kvwin::fileDialogsShown().size(), 1u);
        EXPECT_EQ(kvwin::fileDialogsShown()[0].title, "Save Window Set");
        EXPECT_EQ(kvwin::fileDialogsShown()[0].pattern, "*.kvset");
        EXPECT_STREQ(main.statusText().text(), "Window set saved.");
        EXPECT_TRUE(std::filesystem::exists(set));
        EXPECT_FALSE(std::filesystem::exists(typed));

        kvwin::scriptFileDialog(false, "");
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_LOADSET), nullptr);
        EXPECT_EQ(main.threads().count(), 0);

        // Loaded while its files are open: no second window on a file; the open ones come up.
        log.clear();
        kvwin::scriptFileDialog(true, set);
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_LOADSET), nullptr);
        EXPECT_EQ(kvwin::fileDialogsShown().back().title, "Load Window Set");
        EXPECT_TRUE(pumpUntil([&] { return log.size() == 2 && main.threads().count() == 0; }));
        EXPECT_EQ(log, (std::vector<std::string>{"a activate", "b activate"}));
        EXPECT_EQ(main.windows().count(), 2);
        // So does a second Open of an open file.
        log.clear();
        main.startThread(openExperimentFile(main.window(), a.c_str(), false));
        EXPECT_TRUE(pumpUntil([&] { return !log.empty() && main.threads().count() == 0; }));
        EXPECT_EQ(log, std::vector<std::string>{"a activate"});
        EXPECT_EQ(main.windows().count(), 2);

        // Closed, moved nowhere, loaded again: each window where it was at Save Set.
        EXPECT_EQ(main.closeAll(), 2);
        kvwin::scriptFileDialog(true, set);
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_LOADSET), nullptr);
        EXPECT_TRUE(pumpUntil([&] { return main.windows().count() == 2; }));
        ASSERT_EQ(main.windows().count(), 2);
        EXPECT_STREQ(main.windows().at(1)->experimentName().text(), b.c_str());
        const SWP swp = framePos(main.windows().at(1)->frame());
        EXPECT_EQ(swp.x, 300);
        EXPECT_EQ(swp.y, 200);
        EXPECT_EQ(swp.cx, 400);
        EXPECT_EQ(swp.cy, 300);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
}

TEST_F(AppTest, QuitAsksEveryWindowAndOneRefusalKeepsTheProgramRunning) {
    std::vector<std::string> log;
    std::vector<TestExpWindow*> made;
    KalvWin::setWindowMaker(
        [&](Experiment* e, HWND client) { made.push_back(new TestExpWindow(e, client, &log)); });
    runApp([&](KalvWin& main) {
        for (const char* name : {"one.expm", "two.expm", "three.expm"}) {
            auto* e = new Experiment();
            e->name = dir.file(name).c_str();
            // The third was never saved: it has no file.
            if (std::string(name) != "three.expm") writeWholeFile(dir.file(name), "saved");
            WinSendMsg(main.window(), UM_OPEN_EXPERIMENT, e, nullptr);
        }
        ASSERT_EQ(main.windows().count(), 3);
        made[1]->agrees = false;
        log.clear();
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_QUIT), nullptr);
        pumpWaiting();
        EXPECT_EQ(log, (std::vector<std::string>{"one agree", "two refuse"}));
        EXPECT_FALSE(main.closing());
        EXPECT_EQ(main.windows().count(), 3);

        // The frame's close button asks the same.
        log.clear();
        WinSendMsg(main.frame(), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
        pumpWaiting();
        EXPECT_EQ(log, (std::vector<std::string>{"one agree", "two refuse"}));

        made[1]->agrees = true;
        log.clear();
        EXPECT_TRUE(main.canClose(static_cast<int>(WM_CLOSE)));
        EXPECT_EQ(log, (std::vector<std::string>{"one agree", "two agree", "three agree"}));
        EXPECT_TRUE(main.closing());
        // Only experiments that exist as files are remembered for the next start.
        const auto records = KalvApp::instance()->settingsRecord().windowRecords();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_STREQ(records[1]->fileName.text(), dir.file("two.expm").c_str());
    });
}

// While a quit asks whether to save a changed experiment, the window of an experiment that
// finished loading meanwhile is used to quit again, or the main window to close every window or
// the one asked: no second quit or close starts, so nothing is asked twice (a second, identical
// question had opened while the first still waited); the window asked comes to the front, its
// question with it, with the alarm, also for a File > Close with nothing selected (which had
// said "No experiments closed." and left the question where it was).
TEST_F(AppTest, ASecondQuitWhileOneAsksAsksNothingMore) {
    // The second request, made from the loop of the first question: another File > Quit, the
    // main window's Close All, and its File > Close of the window being asked.
    const std::vector<std::pair<const char*, std::function<void(HWND)>>> seconds = {
        {"quit", [](HWND main) { WinPostMsg(main, WM_CLOSE, nullptr, nullptr); }},
        {"close all",
         [](HWND main) { WinPostMsg(main, WM_COMMAND, MPFROMSHORT(IDM_FILE_CLOSEALL), nullptr); }},
        {"close",
         [](HWND main) {
             WinSendMsg(main, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
             WinPostMsg(main, WM_COMMAND, MPFROMSHORT(IDM_FILE_CLOSE), nullptr);
         }},
        {"close with nothing selected",
         [](HWND main) { WinPostMsg(main, WM_COMMAND, MPFROMSHORT(IDM_FILE_CLOSE), nullptr); }},
    };
    for (const auto& [what, second] : seconds) {
        SCOPED_TRACE(what);
        std::vector<std::string> log;
        std::vector<TestExpWindow*> made;
        bool asked = false; // outlives the script: the last Quit asks once more after it
        KalvWin::setWindowMaker([&](Experiment* e, HWND client) {
            made.push_back(new TestExpWindow(e, client, &log));
        });
        runApp([&](KalvWin& main) {
            for (const char* name : {"changed.expm", "loaded.expm"}) {
                auto* e = new Experiment();
                e->name = dir.file(name).c_str();
                WinSendMsg(main.window(), UM_OPEN_EXPERIMENT, e, nullptr);
            }
            ASSERT_EQ(made.size(), 2u);
            made[0]->agrees = false;
            made[0]->whileAsked = [&] {
                if (std::exchange(asked, true)) return; // the second request asks nothing
                WinSetActiveWindow(HWND_DESKTOP, made[1]->frame());
                kvwin::headlessDriver()->clearBeeps();
                second(main.window());
                pumpWaiting();
                EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), made[0]->frame());
                EXPECT_EQ(kvwin::headlessDriver()->beeps().size(), 1u);
            };
            WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_QUIT), nullptr);
            pumpWaiting();
            EXPECT_EQ(log, (std::vector<std::string>{"changed refuse"}));
            EXPECT_FALSE(main.closing());
            EXPECT_EQ(main.windows().count(), 2);
            made[0]->agrees = true;
            WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
        });
    }
}

// A quit that a window refuses (its experiment changed, Cancel to "Save now?") while a file
// chosen with File > Open loads leaves the load going: its window opens, as without the quit.
TEST_F(AppTest, AQuitRefusedWhileAFileLoadsLeavesTheLoadToOpenItsWindow) {
    const std::string big = dir.file("big.expm");
    ASSERT_NE(makeExperiment(big, true), nullptr);
    std::vector<std::string> log;
    std::vector<TestExpWindow*> made;
    KalvWin::setWindowMaker(
        [&](Experiment* e, HWND client) { made.push_back(new TestExpWindow(e, client, &log)); });
    runApp([&](KalvWin& main) {
        auto* changed = new Experiment();
        changed->name = dir.file("changed.expm").c_str();
        WinSendMsg(main.window(), UM_OPEN_EXPERIMENT, changed, nullptr);
        ASSERT_EQ(made.size(), 1u);
        made[0]->agrees = false;
        main.startThread(openExperimentFile(main.window(), big.c_str(), false));
        EXPECT_FALSE(main.canClose(static_cast<int>(WM_CLOSE)));
        EXPECT_EQ(log, (std::vector<std::string>{"changed refuse"}));
        EXPECT_FALSE(main.closing());
        EXPECT_EQ(main.threads().count(), 1);
        ASSERT_TRUE(
            pumpUntil([&] { return main.windows().count() == 2 && main.threads().count() == 0; }));
        EXPECT_STREQ(main.windows().at(1)->experimentName().text(), big.c_str());
        EXPECT_EQ(std::string(main.statusText().text()).rfind("Datapath: ", 0), 0u);
        made[0]->agrees = true;
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
}

TEST_F(AppTest, CloseAllStopsAtTheFirstRefusalAndSaveAllCounts) {
    std::vector<std::string> log;
    std::vector<TestExpWindow*> made;
    KalvWin::setWindowMaker(
        [&](Experiment* e, HWND client) { made.push_back(new TestExpWindow(e, client, &log)); });
    runApp([&](KalvWin& main) {
        for (const char* name : {"one", "two", "three"}) {
            const std::string path = dir.file(std::string(name) + ".expm");
            ASSERT_NE(makeExperiment(path, true), nullptr);
            WinSendMsg(main.window(), UM_OPEN_EXPERIMENT, Experiment::open(path.c_str(), false),
                       nullptr);
        }
        made[0]->saves = false;
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_SAVEALL), nullptr);
        EXPECT_STREQ(main.statusText().text(), "2 experiments saved.");

        made[1]->agrees = false;
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_CLOSEALL), nullptr);
        EXPECT_STREQ(main.statusText().text(), "One experiment closed.");
        EXPECT_EQ(main.windows().count(), 2);
        EXPECT_EQ(listCount(main), 2);
        ASSERT_EQ(main.history().count(), 1);
        EXPECT_STREQ(main.history().entryAt(0)->fileName.text(), dir.file("one.expm").c_str());

        made[1]->agrees = true;
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_CLOSEALL), nullptr);
        EXPECT_STREQ(main.statusText().text(), "2 experiments closed.");
        EXPECT_EQ(listCount(main), 0);
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_CLOSEALL), nullptr);
        EXPECT_STREQ(main.statusText().text(), "No experiments closed.");

        // The Recall entries open their file like File > Open.
        made.clear();
        EXPECT_EQ(main.history().count(), 3);
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_RECALL_FIRST + 2), nullptr);
        EXPECT_TRUE(pumpUntil([&] { return main.windows().count() == 1; }));
        EXPECT_STREQ(main.windows().at(0)->experimentName().text(), dir.file("one.expm").c_str());
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
}

TEST_F(AppTest, CloseClosesTheWindowSelectedInTheList) {
    std::vector<std::string> log;
    std::vector<TestExpWindow*> made;
    KalvWin::setWindowMaker(
        [&](Experiment* e, HWND client) { made.push_back(new TestExpWindow(e, client, &log)); });
    runApp([&](KalvWin& main) {
        for (const char* name : {"one", "two", "three"}) {
            const std::string path = dir.file(std::string(name) + ".expm");
            ASSERT_NE(makeExperiment(path, true), nullptr);
            WinSendMsg(main.window(), UM_OPEN_EXPERIMENT, Experiment::open(path.c_str(), false),
                       nullptr);
        }
        const auto close = [&] {
            WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_CLOSE), nullptr);
            return std::string(main.statusText().text());
        };
        WinSendMsg(main.window(), LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
        EXPECT_EQ(close(), "No experiments closed.");
        EXPECT_EQ(main.windows().count(), 3);

        made[1]->agrees = false;
        WinSendMsg(main.window(), LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        EXPECT_EQ(close(), "No experiments closed.");
        EXPECT_EQ(main.windows().count(), 3);

        made[1]->agrees = true;
        WinSendMsg(main.window(), LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        EXPECT_EQ(close(), "One experiment closed.");
        ASSERT_EQ(main.windows().count(), 2);
        EXPECT_EQ(listCount(main), 2);
        EXPECT_STREQ(main.windows().at(1)->experimentName().text(), dir.file("three.expm").c_str());
        ASSERT_EQ(main.history().count(), 1);
        EXPECT_STREQ(main.history().entryAt(0)->fileName.text(), dir.file("two.expm").c_str());
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
}

TEST_F(AppTest, MenusFollowTheOpenWindowsAndTileBeepsWithoutWindows) {
    std::vector<std::string> log;
    KalvWin::setWindowMaker(
        [&](Experiment* e, HWND client) { new TestExpWindow(e, client, &log); });
    runApp([&](KalvWin& main) {
        const HWND bar = WinWindowFromID(main.frame(), FID_MENU);
        main.onInitMenu(IDM_WINDOW, 0);
        main.onInitMenu(IDM_FILE, 0);
        main.onInitMenu(IDM_PLOT, 0);
        for (USHORT id : {IDM_WINDOW_CASCADE, IDM_WINDOW_TILE, IDM_WINDOW_TOBACK, IDM_FILE_CLOSE,
                          IDM_FILE_CLOSEALL, IDM_FILE_SAVESET, IDM_FILE_SAVEALL, IDM_FILE_RECALL,
                          IDM_WINDOW_LIST, IDM_PLOT_MULTIPLEEXPTS})
            EXPECT_FALSE(WinIsMenuItemEnabled(bar, id)) << id;
        // The Window pull-down itself stays reachable.
        EXPECT_TRUE(WinIsMenuItemEnabled(bar, IDM_WINDOW));
        clearBeepLog();
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_WINDOW_TILE), nullptr);
        EXPECT_EQ(beepLog(), (std::vector<BeepRecord>{{800, 50}}));

        for (const char* name : {"/x/one.expm", "/x/two.expm"}) {
            auto* e = new Experiment();
            e->name = name;
            e->modified = 1;
            WinSendMsg(main.window(), UM_OPEN_EXPERIMENT, e, nullptr);
        }
        main.onInitMenu(IDM_WINDOW, 0);
        main.onInitMenu(IDM_FILE, 0);
        main.onInitMenu(IDM_PLOT, 0);
        for (USHORT id : {IDM_WINDOW_CASCADE, IDM_WINDOW_TILE, IDM_FILE_CLOSEALL, IDM_FILE_SAVEALL,
                          IDM_WINDOW_LIST, IDM_PLOT_MULTIPLEEXPTS})
            EXPECT_TRUE(WinIsMenuItemEnabled(bar, id)) << id;
        // Window > List: one entry per window, the second activating the second window.
        MENUITEM list{};
        WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(IDM_WINDOW_LIST, TRUE), &list);
        EXPECT_EQ(LONGFROMMR(WinSendMsg(list.hwndSubMenu, MM_QUERYITEMCOUNT, nullptr, nullptr)), 2);
        char text[64] = {};
        WinSendMsg(list.hwndSubMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(IDM_WINDOWLIST_FIRST + 1, 64),
                   text);
        EXPECT_STREQ(text, "~1 /x/two.expm");
        log.clear();
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_WINDOWLIST_FIRST + 1), nullptr);
        EXPECT_EQ(log, std::vector<std::string>{"two activate"});

        // Enter (or a double click) in the list activates the first selected window.
        log.clear();
        WinSendMsg(main.window(), LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
        WinSendMsg(main.frame(), WM_CONTROL, MPFROM2SHORT(FID_CLIENT, LN_ENTER), nullptr);
        EXPECT_EQ(log, std::vector<std::string>{"two activate"});

        // Menu highlights show their help in the status line, the menu's end the data path.
        WinSendMsg(main.frame(), WM_MENUSELECT, MPFROM2SHORT(IDM_FILE_OPEN, 0), nullptr);
        EXPECT_STREQ(main.statusText().text(), "Open an experiment file.");
        WinSendMsg(main.frame(), WM_MENUSELECT, MPFROM2SHORT(IDM_FILE_SHELL, 0), nullptr);
        EXPECT_EQ(std::string(main.statusText().text()).rfind("Datapath: ", 0), 0u);
        WinSendMsg(main.frame(), WM_MENUSELECT, MPFROM2SHORT(IDM_FILE_QUIT, 0), nullptr);
        EXPECT_STREQ(main.statusText().text(), "Quit Kalvor.");
        WinSendMsg(main.frame(), WM_MENUEND, MPFROMSHORT(IDM_FILE), nullptr);
        EXPECT_EQ(std::string(main.statusText().text()).rfind("Datapath: ", 0), 0u);

        // Two windows tile as the top and bottom halves of the desktop.
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_WINDOW_TILE), nullptr);
        EXPECT_EQ(framePos(main.windows().at(0)->frame()).y, 384);
        EXPECT_EQ(framePos(main.windows().at(1)->frame()).cy, 384);

        // Cascade: the first window takes the desktop, the next one steps in.
        WinSendMsg(main.frame(), WM_COMMAND, MPFROMSHORT(IDM_WINDOW_CASCADE), nullptr);
        const SWP first = framePos(main.windows().at(0)->frame());
        const SWP second = framePos(main.windows().at(1)->frame());
        EXPECT_EQ(first.x, 0);
        EXPECT_EQ(first.cx, 1024);
        EXPECT_GT(second.x, 0);
        EXPECT_EQ(second.cx, 1024 - second.x);
        // Commands without an action yet pass harmlessly.
        for (USHORT id : {IDM_PLOT_MULTIPLEEXPTS, IDM_FILE_DEFINE})
            WinSendMsg(main.frame(), WM_COMMAND, MPFROMSHORT(id), nullptr);
        EXPECT_EQ(main.windows().count(), 2);

        // File > Shell headless records the terminal it would start in the data directory.
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_SHELL), nullptr);
        EXPECT_NE(main.lastShellLaunch().find("[KLV Shell]"), std::string::npos);
        for (auto* w : std::vector<ExpWindowLink*>(main.windows().items()))
            static_cast<TestExpWindow*>(w)->experiment()->modified = 0;
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
}

} // namespace

namespace {

TEST_F(AppTest, FileExtensionsRunsTheInstalledEditorAndSaysWhenTheTableWasWritten) {
    std::vector<std::string> tables;
    bool writes = false;
    KalvWin::setFileTypesEditor([&](LoadTypes& types, HWND) {
        tables.emplace_back(types.typeTablePath().text());
        return writes;
    });
    runApp([&](KalvWin& main) {
        const std::string before = main.statusText().text();
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_EXTENSIONS), nullptr);
        EXPECT_EQ(std::string(main.statusText().text()), before); // cancelled or failed
        writes = true;
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_EXTENSIONS), nullptr);
        EXPECT_STREQ(main.statusText().text(), "Datafile extensions updated.");
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    KalvWin::setFileTypesEditor(nullptr);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_NE(tables[0].find("LOADTYPES.EXT"), std::string::npos);
}

// A modeless dialog of a Define run as the main window sees it: it may close once its run ended.
class RunDialog : public PmWinBase {
public:
    explicit RunDialog(bool* deleted) : deleted_(deleted) {}
    ~RunDialog() override { *deleted_ = true; }
    bool canClose(int) override { return ended; }
    bool ended = false;

private:
    bool* deleted_;
};

TEST_F(AppTest, DefineKeepsItsRunsDialogAndQuitWaitsForItsEnd) {
    bool deleted = false;
    RunDialog* dialog = nullptr;
    KalvWin::setDefineCommand([&](HWND) -> PmWinBase* {
        dialog = new RunDialog(&deleted);
        return dialog;
    });
    runApp([&](KalvWin& main) {
        WinSendMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_DEFINE), nullptr);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(main.dialogs().count(), 1);
        EXPECT_FALSE(main.canClose(static_cast<int>(WM_CLOSE)));
        EXPECT_STREQ(main.statusText().text(),
                     "Cannot close window while background processes are active.");
        dialog->ended = true;
        // Its end: the main window deletes it.
        WinSendMsg(main.window(), UM_CHILD_CLOSED, dialog, nullptr);
        EXPECT_TRUE(deleted);
        EXPECT_EQ(main.dialogs().count(), 0);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    KalvWin::setDefineCommand(nullptr);
}

} // namespace
