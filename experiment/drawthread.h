#pragma once

#include <functional>

#include "pmframe/thread.h"

class DataPlot;

// Draws the datasets of a large plot off the window's thread: "Drawing dataplot...." in the
// status line, the graph's mutex, a presentation space of the window with its colour table,
// drawDatasets, the mutex released, "Ready". A paint during the pass asks for one more pass; a
// pass that a layout moved the axes under is not drawn but built again, and one that it moved
// them under while drawing has the window painted afresh. The thread changes nothing the
// window's thread owns; the status texts are posted, never sent.
class DrawThread : public Thread {
public:
    explicit DrawThread(DataPlot* plot);
    // Tells the plot that it has no thread any more (the plot may start another).
    ~DrawThread() override;

    int32_t run() override;
    // In the window's thread after the pass: a pass that memory refused is told (see the source);
    // repaints when a paint came after the last pass.
    int32_t onFinished() override;

    DataPlot* plot() const { return plot_; }
    // Forgets the plot (its graph goes); the thread then draws nothing more.
    void detach() { plot_ = nullptr; }

    // Tests hold a pass here: called in the thread after the pass was built (under the mutex,
    // released by now), before it is drawn.
    static std::function<void()>& passHook();

private:
    DataPlot* plot_;
    bool noMemory_ = false; // a pass's point buffer could not be allocated: nothing was drawn
};
