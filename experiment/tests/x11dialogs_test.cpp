// The Plot Options tool and the Experiment Definition dialog on a real X display (run under a
// virtual server by the X11 test entry), saved as screenshots into the build tree.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "experiment/expcoreui.h"
#include "experiment/expdefdlg.h"
#include "experiment/expwindow.h"
#include "experiment/plotopdlg.h"
#include "platform/driver.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"
#include "resources/expdialogs.h"
#include "resources/experimentres.h"
#include "x11shot.h"

namespace {

// Builds 120 points at x = 0 to 119 with y = start * e^(-rate * x). For example, start 1.0 and
// rate 0.02 give y about 0.368 at x = 50. The range is updated only after both arrays are set.
DataObject* decay(const char* name, double start, double rate) {
    auto* d = new DataObject();
    d->name = name;
    d->xUnit = "Time (s)";
    d->yUnit = "Absorbance";
    const int n = 120;
    DoubleArray xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        xs[i] = i;
        ys[i] = start * std::exp(-rate * i);
    }
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    return d;
}

TEST(DialogsX11, PlotOptionsAndExperimentDefinitionOnTheDisplay) {
    // Cleared before the driver is asked for its name; the test skips unless that driver is the
    // X11 one.
    unsetenv("KALVOR_HEADLESS");
    if (std::string(kvwin::driver().name()) != "x11") GTEST_SKIP() << "no X display";
    ASSERT_TRUE(x11shot::displayAvailable());
    ensureCoreStartup();
    ScopedCoreUi scoped(experimentCoreUi());
    // The queue outlives the inner block, so the experiment window and its tools are destroyed
    // while it still exists.
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    {
        auto* e = new Experiment();
        e->name = "/tmp/kinetics.expm";
        e->description = "Pseudo-first-order decay at four concentrations";
        e->variableName = "Concentration (uM)";
        e->insert(decay("run 1", 1.0, 0.02));
        e->insert(decay("run 2", 0.8, 0.04));
        e->insert(decay("run 3", 0.6, 0.08));
        // The second run is drawn with markers.
        e->dataset(1)->flags |= DF_MARKERS;
        e->selection.setSize(4);
        e->windowRect = WindowRect{20, 300, 820, 1000};
        ExpWindow w(e, 0);
        // Dispatches messages until the window's worker threads have all finished, before any tool
        // is opened.
        windowsupport::pumpUntil([&] { return w.threads().count() == 0; });

        w.onCommand(IDM_PLOT_OPTIONS, 0);
        ExpWinRec* record = w.findTool(ExpWindow::KeyPlotOptions);
        ASSERT_TRUE(record && record->tool());
        // The cast relies on the plot options record holding a PlotOpDlg.
        auto* options = static_cast<PlotOpDlg*>(record->tool());
        // A three-bit list with bits 0 and 1 set selects the first two runs in the dialog's
        // dataset list.
        Bitlist two(3);
        two.set(0);
        two.set(1);
        options->datasets().selectFlagged(&two);
        x11shot::Screen screen;
        ASSERT_TRUE(windowsupport::pumpUntil([&] {
            return x11shot::readScreenShowing(options->window(), screen);
        })) << "the plot options never showed as drawn";
        EXPECT_TRUE(x11shot::writePng(screen, "plot_options_x11.png"));
        // More than 1000 pixels differing from the centre colour shows that the dialog is not
        // blank.
        EXPECT_GT(x11shot::detailIn(screen, options->window()), 1000);
        WinSendMsg(options->window(), WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
        // Waits until the cancelled tool's record is gone before the modal dialog opens.
        windowsupport::pumpUntil([&] { return !w.findTool(ExpWindow::KeyPlotOptions); });

        // The definition dialog runs modally; a second thread takes the picture and ends it.
        int detail = 0;
        std::thread user([&] {
            const HWND dialog = usersupport::waitForDialog(DLG_EXPDEF);
            if (!dialog) return;
            x11shot::Screen shot;
            if (usersupport::waitUntil([&] { return x11shot::readScreenShowing(dialog, shot); },
                                       std::chrono::seconds(20), std::chrono::milliseconds(20)) &&
                x11shot::writePng(shot, "experiment_definition_x11.png"))
                detail = x11shot::detailIn(shot, dialog);
            // Posted rather than sent, so the cancel is handled by the dialog's own thread. Cancel
            // is posted whether or not the picture was taken.
            WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
        });
        // Blocks in the dialog's modal loop until the posted cancel ends it.
        ExpDefDlg::run(*e);
        user.join();
        // detail is read only after join, so the other thread's write is visible. It stays 0 if
        // the shot or the PNG failed.
        EXPECT_GT(detail, 1000);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
