// The graph windows on the display, for the README's images (scripts/docimages.sh): a graph with
// titled linear axes, one with titled logarithmic axes, and the colour tool over the second. The
// windows stay until the program is ended, or for the seconds given as the first argument.

#include <chrono>
#include <cstdlib>
#include <memory>

#include "graphics/axis.h"
#include "graphics/colortool.h"
#include "graphics/graph.h"
#include "graphics/graphicsclasses.h"
#include "graphics/graphwindow.h"
#include "graphics/plot.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"

namespace {

// A plot over a given data range: the graph windows have no datasets of their own.
class RangePlot : public Plot {
public:
    bool dataRange(double& xLo, double& xHi, double& yLo, double& yHi) override {
        xLo = x1, xHi = x2, yLo = y1, yHi = y2;
        return true;
    }
    double x1 = 0, x2 = 1, y1 = 0, y2 = 1;
};

class RangeGraph : public Graph {
public:
    using Graph::Graph;
    Plot* newPlot() override { return new RangePlot(); }
};

struct Showing {
    const char* title;
    bool logarithmic;
    double x1, x2, y1, y2;
    const char* plotTitle;
    const char* xTitle;
    const char* yTitle;
    LONG x, y;
};

class ShowcaseWindow : public GraphWindow {
public:
    explicit ShowcaseWindow(const Showing& s) : GraphWindow(s.title), showing_(s) {}
    Graph* newGraph() override { return new RangeGraph(&host()); }

    // The frame, the plot with its range and titles.
    bool open() {
        if (!create(0, 0)) return false;
        auto* plot = static_cast<RangePlot*>(currentPlot());
        if (!plot) return false;
        plot->x1 = showing_.x1, plot->x2 = showing_.x2;
        plot->y1 = showing_.y1, plot->y2 = showing_.y2;
        plot->setTitle(showing_.plotTitle);
        plot->xAxis->setTitle(showing_.xTitle);
        plot->yAxis->setTitle(showing_.yTitle);
        for (Axis* a : {static_cast<Axis*>(plot->xAxis), static_cast<Axis*>(plot->yAxis)}) {
            a->flags |= Axis::MinorOnAxis;
            if (showing_.logarithmic) a->flags |= Axis::Logarithmic;
        }
        return true;
    }
    // At its own place, once the window has placed itself.
    void place() {
        WinSetWindowPos(frame(), HWND_TOP, showing_.x, showing_.y, 600, 500,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW);
        invalidate();
    }

private:
    Showing showing_;
};

// Dispatches the thread's messages for the milliseconds given, or (0) until WM_QUIT.
void pump(HAB hab, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    QMSG q{};
    while (milliseconds == 0 || std::chrono::steady_clock::now() < end) {
        if (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
            if (q.msg == WM_QUIT) return;
            WinDispatchMsg(hab, &q);
        } else {
            DosSleep(10);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 0;
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    registerGraphicsClasses();
    {
        // Side by side at the top of a 1280 by 1024 screen; the colour tool below them.
        ShowcaseWindow linear({"Graph: linear axes", false, -0.5, 12.5, -40, 115,
                               "Fluorescence decay", "Time (min)", "Intensity (a.u.)", 20, 500});
        ShowcaseWindow logarithmic({"Graph: logarithmic axes", true, 0.02, 300, 0.01, 10,
                                    "Dose response", "Concentration (uM)", "Rate (1/s)", 660, 500});
        if (!linear.open() || !logarithmic.open()) return 1;
        pump(hab, 500);
        linear.place();
        logarithmic.place();

        // The colour tool over the second graph.
        ColorTool* colors = ColorTool::open(logarithmic.colorTable(), logarithmic.window());
        if (colors && colors->window()) {
            pump(hab, 300);
            WinSetWindowPos(colors->window(), HWND_TOP, 20, 20, 0, 0, SWP_MOVE | SWP_SHOW);
        }
        pump(hab, seconds * 1000);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
