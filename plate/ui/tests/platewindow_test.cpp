// The plate window and its wells on the headless backend, driven as a user would: clicks, sweeps
// and keys on the wells, the commands of its menus; and the plate opened by the experiment window
// on a thread of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "core/experiment.h"
#include "experiment/datagraph.h"
#include "experiment/datatoolmakers.h"
#include "experiment/explock.h"
#include "experiment/expwinrec.h"
#include "experiment/tests/experimenttestsupport.h"
#include "import/ascentloader.h"
#include "plate/mptemplates.h"
#include "plate/plateui.h"
#include "plate/ui/platewindow.h"
#include "plate/ui/platezoomwindow.h"
#include "plate/ui/wellwindow.h"
#include "plate/ui/windowplateui.h"
#include "plate/welltexts.h"
#include "platform/headless.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmsem.h"
#include "pmframe/framewindow.h"
#include "pmframe/pmthread.h"
#include "pmframe/statusbar.h"
#include "pmframe/tests/controlsupport.h"
#include "resources/experimentres.h"
#include "resources/kalvormsgs.h"
#include "resources/plateuires.h"
#include "shell/tests/shelltestsupport.h"

namespace {

using controlsupport::input;
using exptest::pumpUntil;
using windowsupport::pumpWaiting;

// n datasets of 3 points each, dataset i with y = 10 i + x + 1 at x 0, 30, 60.
Experiment* plateExperiment(int n) {
    auto* e = new Experiment();
    e->name = "/data/plate96.expm";
    for (int i = 0; i < n; ++i)
        e->insert(exptest::generated(("well" + std::to_string(i)).c_str(), 3,
                                     [i](int k) { return 10.0 * i + 30.0 * k + 1.0; }));
    e->selection.setSize(e->count() + 1);
    e->modified = 0;
    return e;
}

// The kinetic columns fixture (well w, read r holds 10 w + r + 1 at x 0, 30, 60; A6 reads 0)
// imported with all-zero wells dropped: 95 datasets, A6 gone.
Experiment* kineticPlate() {
    const PlateOptionsHandler previous = setPlateOptionsHandler([](AscentLdr& l) {
        l.layout.deleteZeros = true;
        return true;
    });
    auto* e = new Experiment();
    e->name = "/data/columns_kinetic.expm";
    AscentLdr loader;
    loader.setFile(KALVOR_IMPORT_DATA_DIR "/columns_kinetic.plt");
    loader.analyse();
    if (loader.configure() && loader.readFile()) {
        for (int i = 0; loader.hasDataset(i); ++i) {
            auto* d = new DataObject();
            if (loader.readDataset(*d, i))
                e->insert(d);
            else
                delete d;
        }
    }
    setPlateOptionsHandler(previous);
    e->selection.setSize(e->count() + 1);
    e->modified = 0;
    return e;
}

std::string statusOf(PmWindowCol& w) {
    auto* bar = dynamic_cast<StatusBar*>(w.statusBarIfAny());
    return bar ? bar->text().text() : "";
}

class PlateWindowTest : public windowsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ensureShellStartup();
        previousUi_ = setPlateUi(&ui);
        clearBeepLog();
    }
    void TearDown() override {
        setPlateUi(previousUi_);
        WindowTest::TearDown();
    }

    // An experiment window of n datasets (or of the experiment) and a plate window on it, both
    // on the test thread.
    void open(int datasets, Experiment* experiment = nullptr) {
        expWindow =
            std::make_unique<ExpWindow>(experiment ? experiment : plateExperiment(datasets), 0);
        ASSERT_TRUE(exptest::settle(*expWindow));
        record = std::make_unique<ExpWinRec>(expWindow.get(), ExpWindow::KeyPlate, nullptr);
        plate = std::make_unique<PlateWindow>(record.get());
        pumpWaiting();
    }
    void TearDownPlate() {
        plate.reset();
        record.reset();
    }
    HWND well(const char* id) {
        const int row = id[0] - 'A';
        const int column = std::atoi(id + 1) - 1;
        return plate->wellAt(row * 12 + column + 1)->window();
    }
    void click(const char* id, USHORT kc = 0) {
        const POINTL p = controlsupport::screenCentre(well(id));
        input().click(1, p.x, p.y, 0, kc);
        pumpWaiting();
    }
    std::vector<int> selected() const {
        std::vector<int> out;
        for (int i = -1; plate->model().selection.next(i, true);)
            if (i < 96) out.push_back(i);
        return out;
    }
    ULONG pixel(const char* id, LONG x, LONG y) {
        pumpWaiting();
        return input().pixel(well(id), x, y);
    }
    // How many pixels of the well's inside (its frame left out) have the colour, in column x
    // (-1: every column).
    int countInside(const char* id, ULONG colour, LONG column = -1) {
        pumpWaiting();
        SWP swp{};
        WinQueryWindowPos(well(id), &swp);
        int n = 0;
        for (LONG x = 1; x < swp.cx - 1; ++x) {
            if (column >= 0 && x != column) continue;
            for (LONG y = 1; y < swp.cy - 1; ++y) n += input().pixel(well(id), x, y) == colour;
        }
        return n;
    }

    ScriptedPlateUi ui;
    ScriptedCoreUi coreUi;
    ScopedCoreUi scopedCore{coreUi};
    std::unique_ptr<ExpWindow> expWindow;
    std::unique_ptr<ExpWinRec> record;
    std::unique_ptr<PlateWindow> plate;

private:
    PlateUi* previousUi_ = nullptr;
};

// The window shows once it is built, active: while its construction waits for the experiment's
// data (held by another thread), its frame is there with its status line, hidden.
TEST_F(PlateWindowTest, TheWindowShowsOnceBuilt) {
    expWindow = std::make_unique<ExpWindow>(plateExperiment(96), 0);
    ASSERT_TRUE(exptest::settle(*expWindow));
    record = std::make_unique<ExpWinRec>(expWindow.get(), ExpWindow::KeyPlate, nullptr);
    // 1 once the holder has the data, -1 when it could not take it.
    std::atomic<int> held{0};
    int shownWhileBuilt = -1; // -1: the frame never came
    std::thread holder([&] {
        if (DosRequestMutexSem(expWindow->mutex(), 20000) != NO_ERROR) {
            held = -1;
            return;
        }
        held = 1;
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             shownWhileBuilt < 0 && std::chrono::steady_clock::now() < end;) {
            const HWND frame = WinWindowFromID(HWND_DESKTOP, ID_PLATEWINDOW);
            if (frame && WinWindowFromID(frame, FID_STATUSBAR))
                shownWhileBuilt = WinIsWindowVisible(frame) ? 1 : 0;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        DosReleaseMutexSem(expWindow->mutex());
    });
    while (held == 0) std::this_thread::yield(); // the holder's request is bounded
    if (held < 0) {
        holder.join();
        FAIL() << "the experiment's data could not be held within twenty seconds";
    }
    plate = std::make_unique<PlateWindow>(record.get());
    holder.join();
    EXPECT_EQ(shownWhileBuilt, 0);
    EXPECT_TRUE(WinIsWindowVisible(plate->frame()));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), plate->frame());
}

TEST_F(PlateWindowTest, FortyDatasetsFillA1ToD4AndLeaveTheRestEmpty) {
    open(40);
    const PlateModel& m = plate->model();
    EXPECT_NE(m.well(39)->dataset, nullptr); // D4
    for (int i = 40; i < 96; ++i) EXPECT_EQ(m.well(i)->dataset, nullptr) << i;
    EXPECT_EQ(m.contents, PlateModel::DefaultContents);
    // The whole desktop, titled after the experiment, with the wells in rows of 12 cells.
    SWP frame{};
    WinQueryWindowPos(plate->frame(), &frame);
    EXPECT_EQ(frame.cx, 1024);
    EXPECT_EQ(plate->title().text(), std::string("Experiment plate96     Microplate Template: "));
    SWP a1{}, b2{};
    WinQueryWindowPos(well("A1"), &a1);
    WinQueryWindowPos(well("B2"), &b2);
    EXPECT_EQ(a1.cx, plate->cellWidth());
    EXPECT_EQ(b2.x - a1.x, plate->cellWidth());
    EXPECT_EQ(a1.y - b2.y, plate->cellHeight()) << "row A at the top";

    // The pointer on a well with data and on an empty one.
    controlsupport::moveOver(well("A2"));
    EXPECT_EQ(statusOf(*plate), "Well A2  Y: 4.100E1  SD: 3.000E1    ||       Experiment: 0  "
                                "Sample: undefined");
    controlsupport::moveOver(well("E5"));
    EXPECT_EQ(statusOf(*plate), "Well E5    ||       Experiment: 0  Sample: undefined");

    // A well with data draws its curve in blue; an empty one is white inside its black frame.
    EXPECT_GT(countInside("A1", 0x0000FFu), 10);
    EXPECT_EQ(countInside("E5", 0x0000FFu), 0);
    EXPECT_EQ(pixel("E5", 2, 2), 0xFFFFFFu);
    EXPECT_EQ(pixel("E5", 0, 0), 0x000000u);
}

// Endpoint reads, one read per well: every well with data draws its read (a dot in the data
// colour), the plate's range being the range of the reads.
TEST_F(PlateWindowTest, OneReadPerWellIsDrawnInEachWell) {
    auto* e = new Experiment();
    e->name = "/data/endpoint.expm";
    for (int i = 0; i < 12; ++i)
        e->insert(exptest::generated(("well" + std::to_string(i)).c_str(), 1,
                                     [i](int) { return 10.0 * i + 1.0; }));
    for (int i = 0; i < e->count(); ++i) e->dataset(i)->xArray[0] = 60;
    e->selection.setSize(e->count() + 1);
    e->modified = 0;
    open(0, e);
    for (const char* id : {"A1", "A6", "A12"})
        EXPECT_GT(countInside(id, 0x0000FFu), 0) << id << " draws nothing";
    EXPECT_EQ(countInside("B1", 0x0000FFu), 0);
}

TEST_F(PlateWindowTest, AnImportedPlateLeavesItsDroppedWellEmpty) {
    open(0, kineticPlate());
    ASSERT_EQ(expWindow->experiment()->count(), 95);
    EXPECT_EQ(plate->title().text(),
              std::string("Experiment columns_kinetic     Microplate Template: "));
    EXPECT_EQ(countInside("A6", 0x0000FFu), 0) << "A6 was all zeros";
    EXPECT_GT(countInside("A7", 0x0000FFu), 10);
    controlsupport::moveOver(well("A7"));
    EXPECT_EQ(statusOf(*plate), "Well A7  Y: 6.200E1  SD: 1.000E0    ||       Experiment: 0  "
                                "Sample: undefined");
}

// A well's best line has a point at every read of the regression window, the replicates at its
// ends included, and none beyond it.
TEST_F(PlateWindowTest, TheBestLineCoversEveryReadOfTheWindow) {
    auto* e = new Experiment();
    e->name = "/data/triplicates.expm";
    e->insert(
        makeDataset("t", {0, 0, 0, 10, 10, 10, 20, 20, 20}, {1, 2, 3, 11, 12, 13, 21, 22, 23}));
    e->selection.setSize(e->count() + 1);
    e->modified = 0;
    open(0, e);
    struct Case {
        double stop;
        int points;
        double lastX;
    };
    for (const Case& c : {Case{20.0, 9, 20.0}, Case{15.0, 6, 10.0}}) {
        plate->model().regressionStop = c.stop;
        plate->model().recomputeStatistics();
        std::unique_ptr<XYData> line(plate->wellAt(1)->bestLine());
        ASSERT_EQ(line->count(), c.points) << c.stop;
        EXPECT_EQ(line->x(0), 0.0);
        EXPECT_EQ(line->x(c.points - 1), c.lastX) << c.stop;
        EXPECT_NEAR(line->y(c.points - 1), c.lastX + 2.0, 1e-12) << c.stop; // y = x + 2
    }
    // The three reads at 10 alone lie at one x: no line, and no point of one.
    plate->model().regressionStart = 10.0;
    plate->model().regressionStop = 10.0;
    plate->model().recomputeStatistics();
    std::unique_ptr<XYData> none(plate->wellAt(1)->bestLine());
    EXPECT_EQ(none->count(), 0);
}

TEST_F(PlateWindowTest, ClicksCtrlClicksSweepsAndEscapeSelect) {
    open(96);
    click("A1");
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_EQ(pixel("A1", 2, 2), 0x000000u) << "a selected well swaps fill and frame colours";
    click("B1", KC_CTRL);
    EXPECT_EQ(selected(), (std::vector<int>{0, 12}));
    click("B1", KC_CTRL);
    EXPECT_EQ(selected(), std::vector<int>{0});
    click("A3");
    EXPECT_EQ(selected(), std::vector<int>{2});
    click("A3");
    EXPECT_TRUE(selected().empty()) << "a click on the only selected well leaves none";

    // A sweep with button 1 from A1 over A2 to A4 selects the wells it passes.
    const POINTL a1 = controlsupport::screenCentre(well("A1"));
    const POINTL a4 = controlsupport::screenCentre(well("A4"));
    input().mouseDown(1, a1.x, a1.y);
    for (LONG x = a1.x; x <= a4.x; x += 10) input().mouseMove(x, a1.y);
    input().mouseUp(1, a4.x, a1.y);
    pumpWaiting();
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(plate->mouseFlags, 0u);

    // A sweep with Ctrl adds to the selection.
    const POINTL c1 = controlsupport::screenCentre(well("C1"));
    const POINTL c2 = controlsupport::screenCentre(well("C2"));
    input().mouseDown(1, c1.x, c1.y, 0, KC_CTRL);
    for (LONG x = c1.x; x <= c2.x; x += 10) input().mouseMove(x, c1.y, 0, KC_CTRL);
    input().mouseUp(1, c2.x, c1.y, 0, KC_CTRL);
    pumpWaiting();
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3, 24, 25}));

    WinSetFocus(HWND_DESKTOP, plate->window());
    input().virtualKey(VK_ESC);
    pumpWaiting();
    EXPECT_TRUE(selected().empty());
}

// The plate keeps the keyboard itself, so Shift+F10 and the Menu key come to it: the wells' menu
// opens at the first selected well, or without a selection at the well under the pointer, as a
// click of button 2 there would open it, and its commands go to that well.
TEST_F(PlateWindowTest, TheKeyboardOpensTheWellsMenuAtTheSelectedWell) {
    open(96);
    const HWND popup = plate->popupMenu();
    ASSERT_NE(popup, NULLHANDLE);
    struct Case {
        const char* what;
        std::vector<const char*> select;
        const char* pointer;
        USHORT vk;
        USHORT kc;
        const char* at;
    };
    for (const Case& c : {
             Case{"Shift+F10, one well", {"C5"}, "A1", VK_F10, KC_SHIFT, "C5"},
             Case{"Menu key, one well", {"C5"}, "A1", VK_MENUKEY, 0, "C5"},
             Case{"Menu key, two wells", {"F9", "D2"}, "A1", VK_MENUKEY, 0, "D2"},
             Case{"Shift+F10, none selected", {}, "E7", VK_F10, KC_SHIFT, "E7"},
         }) {
        SCOPED_TRACE(c.what);
        plate->clearSelection();
        for (const char* id : c.select) click(id, KC_CTRL);
        const POINTL pointer = controlsupport::screenCentre(well(c.pointer));
        input().mouseMove(pointer.x, pointer.y);
        WinSetFocus(HWND_DESKTOP, plate->window());
        pumpWaiting();
        input().virtualKey(c.vk, c.kc);
        pumpWaiting();
        ASSERT_TRUE(WinIsWindowVisible(popup)) << "no pop-up menu";
        EXPECT_EQ(WinQueryWindow(popup, QW_OWNER), well(c.at)) << "its commands go to the well";
        const POINTL centre = controlsupport::screenCentre(well(c.at));
        SWP swp{};
        WinQueryWindowPos(popup, &swp);
        EXPECT_EQ(swp.x, centre.x);
        EXPECT_EQ(swp.y + swp.cy, centre.y);
        EXPECT_TRUE(beepLog().empty());
        input().virtualKey(VK_ESC);
        pumpWaiting();
        EXPECT_FALSE(WinIsWindowVisible(popup));
        EXPECT_EQ(selected().size(), c.select.size()) << "Escape closed the menu only";
    }
}

TEST_F(PlateWindowTest, SampleKeysAndCommandsWorkInTemplateViewOnly) {
    open(96);
    WinSetFocus(HWND_DESKTOP, plate->window());
    click("A1");
    input().key('8', KC_ALT);
    pumpWaiting();
    EXPECT_EQ(plate->model().well(0)->sampleNumber, 0) << "data view ignores the keys";
    plate->onCommand(IDM_TEMPLATE_SAMPLE8, CMDSRC_MENU);
    EXPECT_EQ(plate->model().well(0)->sampleNumber, 0);

    plate->onCommand(IDM_PLATEOPT_VIEWTEMPLATE, CMDSRC_MENU);
    struct Case {
        UCHAR key;
        uint8_t sample;
    };
    for (const Case c : {Case{'8', 8}, Case{'0', 10}, Case{'c', 100}, Case{'3', 3}}) {
        plate->clearSelection();
        click("A1");
        WinSetFocus(HWND_DESKTOP, plate->window());
        input().key(c.key, KC_ALT);
        pumpWaiting();
        EXPECT_EQ(plate->model().well(0)->sampleNumber, c.sample) << c.key;
        EXPECT_TRUE(selected().empty()) << "the assigned wells are deselected";
    }
    click("B1");
    plate->onCommand(IDM_TEMPLATE_SAMPLE8, CMDSRC_MENU);
    EXPECT_EQ(plate->model().well(12)->sampleNumber, 8) << "the menu's ~8 as Alt+8";

    // Fill and text colours of the markup.
    plate->model().well(24)->templateNumber = 2;
    plate->model().well(24)->sampleNumber = 6;
    plate->model().well(25)->templateNumber = 3;
    plate->model().well(25)->sampleNumber = 100;
    plate->repaintWells();
    EXPECT_EQ(pixel("C1", 3, 3), 0x007F00u);
    EXPECT_EQ(pixel("C1", 0, 0), 0xFFFFFFu) << "white text and frame on dark green";
    EXPECT_EQ(pixel("C2", 3, 3), 0x000000u) << "a Control is black";
    EXPECT_EQ(pixel("C3", 3, 3), 0xFFFFFFu) << "an unmarked well is white";

    // Clear Markup without a selection clears every well.
    plate->onCommand(IDM_TEMPLATE_CLEARMARKUP, CMDSRC_MENU);
    EXPECT_FALSE(plate->model().hasMarkup());
}

TEST_F(PlateWindowTest, SelectAllDeleteMarksEveryWellAndUndeleteAllClears) {
    open(96);
    plate->onCommand(IDM_PLATEOPT_VIEWTEMPLATE, CMDSRC_MENU);
    plate->onCommand(IDM_WELLS_SELECTALL, CMDSRC_MENU);
    plate->onCommand(IDM_WELLS_DELETE, CMDSRC_MENU);
    for (int i = 0; i < 96; ++i) ASSERT_TRUE(plate->model().well(i)->deleted) << i;
    EXPECT_EQ(selected().size(), 96u) << "the selection stays";
    // A deleted well is crossed out in template view: both diagonals cross column 10.
    plate->clearSelection();
    EXPECT_GE(countInside("A1", 0x000000u, 10), 2);
    // In data view a deleted well is blank.
    plate->onCommand(IDM_PLATEOPT_VIEWDATA, CMDSRC_MENU);
    EXPECT_EQ(countInside("A1", 0x0000FFu) + countInside("A1", 0x000000u), 0);
    plate->onCommand(IDM_WELLS_UNDELETEALL, CMDSRC_MENU);
    for (int i = 0; i < 96; ++i) ASSERT_FALSE(plate->model().well(i)->deleted) << i;
}

TEST_F(PlateWindowTest, MenuStatesFollowViewSelectionAndTemplates) {
    open(96);
    const HWND bar = WinWindowFromID(plate->frame(), FID_MENU);
    ASSERT_NE(bar, 0u);
    auto enabled = [&](USHORT id) {
        plate->updateMenu(0);
        return WinIsMenuItemEnabled(bar, id) != FALSE;
    };
    EXPECT_TRUE(WinIsMenuItemChecked(bar, IDM_PLATEOPT_VIEWDATA));
    EXPECT_FALSE(enabled(IDM_TEMPLATE));
    EXPECT_FALSE(enabled(IDM_WELLS_ZOOM));
    EXPECT_FALSE(enabled(IDM_PLATEFILE_MAKEDEFAULT)) << "no template set";
    EXPECT_FALSE(enabled(IDM_PLATEEXP_VIEWRESULTS));
    EXPECT_FALSE(enabled(IDM_PLATEEXP_DEFINE)) << "no markup";
    click("A1");
    EXPECT_TRUE(enabled(IDM_WELLS_ZOOM));
    EXPECT_TRUE(enabled(IDM_WELLS_CLONE));
    EXPECT_FALSE(enabled(IDM_TEMPLATE_MORE));
    plate->onCommand(IDM_PLATEOPT_VIEWTEMPLATE, CMDSRC_MENU);
    EXPECT_TRUE(WinIsMenuItemChecked(bar, IDM_PLATEOPT_VIEWTEMPLATE));
    EXPECT_FALSE(WinIsMenuItemChecked(bar, IDM_PLATEOPT_VIEWDATA));
    EXPECT_TRUE(enabled(IDM_TEMPLATE));
    EXPECT_TRUE(enabled(IDM_TEMPLATE_MORE));
    EXPECT_FALSE(enabled(IDM_WELLS_CLONE)) << "clone only in data view";
    EXPECT_TRUE(enabled(IDM_WELLS_SELECTALL));
    plate->assignSample(1);
    EXPECT_TRUE(enabled(IDM_PLATEEXP_DEFINE));

    // A highlighted item shows its help in the status line.
    WinSendMsg(plate->window(), WM_MENUSELECT, MPFROM2SHORT(IDM_WELLS_ZOOM, 0), nullptr);
    EXPECT_EQ(statusOf(*plate), "Plot the selected wells in a data window.");
}

TEST_F(PlateWindowTest, ZoomBeepsWithoutSelectionAndReusesItsWindow) {
    open(96);
    plate->onCommand(IDM_WELLS_ZOOM, CMDSRC_MENU);
    const std::vector<BeepRecord> beeps = beepLog();
    ASSERT_FALSE(beeps.empty());
    EXPECT_EQ(beeps.back(), (BeepRecord{2400, 50}));
    EXPECT_EQ(statusOf(*plate), "No wells selected for zoom.");
    EXPECT_EQ(plate->zoomWindow(), nullptr);

    click("A1");
    click("A2", KC_CTRL);
    plate->onCommand(IDM_WELLS_ZOOM, CMDSRC_MENU);
    PlateZoomWindow* zoom = plate->zoomWindow();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->title().text(), std::string("Plate Zoom Window:  /DATA/PLATE96.EXPM"));
    ASSERT_NE(zoom->dataGraph(), nullptr);
    const DColBase& shown = zoom->dataGraph()->datasets();
    ASSERT_EQ(shown.count(), 4) << "each well's dataset and its best line";
    EXPECT_EQ(shown.dataset(0)->y(2), 61.0);
    // The best line of a straight well is the well: the regression window spans x 0 to 60, so
    // the line holds the points at 0, 30 and 60.
    EXPECT_EQ(shown.dataset(1)->count(), 3);
    EXPECT_DOUBLE_EQ(shown.dataset(1)->y(1), 31.0);
    EXPECT_DOUBLE_EQ(shown.dataset(1)->y(2), 61.0);
    EXPECT_NE(shown.dataset(0), plate->model().well(0)->dataset) << "copies the graph owns";

    click("H12");
    plate->onCommand(IDM_WELLS_ZOOM, CMDSRC_MENU);
    EXPECT_EQ(plate->zoomWindow(), zoom) << "the second zoom reuses the window";
    EXPECT_EQ(zoom->dataGraph()->datasets().count(), 2);
    EXPECT_EQ(zoom->dataGraph()->datasets().dataset(0)->y(0), 951.0);

    // Closing the zoom window tells the plate, which deletes it.
    WinSendMsg(zoom->frame(), WM_CLOSE, nullptr, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return plate->zoomWindow() == nullptr; }));
}

TEST_F(PlateWindowTest, CloneCopiesTheSelectedWellsThatHaveData) {
    open(40);
    click("A1");
    click("F1", KC_CTRL);
    EXPECT_TRUE(plate->cloneSelection());
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_TRUE(ui.openedWithDefine[0]) << "the definition dialog names the clone";
    ASSERT_EQ(ui.opened[0]->count(), 1);
    EXPECT_EQ(std::string(ui.opened[0]->dataset(0)->name.text()), "well0");
    EXPECT_NE(ui.opened[0]->dataset(0), plate->model().well(0)->dataset);
    EXPECT_EQ(expWindow->experiment()->count(), 40) << "the plate's experiment keeps its data";
}

// On screen the clone goes to the main window, whose definition dialog names it; a definition
// the user cancels leaves the clone with the plate, which drops it.
TEST_F(PlateWindowTest, TheMainWindowTakesTheCloneOrLeavesIt) {
    exptest::FakeMain main;
    WindowPlateUi screen;
    ScopedPlateUi scoped(screen);
    expWindow = std::make_unique<ExpWindow>(plateExperiment(4), main.window());
    ASSERT_TRUE(exptest::settle(*expWindow));
    record = std::make_unique<ExpWinRec>(expWindow.get(), ExpWindow::KeyPlate, nullptr);
    plate = std::make_unique<PlateWindow>(record.get());
    pumpWaiting();
    click("A2");
    main.log.clear();
    EXPECT_FALSE(plate->cloneSelection()) << "the stand-in main window answers 0: cancelled";
    EXPECT_EQ(main.events(), std::vector<std::string>{"UM_12311"}) << "UM_OPEN_EXPERIMENT";
    // The name question goes to the main window, whose answer 0 means in use.
    EXPECT_FALSE(screen.isExperimentNameFree("/data/other.expm"));
    EXPECT_EQ(main.events().back(), "UM_12290") << "UM_IS_NAME_FREE";
}

TEST_F(PlateWindowTest, DatasetsDroppedByAToolAreNeverReadAgain) {
    open(3);
    {
        // A dataset tool drops dataset 1 under the lock, as the tools do; the plate has not been
        // told yet when it next paints.
        ExpLock lock(expWindow->mutex());
        expWindow->experiment()->atFree(1);
    }
    plate->repaintWells();
    pumpWaiting();
    const Experiment* e = expWindow->experiment();
    EXPECT_EQ(plate->model().well(1)->dataset, e->dataset(1));
    EXPECT_EQ(plate->model().well(2)->dataset, nullptr);
    EXPECT_DOUBLE_EQ(plate->model().well(1)->meanY, 51.0)
        << "the statistics of the dataset now bound";

    // The experiment window's notice binds the wells again as well.
    {
        ExpLock lock(expWindow->mutex());
        expWindow->experiment()->insert(
            exptest::generated("fresh", 3, [](int k) { return 500.0 + k; }));
    }
    WinSendMsg(plate->window(), UM_EXP_CHANGED, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(plate->model().well(2)->meanY, 501.0);
}

TEST_F(PlateWindowTest, MakeDefaultChecksTheItemAndANewPlateLoadsTheDefault) {
    open(96);
    const std::string path = std::string(KALVOR_TEST_OUTPUT_DIR) + "/platewindow_default.mpt";
    std::remove(path.c_str());
    plate->onCommand(IDM_PLATEOPT_VIEWTEMPLATE, CMDSRC_MENU);
    click("A1");
    plate->assignSample(100);
    MPTemplates& set = plate->model().templateSet();
    set.modified = 1;
    plate->model().contents = PlateModel::ShowWellId;
    ui.fileNames.push_back(path);
    plate->onCommand(IDM_PLATEFILE_MAKEDEFAULT, CMDSRC_MENU);
    ASSERT_TRUE(std::filesystem::exists(path)) << (ui.log.empty() ? "" : ui.log.back());
    EXPECT_EQ(ui.defaultPath, path);
    const HWND bar = WinWindowFromID(plate->frame(), FID_MENU);
    plate->updateMenu(0);
    EXPECT_TRUE(WinIsMenuItemChecked(bar, IDM_PLATEFILE_MAKEDEFAULT));
    EXPECT_EQ(plate->title().text(), "Experiment plate96     Microplate Template: " + path);

    // A new plate shows the default's markup with the contents 39.
    TearDownPlate();
    record = std::make_unique<ExpWinRec>(expWindow.get(), ExpWindow::KeyPlate, nullptr);
    plate = std::make_unique<PlateWindow>(record.get());
    pumpWaiting();
    ASSERT_NE(plate->model().templates(), nullptr);
    EXPECT_EQ(plate->model().well(0)->sampleNumber, 100);
    EXPECT_EQ(plate->model().contents, PlateModel::DefaultContents);
}

TEST_F(PlateWindowTest, OpenTemplateShowsTheFilesMarkupAndABadFileChangesNothing) {
    open(96);
    const std::string path = std::string(KALVOR_TEST_OUTPUT_DIR) + "/platewindow_open.mpt";
    const std::string bad = std::string(KALVOR_TEST_OUTPUT_DIR) + "/platewindow_bad.mpt";
    plate->onCommand(IDM_PLATEOPT_VIEWTEMPLATE, CMDSRC_MENU);
    click("B2");
    plate->assignSample(5);
    ASSERT_TRUE(plate->model().templateSet().saveTo(path.c_str()));
    plate->onCommand(IDM_TEMPLATE_CLEARTEMPLATES, CMDSRC_MENU);
    EXPECT_EQ(plate->model().templates(), nullptr);
    EXPECT_FALSE(plate->model().hasMarkup());

    ui.fileNames.push_back(path);
    plate->onCommand(IDM_PLATEFILE_OPENTEMPLATE, CMDSRC_MENU);
    ASSERT_NE(plate->model().templates(), nullptr);
    EXPECT_EQ(plate->model().well(13)->sampleNumber, 5);
    EXPECT_EQ(plate->model().well(13)->templateNumber, 1);
    EXPECT_EQ(plate->title().text(), "Experiment plate96     Microplate Template: " + path);
    EXPECT_EQ(pixel("B2", 3, 3), templateFill(1, 5));

    // View results hands the set's table to the experiment window, which shows it under the
    // plate results' key.
    plate->onCommand(IDM_PLATEEXP_VIEWRESULTS, CMDSRC_MENU);
    ASSERT_TRUE(pumpUntil([&] { return expWindow->findTool(ExpWindow::KeyPlateResults); }));
    auto* results =
        dynamic_cast<PmWindowCol*>(expWindow->findTool(ExpWindow::KeyPlateResults)->tool());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->title().text(),
              std::string("Microplate Experiment Results: /DATA/PLATE96.EXPM"));

    {
        std::FILE* f = std::fopen(bad.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a template file", f);
        std::fclose(f);
    }
    ui.fileNames.push_back(bad);
    ui.answers.push_back(0);
    plate->onCommand(IDM_PLATEFILE_OPENTEMPLATE, CMDSRC_MENU);
    EXPECT_EQ(ui.log.back(), "ask: Unable to read template file " + bad + ".  Remove file?");
    EXPECT_EQ(ui.defaultNo, std::vector<std::string>{ui.log.back().substr(5)}) << "No by default";
    EXPECT_EQ(plate->model().well(13)->sampleNumber, 5) << "the plate is unchanged";
    EXPECT_EQ(std::string(plate->model().templates()->fileName.text()), path);
}

// The question about a file that is no readable template has No for its default: Enter keeps the
// file (an experiment chosen by mistake among them); Yes still removes it. Asked on screen, in the
// system message box.
TEST_F(PlateWindowTest, EnterToTheRemoveQuestionOfAnUnreadableTemplateKeepsTheFile) {
    // The screen's questions, the file chosen in the open dialog given by the test.
    struct ScreenWithFile : WindowPlateUi {
        std::string chosen;
        bool askOpenFileName(const char*, const char*, Str& result) override {
            result = chosen.c_str();
            return true;
        }
    } screen;
    ScopedPlateUi scoped(screen);
    open(96);
    const std::string path = std::string(KALVOR_TEST_OUTPUT_DIR) + "/platewindow_unreadable.mpt";
    screen.chosen = path;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // An experiment's file as the program saves it.
    std::string experimentBytes;
    {
        std::unique_ptr<Experiment> saved(plateExperiment(3));
        saved->name = path.c_str();
        ASSERT_TRUE(saved->saveFile());
        std::ifstream in(path, std::ios::binary);
        experimentBytes.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_FALSE(experimentBytes.empty());
    }
    const std::vector<Case> cases{{"an experiment", experimentBytes},
                                  {"random bytes", std::string("\x93\x07\xfe\x11 plate", 10)},
                                  {"empty", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
            std::fclose(f);
        }
        kvwin::clearMessageBoxes();
        kvwin::scriptMessageBoxKey(VK_ENTER);
        plate->onCommand(IDM_PLATEFILE_OPENTEMPLATE, CMDSRC_MENU);
        const std::vector<kvwin::MessageBoxRecord> shown = kvwin::messageBoxesShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Unable to read template file " + path + ".  Remove file?");
        EXPECT_EQ(shown[0].answer, static_cast<ULONG>(MBID_NO));
        EXPECT_TRUE(std::filesystem::exists(path)) << "Enter removed the file";
    }
    kvwin::scriptMessageBoxAnswer(MBID_YES);
    plate->onCommand(IDM_PLATEFILE_OPENTEMPLATE, CMDSRC_MENU);
    EXPECT_FALSE(std::filesystem::exists(path)) << "Yes removes it";
    kvwin::clearMessageBoxes();
}

// Open Template replaces the set: a modified one is offered for saving first, as closing does;
// Cancel keeps it and asks for no file.
TEST_F(PlateWindowTest, OpenTemplateAsksBeforeReplacingAModifiedSet) {
    open(96);
    const std::string path = std::string(KALVOR_TEST_OUTPUT_DIR) + "/platewindow_replace.mpt";
    plate->onCommand(IDM_PLATEOPT_VIEWTEMPLATE, CMDSRC_MENU);
    click("B2");
    plate->assignSample(5);
    ASSERT_TRUE(plate->model().templateSet().saveTo(path.c_str()));
    click("C3");
    plate->assignSample(2);
    plate->model().templateSet().modified = 1;
    const std::string question =
        "ask: Microtitre plate template " + path + " has not been saved.  Save now?";

    ui.answers.push_back(-1);
    ui.fileNames.push_back(path);
    plate->onCommand(IDM_PLATEFILE_OPENTEMPLATE, CMDSRC_MENU);
    ASSERT_FALSE(ui.log.empty());
    EXPECT_EQ(ui.log.back(), question);
    EXPECT_EQ(ui.fileNames.size(), 1u) << "Cancel asks for no file";
    EXPECT_EQ(plate->model().well(26)->sampleNumber, 2) << "the unsaved change stays";
    EXPECT_TRUE(plate->model().templates()->modified);

    // No: the file chosen next replaces the set without saving it.
    ui.answers.push_back(0);
    plate->onCommand(IDM_PLATEFILE_OPENTEMPLATE, CMDSRC_MENU);
    EXPECT_TRUE(ui.fileNames.empty());
    EXPECT_NE(std::find(ui.log.begin(), ui.log.end(), question), ui.log.end());
    EXPECT_EQ(plate->model().well(13)->sampleNumber, 5);
    EXPECT_NE(plate->model().well(26)->sampleNumber, 2);
    EXPECT_FALSE(plate->model().templates()->modified);

    // An unmodified set is replaced without a question.
    const size_t asked = ui.log.size();
    ui.fileNames.push_back(path);
    plate->onCommand(IDM_PLATEFILE_OPENTEMPLATE, CMDSRC_MENU);
    for (size_t i = asked; i < ui.log.size(); ++i)
        EXPECT_EQ(ui.log[i].rfind("ask:", 0), std::string::npos) << ui.log[i];
}

TEST_F(PlateWindowTest, ClosingAsksAboutAnUnnamedModifiedSet) {
    open(96);
    plate->onCommand(IDM_PLATEOPT_VIEWTEMPLATE, CMDSRC_MENU);
    click("A1");
    plate->assignSample(1);
    plate->model().templateSet().modified = 1;
    ui.answers.push_back(-1);
    EXPECT_FALSE(plate->canClose(WM_CLOSE));
    ASSERT_FALSE(ui.log.empty());
    EXPECT_EQ(ui.log.back(),
              "ask: Microtitre plate template <unnamed> has not been saved.  Save now?");
    ui.answers.push_back(0);
    EXPECT_TRUE(plate->canClose(WM_CLOSE));
    EXPECT_FALSE(plate->canClose(0));
    EXPECT_EQ(statusOf(*plate), "Unknown close-request.");
}

// The experiment window's command opens each plate on a thread of its own; the window refuses
// its first close from the frame while a plate is open, and the plate ends when asked.
TEST_F(PlateWindowTest, TheCommandOpensAPlateOnItsOwnThread) {
    setDataToolMaker(IDM_SPECIAL_MICROPLATE, &PlateWindow::makeTool, ExpWindow::KeyPlate);
    expWindow = std::make_unique<ExpWindow>(plateExperiment(95), 0);
    ASSERT_TRUE(exptest::settle(*expWindow));
    expWindow->onCommand(IDM_SPECIAL_MICROPLATE, CMDSRC_MENU);
    EXPECT_EQ(statusOf(*expWindow), "Opening Microtitre-plate Window.  Please wait....");
    ASSERT_EQ(expWindow->threads().count(), 1);
    auto* thread = dynamic_cast<PmThread*>(expWindow->threads().at(0));
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return statusOf(*expWindow) == "Ready"; }));
    ASSERT_NE(thread->windowHandle(), 0u);
    auto* remote = dynamic_cast<PlateWindow*>(thread->window());
    ASSERT_NE(remote, nullptr);

    // A change of the experiment reaches the plate on its thread.
    expWindow->setModified(true, false);
    ASSERT_TRUE(pumpUntil([&] {
        char title[256] = {};
        WinQueryWindowText(remote->frame(), sizeof title, title);
        return std::string(title) == "Microplate Template:  /DATA/PLATE96.EXPM *";
    }));

    EXPECT_FALSE(expWindow->canClose(WM_CLOSE));
    EXPECT_EQ(statusOf(*expWindow), "Cannot close window while background processes are active.");
    ASSERT_TRUE(pumpUntil([&] { return expWindow->threads().count() == 0; }));
    expWindow->experiment()->modified = 0;
    EXPECT_TRUE(expWindow->canClose(0));
    setDataToolMaker(IDM_SPECIAL_MICROPLATE, nullptr, 0);
}

// A dataset tool drops and adds datasets again and again while the plate, on its own thread,
// repaints: the plate reads only datasets that are there (the address sanitizer build watches).
TEST_F(PlateWindowTest, ToolsReplaceDatasetsWhileThePlateRepaintsOnItsThread) {
    setDataToolMaker(IDM_SPECIAL_MICROPLATE, &PlateWindow::makeTool, ExpWindow::KeyPlate);
    expWindow = std::make_unique<ExpWindow>(plateExperiment(96), 0);
    ASSERT_TRUE(exptest::settle(*expWindow));
    expWindow->onCommand(IDM_SPECIAL_MICROPLATE, CMDSRC_MENU);
    auto* thread = dynamic_cast<PmThread*>(expWindow->threads().at(0));
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return thread->windowHandle() != 0; }));
    const HWND plateWindow = thread->windowHandle();
    for (int round = 0; round < 60; ++round) {
        {
            // The experiment window's own plot forgets the datasets, as its refresh would.
            ExpLock lock(expWindow->mutex());
            expWindow->dataGraph()->clear();
            Experiment* e = expWindow->experiment();
            e->atFree(round % e->count());
            e->atInsert(round % 96,
                        exptest::generated("again", 50, [round](int k) { return round + k; }));
        }
        WinInvalidateRect(plateWindow, nullptr, TRUE);
        if (round % 10 == 0) expWindow->setModified(true, false);
        pumpWaiting();
    }
    expWindow->experiment()->modified = 0;
    // The main window's close (reason 0) waits for the plate it ends.
    EXPECT_TRUE(expWindow->canClose(0));
    ASSERT_TRUE(pumpUntil([&] { return expWindow->threads().count() == 0; }));
    setDataToolMaker(IDM_SPECIAL_MICROPLATE, nullptr, 0);
}

} // namespace
