/*
 * A plain experiment window for tests: it makes its frame, places it at the experiment's stored
 * rectangle or at a fixed default, registers with the main window's client, paints the experiment
 * name and its dataset names as lines of text, and passes Window > Next and Previous on to the
 * main window. Closing has two steps: canClose with reason 0 only answers, while any other reason
 * posts UM_WINDOW_CLOSED, leaving the closing to the main window, and answers false.
 */
#include "shell/tests/plainexpwindow.h"

#include <cstring>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "platform/pmframe.h"
#include "platform/pmgpi.h"
#include "resources/kalvormsgs.h"
#include "resources/kalvorres.h"

namespace {
constexpr ULONG FrameFlags =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_NOBYTEALIGN;
// A stored rectangle is used only when both its width and its height exceed this; otherwise the
// window goes to 60, 60 at 480 x 320.
constexpr LONG MinPlacedSize = 100;
constexpr LONG LineHeight = 20;
constexpr LONG Margin = 10;

// An experiment without a name is titled <new>; otherwise the title is its file name with
// extension, without the directory.
Str titleOf(const Experiment* experiment) {
    if (!experiment || experiment->name.isEmpty()) return Str("<new>");
    return experiment->name.fileNameExt();
}
} // namespace

PlainExpWindow::PlainExpWindow(Experiment* experiment, HWND mainClient)
    : PmWindow(ClassName, titleOf(experiment).text()), experiment_(experiment),
      mainClient_(mainClient) {
    // If the frame cannot be made, the window is neither placed nor registered.
    if (!create(FrameFlags, 0, 0)) return;
    // The temporary bound to the const reference lives through the constructor, so a null
    // experiment gives an all-zero rectangle and the default placement.
    const WindowRect& r = experiment_ ? experiment_->windowRect : WindowRect{};
    const LONG cx = r.xRight - r.xLeft;
    const LONG cy = r.yTop - r.yBottom;
    // For example {10, 20, 410, 320} gives 400 x 300 and is used, while {1, 1, 2, 2} gives 1 x 1
    // and falls back.
    if (cx > MinPlacedSize && cy > MinPlacedSize) {
        WinSetWindowPos(frame_, HWND_TOP, r.xLeft, r.yBottom, cx, cy,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    } else {
        WinSetWindowPos(frame_, HWND_TOP, 60, 60, 480, 320,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    }
    // Sent, not posted, so the main window lists this window before the constructor returns.
    if (mainClient_)
        WinSendMsg(mainClient_, UM_ADD_WINDOW, static_cast<ExpWindowLink*>(this), nullptr);
}

PlainExpWindow::~PlainExpWindow() = default;

bool PlainExpWindow::agreesToClose() {
    // Without an experiment there is nothing to save, so the window agrees.
    return !experiment_ || experiment_->querySave();
}

bool PlainExpWindow::canClose(int reason) {
    // A running job blocks closing whatever the reason.
    if (!threads_.allDone() || !agreesToClose()) return false;
    if (reason == 0) return true;
    if (mainClient_)
        WinPostMsg(mainClient_, UM_WINDOW_CLOSED, static_cast<ExpWindowLink*>(this), nullptr);
    // Answers false so the frame does not close itself; the close follows from the main window's
    // answer to the posted report.
    return false;
}

bool PlainExpWindow::save() {
    return experiment_ && experiment_->save();
}

MRESULT PlainExpWindow::onPaint() {
    RECTL area{};
    HPS hps = WinBeginPaint(window_, 0, &area);
    if (!hps) return nullptr;
    RECTL all{};
    WinQueryWindowRect(window_, &all);
    WinFillRect(hps, &all, CLR_WHITE);
    GpiSetColor(hps, CLR_DARKBLUE);
    // y grows upward, so the first baseline sits one margin and one line below the top.
    LONG y = all.yTop - Margin - LineHeight;
    const auto line = [&](const char* text) {
        POINTL at{Margin, y};
        GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(text)), const_cast<char*>(text));
        y -= LineHeight;
    };
    if (experiment_) {
        line(experiment_->name.text());
        // Drawing stops once the next line would start at or below the bottom edge.
        for (int i = 0; i < experiment_->count() && y > 0; ++i) {
            const auto* dataset = static_cast<const DataObject*>(experiment_->at(i));
            Str text("  ");
            if (dataset) text.append(dataset->name.text());
            line(text.text());
        }
    }
    WinEndPaint(hps);
    return nullptr;
}

MRESULT PlainExpWindow::onCommand(USHORT commandId, USHORT source) {
    if ((commandId == IDM_WINDOW_NEXT || commandId == IDM_WINDOW_PREVIOUS) && mainClient_) {
        // The window passes itself as mp1, so the main window steps from it.
        WinSendMsg(mainClient_, commandId, static_cast<ExpWindowLink*>(this), nullptr);
        return nullptr;
    }
    return PmWindow::onCommand(commandId, source);
}
