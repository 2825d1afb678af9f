#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/str.h"
#include "graphics/plot.h"
#include "platform/pmdef.h"

class ColorTable;
class DColBase;
class DataGraph;
class DrawThread;
class GrKey;
class XYBas;

// Marker of a dataset's symbol number (1 to 11) and the reverse.
LONG symbolToMarker(int symbol);
int markerToSymbol(LONG marker);

// The plot of a DataGraph (class id 315, as Plot): reports the datasets' extent to the axes and
// draws each dataset as a polyline, markers and error bars in its colour. Plots of 5000 points
// and more are drawn by a DrawThread when the graph allows it; a paint during such a pass draws
// frame, axes and title without waiting for it and asks the pass to run once more, so the plot
// ends complete.
//
// A dataset's line is cut at the axes: every segment is drawn where it crosses the plot area, in
// the axes' pixel space (after the logarithm of a logarithmic axis), also when both its ends lie
// outside. A point the axes have no place for (not a number, not above 0 on a logarithmic axis)
// is left out, and the line joins its neighbours across it. Markers and error bars are drawn for
// the points within the axes only. A point off the axes beyond a side that the point before it
// lay beyond too adds nothing to the line, and is passed over without a cut: most points of a
// zoomed plot cost a few comparisons.
//
// Per pixel column a dataset's line is drawn through the first, lowest, highest and last point
// of the column only: the same one-pixel polyline as through all of them, at a fraction of the
// cost for large datasets.
class DataPlot : public Plot {
public:
    explicit DataPlot(DataGraph* graph);
    DataPlot(const DataPlot&) = delete;
    DataPlot& operator=(const DataPlot&) = delete;
    // Ends the draw thread's hold on the plot (the thread draws nothing more).
    ~DataPlot() override;

    // Plot::layout under the graph's mutex (none: unguarded); while a draw thread holds it the
    // last layout stands. A layout that moves the axes' pixels counts a new geometry.
    bool layout() override;
    // Plot's zoom and its undoing under the graph's mutex (none: unguarded): a draw thread builds
    // its pass from the axes' ranges under it.
    void zoomTo(const GrRect& pixels) override;
    bool unzoom() override;
    // Frame, axes and title; then the datasets, directly or by the draw thread. Never waits for a
    // draw thread's pass.
    bool draw(HPS hps) override;
    // The selected datasets' extent (and maxLast and totalPoints): every point of finite values
    // (DColBase::dataRange); false, the four values unchanged, without one. Values all alike get
    // a y range about them, points all at one x an x range (widenFlatRange), so that a dataset
    // of one point is ranged about it.
    bool dataRange(double& xLo, double& xHi, double& yLo, double& yHi) override;
    bool axisDataRange(double& lo, double& hi, bool x) override;

    // Draws every dataset into hps with the colour indexes the paint settled. The caller holds
    // the graph's mutex.
    bool drawDatasets(HPS hps);
    // Makes a draw thread and asks the window to start it (UM_START_THREAD); nothing when one is
    // at work.
    void startDrawThread();

    DataGraph* dataGraph() const { return dataGraph_; }
    // The key of the datasets (a member of the plot; null without a graph).
    GrKey* key() const { return key_; }
    // The largest last index of the datasets ranged by the last dataRange (0 without one).
    int maxLast() const { return maxLast_; }
    int totalPoints() const { return totalPoints_; }
    // The thread at work on this plot, or null (window's thread only).
    DrawThread* drawThread() const { return drawThread_; }

    // The colour indexes of the datasets in the window's table, settled by the paint in the
    // window's thread (ColorTable::indexOf may append), and a copy of the table for the thread's
    // presentation space.
    void settleColours(ColorTable& table);
    // The axis titles become the first dataset's units, unless the user has retitled an axis
    // since they were last set this way (window's thread, under the mutex).
    void titleAxesByUnits();

    // Off: every drawn point goes into the polyline (the reference the reduced line is checked
    // and measured against). On by default.
    static std::atomic<bool>& reduceColumns();
    // The number of points, over all passes so far, that a line followed one by one rather than
    // drew straight in or passed over (off the axes on a side of them with the point before).
    static std::atomic<uint64_t>& tracedPoints();

    // True (once) when a paint asked the thread's pass to run again.
    bool takeRepeatRequest() { return repeat_.exchange(false); }
    // The number of layouts so far that moved the axes' pixels (a resize, a zoom); read by the
    // draw thread, counted before the paint of that layout erases the window.
    uint32_t geometry() const { return geometry_.load(); }
    // The thread has ended (or was stopped): a later paint may start another.
    void threadEnded(DrawThread* thread);
    // A copy of the colours for the thread's presentation space.
    std::vector<int32_t> passColours() const;
    // Excludes the rectangle of an opaque key, as taken with the last pass, from hps's clip.
    void clipPassKey(HPS hps) const;

private:
    friend class DrawThread;
    // What a pass draws of one dataset, in pixels: made under the mutex, drawn without it. Its
    // points lie in the pass's buffer.
    struct PassDataset {
        LONG colour = 0;
        uint32_t flags = 0;
        bool thick = false;
        int symbol = 0;
        int size = 1;
        size_t lineAt = 0, lineCount = 0;       // the polylines of the line, a break point between
                                                // two (one-pixel lines: reduced per column)
        size_t markersAt = 0, markersCount = 0; // with markers: every drawn point, repeats in a
                                                // row dropped
        size_t barsAt = 0, barsCount = 0;       // error bars as pairs of ends
    };
    // One drawing pass: the point buffer, allocated once for all the pass's datasets (at most
    // every point of each, and only for what it draws), and what each dataset draws from it.
    struct Pass {
        std::unique_ptr<POINTL[]> points;
        size_t capacity = 0;
        std::vector<PassDataset> datasets;
        uint32_t geometry = 0; // the plot's geometry() the points were mapped with
        bool noMemory = false; // the point buffer could not be allocated
    };

    // The pixels of every dataset (under the mutex; false when stopped, without axes or when the
    // point buffer cannot be allocated: then nothing is drawn).
    bool buildPass(Pass& pass);
    // Maps the dataset's points into the buffer from `at`; the number of buffer points used.
    size_t buildDataset(const XYBas& dataset, Pass& pass, size_t at, PassDataset& out);
    template <class XAt, class YAt>
    size_t mapPoints(const XYBas& dataset, int first, int last, XAt xAt, YAt yAt, POINTL* buffer,
                     PassDataset& out);
    // Draws a pass with solid overpainting lines; stops when keepDrawing is cleared.
    void drawPass(HPS hps, const Pass& pass);
    // The settled colour index of dataset i; -1 when not settled.
    LONG colourIndexOf(int dataset) const;

    DataGraph* dataGraph_ = nullptr;
    GrKey* key_ = nullptr;
    // The key's rectangle that a thread's pass keeps clear, taken by the paint that started it.
    bool passKeyClipped_ = false;
    RECTL passKeyClip_{};
    int maxLast_ = 0;
    bool hasPoints_ = false; // the last dataRange found a point to draw: drawn only then
    int totalPoints_ = 0;
    HPS hps_ = 0;
    DrawThread* drawThread_ = nullptr;
    // A thread's pass that memory refused was told in a box (window's thread): the passes of the
    // paints that follow say it on the status line only, until one draws.
    bool toldNoMemory_ = false;
    std::atomic<bool> repeat_{false};
    std::atomic<uint32_t> geometry_{0};
    // The axes' pixels of the last layout (window's thread, under the mutex).
    std::optional<PixelMap> laidOutX_, laidOutY_;
    Str xTitle_{"X"}, yTitle_{"Y"}; // the axis titles set by titleAxesByUnits
    mutable std::mutex colourLock_;
    std::vector<LONG> colourIndexes_;
    std::vector<int32_t> colourTable_;
};
