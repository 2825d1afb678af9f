#include "experiment/drawthread.h"

#include <cstring>
#include <new>

#include "experiment/datagraph.h"
#include "experiment/dataplot.h"
#include "experiment/explock.h"
#include "graphics/colortable.h"
#include "graphics/graphwindow.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "pmframe/pmmessages.h"

namespace {
// Posted, so they must outlive the message: literals.
constexpr const char* DrawingText = "Drawing dataplot....";
// What the status line and the box say of a pass that memory refused.
constexpr const char* NoMemoryText = "The datasets could not be drawn: there is not enough "
                                     "memory.  Close other experiments or programs, then try "
                                     "again.";
} // namespace

DrawThread::DrawThread(DataPlot* plot)
    : Thread("DrawThread", 0, 0, nullptr, nullptr), plot_(plot) {}

DrawThread::~DrawThread() {
    if (plot_) plot_->threadEnded(this);
}

std::function<void()>& DrawThread::passHook() {
    static std::function<void()> hook;
    return hook;
}

int32_t DrawThread::run() {
    DataPlot* plot = plot_;
    DataGraph* graph = plot ? plot->dataGraph() : nullptr;
    if (!graph) return 1;
    const HWND window = graph->hwnd;
    WinPostMsg(window, UM_STATUS_TEXT, nullptr, const_cast<char*>(DrawingText));
    bool stale = false;
    do {
        DataPlot::Pass pass;
        {
            // The window may stop the pass and wait for this thread while it holds the mutex
            // itself: then the wait ends with the pass.
            ExpLock lock(graph->mutex(), graph->keepDrawing);
            if (graph->mutex() && !lock.held()) break;
            plot->buildPass(pass);
        }
        if (pass.noMemory) {
            noMemory_ = true;
            break;
        }
        if (passHook()) passHook()();
        if (!graph->keepDrawing) break;
        // A layout since the build (a resize, a zoom) moved the axes: drawn now, the pass would
        // leave lines where the datasets no longer are on the picture its paint erased. It is
        // built again instead, which is also the pass that paint asked for.
        stale = plot->geometry() != pass.geometry;
        if (stale) continue;
        const HPS hps = WinGetPS(window);
        if (hps == NULLHANDLE) break;
        // Given back however the drawing ends: a space kept would hold the window's paints.
        try {
            // The window's colour table, so that the colour indexes draw what a paint draws.
            ColorTable table;
            for (int32_t rgb : plot->passColours()) table.append(rgb);
            table.install(hps);
            plot->clipPassKey(hps);
            plot->drawPass(hps, pass);
        } catch (const std::bad_alloc&) {
            WinReleasePS(hps);
            throw;
        }
        WinReleasePS(hps);
        // A layout while the pass drew: what it drew after that paint's erase lies on the old
        // axes, and only another erase takes it away.
        if (plot->geometry() != pass.geometry) WinInvalidateRect(window, nullptr, TRUE);
    } while ((plot->takeRepeatRequest() || stale) && graph->keepDrawing);
    WinPostMsg(window, UM_STATUS_TEXT, nullptr, nullptr);
    return 1;
}

int32_t DrawThread::onFinished() {
    // A pass that memory refused (its point buffer, or anything it threw for) says so on the
    // status line, in place of "Drawing dataplot...." or "Ready", and the first of a row of them in
    // a box: the paint after the box would only fail again. The plot stays empty, so the text
    // stands (a menu looked through puts it back) until the user acts or a pass draws.
    if (DataGraph* graph = plot_ ? plot_->dataGraph() : nullptr) {
        GraphWindow* window = GraphWindow::fromHandle(graph->hwnd);
        if (noMemory_ || failed()) {
            if (window)
                window->showMessage(NoMemoryText);
            else
                WinSendMsg(graph->hwnd, UM_STATUS_TEXT, nullptr, const_cast<char*>(NoMemoryText));
            if (!plot_->toldNoMemory_) {
                plot_->toldNoMemory_ = true;
                showError(NoMemoryText, graph->hwnd);
            }
        } else {
            plot_->toldNoMemory_ = false;
            if (window && std::strcmp(window->message().text(), NoMemoryText) == 0) {
                window->dropMessage();
                window->showStatusHelp(0, nullptr);
            }
        }
    }
    // A paint after the pass's last look at the request: draw the plot again.
    if (plot_ && plot_->takeRepeatRequest()) {
        plot_->threadEnded(this);
        if (DataGraph* graph = plot_->dataGraph(); graph && graph->hwnd)
            WinInvalidateRect(graph->hwnd, nullptr, TRUE);
    }
    return 0;
}
