// The plate window and its dialogs on a real X display (run under a virtual server by the X11
// test entry): the window's first showing, and each dialog opened from its command over a
// marked-up plate and saved as a screenshot into the build tree.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "core/experiment.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "experiment/tests/experimenttestsupport.h"
#include "experiment/tests/x11shot.h"
#include "plate/microtemplate.h"
#include "plate/mptemplates.h"
#include "plate/plateui.h"
#include "plate/ui/platewindow.h"
#include "platform/driver.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"
#include "resources/kalvorres.h"
#include "resources/platedlgres.h"
#include "resources/plateuires.h"
#include "shell/templaterec.h"
#include "shell/tests/shelltestsupport.h"

namespace {

// Waits for the dialog to be active and drawn on the screen, pictures the screen and cancels it.
// The number of screen pixels inside it that differ from its centre's colour (-1: no dialog).
int pictureAndCancel(ULONG dialogId, const std::string& file) {
    const HWND dialog = usersupport::waitForDialog(dialogId);
    if (!dialog) return -1;
    x11shot::Screen shot;
    int other = 0;
    if (usersupport::waitUntil([&] { return x11shot::readScreenShowing(dialog, shot); },
                               std::chrono::seconds(20), std::chrono::milliseconds(20)) &&
        x11shot::writePng(shot, file))
        other = x11shot::detailIn(shot, dialog);
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
    return other;
}

// A session on the display: the plate's questions scripted, a queue on the test thread, and an
// experiment window over 96 small datasets with the plate's tool record.
class PlateX11 : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("KALVOR_HEADLESS");
        if (std::string(kvwin::driver().name()) != "x11") GTEST_SKIP() << "no X display";
        ASSERT_TRUE(x11shot::displayAvailable());
        ensureShellStartup();
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        auto* e = new Experiment();
        e->name = "/tmp/kinase96.expm";
        for (int i = 0; i < 96; ++i)
            e->insert(exptest::generated(("well" + std::to_string(i)).c_str(), 3,
                                         [i](int k) { return 10.0 * i + 30.0 * k + 1.0; }));
        e->selection.setSize(e->count() + 1);
        e->modified = 0;
        expWindow_ = std::make_unique<ExpWindow>(e, 0);
        ASSERT_TRUE(exptest::settle(*expWindow_));
        record_ = std::make_unique<ExpWinRec>(expWindow_.get(), ExpWindow::KeyPlate, nullptr);
    }
    void TearDown() override {
        record_.reset();
        expWindow_.reset();
        if (hmq_) WinDestroyMsgQueue(hmq_);
        if (hab_) WinTerminate(hab_);
    }

    ScriptedPlateUi ui_;
    ScopedPlateUi scopedUi_{ui_};
    ScriptedCoreUi coreUi_;
    ScopedCoreUi scopedCore_{coreUi_};
    HAB hab_ = 0;
    HMQ hmq_ = 0;
    std::unique_ptr<ExpWindow> expWindow_;
    std::unique_ptr<ExpWinRec> record_;
};

// What the X window of hwnd shows once the screen shows it as the layer drew it, its messages
// dispatched meanwhile.
bool settledShowing(HWND hwnd, unsigned long window, x11shot::Showing& out) {
    x11shot::Screen screen;
    return windowsupport::pumpUntil([&] { return x11shot::readScreenShowing(hwnd, screen); }) &&
           x11shot::showingNow(window, out);
}

// The plate window is first seen at its full size, over the whole desktop, with its wells drawn:
// the server's first look at it is what it shows once settled (but for the title bar taking the
// active colour).
TEST_F(PlateX11, ThePlateWindowFirstShowsOverTheDesktopPainted) {
    x11shot::FirstShowing watch;
    PlateWindow plate(record_.get());
    x11shot::Showing first, settled;
    ASSERT_TRUE(windowsupport::pumpUntil([&] { return watch.shown(first); }));
    ASSERT_TRUE(settledShowing(plate.window(), first.window, settled));
    const SIZEL desktop = kvwin::driver().desktopSize();
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(first.width, desktop.cx);
    EXPECT_EQ(first.height, desktop.cy);
    ASSERT_EQ(first.pixels.size(), settled.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < first.pixels.size(); ++i) differ += first.pixels[i] != settled.pixels[i];
    EXPECT_LT(differ, settled.pixels.size() / 20) << "first seen unpainted";
}

TEST_F(PlateX11, EachDialogOnTheDisplay) {
    PlateWindow plate(record_.get());
    // The dialogs of its commands place themselves over the active window.
    ASSERT_TRUE(windowsupport::pumpUntil([&] {
        return WinQueryActiveWindow(HWND_DESKTOP) == plate.frame();
    })) << "the plate window never came up active";

    // The Control in column 1, samples 1 to 11 in columns 2 to 12, diluted from 1000 by half.
    PlateModel& m = plate.model();
    for (int c = 0; c < 12; ++c) {
        m.selection.clearAll();
        for (int r = 0; r < 8; ++r) m.selection.set(static_cast<uint32_t>(r * 12 + c));
        plate.assignSample(c == 0 ? TemplateRec::ControlSample : static_cast<uint8_t>(c));
    }
    MPTemplates& set = m.templateSet();
    set.templateAt(0)->dilute(1, 1000.0f, 0.5f, false, false);
    set.valueUnits = "nM";
    set.applyAll();
    plate.onCommand(IDM_PLATEOPT_VIEWTEMPLATE, CMDSRC_MENU);

    struct Shot {
        USHORT command;
        ULONG dialog;
        const char* file;
    };
    const Shot shots[] = {
        {IDM_PLATEEXP_DEFINE, DLG_MICROEXP, "plate-template-definition.png"},
        {IDM_PLATEOPT_WELLCONTENTS, DLG_PLATECON, "plate-display.png"},
        {IDM_PLATEEXP_EXPORTRESULTS, DLG_MPEXPORT, "plate-export.png"},
        {IDM_PLATEEXP_GENERATE, DLG_MPGENERATE, "plate-generate.png"},
        {IDM_WELLS_SELECTALL, 0, nullptr},
        {IDM_TEMPLATE_MORE, DLG_SAMPLENUM, "plate-sample-numbers.png"},
    };
    for (const Shot& s : shots) {
        if (!s.dialog) {
            plate.onCommand(s.command, CMDSRC_MENU);
            continue;
        }
        int detail = 0;
        std::thread user([&] { detail = pictureAndCancel(s.dialog, s.file); });
        plate.onCommand(s.command, CMDSRC_MENU);
        user.join();
        EXPECT_GT(detail, 1000) << s.file;
    }
}

} // namespace
