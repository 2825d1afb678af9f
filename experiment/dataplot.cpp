#include "experiment/dataplot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "core/dcolbase.h"
#include "core/flatrange.h"
#include "core/xybas.h"
#include "experiment/datagraph.h"
#include "experiment/drawthread.h"
#include "experiment/explock.h"
#include "experiment/grkey.h"
#include "experiment/segmentclip.h"
#include "graphics/colortable.h"
#include "platform/pmgpi.h"
#include "platform/pmsem.h"
#include "platform/pmwin.h"
#include "resources/kalvormsgs.h"

namespace {

// Plots of this many points and more go to a draw thread when the graph allows it.
constexpr int ThreadedPoints = 5000;
// The drawing loops look at keepDrawing this often (points).
constexpr int CheckEvery = 4096;
constexpr uint32_t ErrorBarFlags = DF_YERR_UP | DF_YERR_DOWN | DF_XERR_LEFT | DF_XERR_RIGHT;

bool samePoint(const POINTL& a, const POINTL& b) {
    return a.x == b.x && a.y == b.y;
}

} // namespace

LONG symbolToMarker(int symbol) {
    switch (symbol) {
    case 1:
        return MARKSYM_SMALLCIRCLE;
    case 2:
        return MARKSYM_DIAMOND;
    case 3:
        return MARKSYM_SQUARE;
    case 4:
        return MARKSYM_CROSS;
    case 5:
        return MARKSYM_PLUS;
    case 6:
        return MARKSYM_EIGHTPOINTSTAR;
    case 7:
        return MARKSYM_DOT;
    case 8:
        return MARKSYM_SIXPOINTSTAR;
    case 10:
        return MARKSYM_SOLIDDIAMOND;
    case 11:
        return MARKSYM_SOLIDSQUARE;
    default:
        return MARKSYM_DEFAULT;
    }
}

int markerToSymbol(LONG marker) {
    static constexpr int symbols[] = {4, 5, 2, 3, 8, 6, 10, 11, 7, 1};
    if (marker >= 1 && marker <= 10) return symbols[marker - 1];
    return 9;
}

std::atomic<bool>& DataPlot::reduceColumns() {
    static std::atomic<bool> on{true};
    return on;
}

std::atomic<uint64_t>& DataPlot::tracedPoints() {
    static std::atomic<uint64_t> count{0};
    return count;
}

DataPlot::DataPlot(DataGraph* graph) : dataGraph_(graph) {
    if (!graph) return;
    key_ = new GrKey(&graph->datasets(), graph->mutex());
    add(key_);
    const DColBase& datasets = graph->datasets();
    totalPoints_ = datasets.pointCount(2);
    setTitle(datasets.name.text());
    titleAxesByUnits();
}

void DataPlot::titleAxesByUnits() {
    if (!dataGraph_ || dataGraph_->datasets().count() == 0) return;
    const XYBas* first = dataGraph_->datasets().dataset(0);
    if (!first) return;
    auto retitle = [](Axis* axis, Str& last, const Str& unit) {
        if (!axis || !axis->title) return;
        if (std::strcmp(axis->title->lineText(0).text(), last.text()) != 0)
            return; // retitled by the user: left alone
        axis->setTitle(unit.text());
        last = unit;
    };
    retitle(xAxis, xTitle_, first->xUnit);
    retitle(yAxis, yTitle_, first->yUnit);
}

DataPlot::~DataPlot() {
    if (drawThread_) drawThread_->detach();
}

bool DataPlot::layout() {
    const HMTX mutex = dataGraph_ ? dataGraph_->mutex() : 0;
    ExpLock lock(mutex);
    const bool laidOut = Plot::layout();
    // Against the last layout rather than the axes before this one: a zoom sets the axes' ranges
    // before its paint lays them out.
    if (xAxis && yAxis) {
        const PixelMap x = xAxis->pixelMap();
        const PixelMap y = yAxis->pixelMap();
        if (laidOutX_ != x || laidOutY_ != y) {
            laidOutX_ = x;
            laidOutY_ = y;
            ++geometry_;
        }
    }
    return laidOut;
}

void DataPlot::zoomTo(const GrRect& pixels) {
    ExpLock lock(dataGraph_ ? dataGraph_->mutex() : 0);
    Plot::zoomTo(pixels);
}

bool DataPlot::unzoom() {
    ExpLock lock(dataGraph_ ? dataGraph_->mutex() : 0);
    return Plot::unzoom();
}

bool DataPlot::dataRange(double& xLo, double& xHi, double& yLo, double& yHi) {
    if (!dataGraph_) return Plot::dataRange(xLo, xHi, yLo, yHi);
    const DColBase& datasets = dataGraph_->datasets();
    int last = 0;
    // Without a point of finite values the axes keep the range they have.
    hasPoints_ = datasets.dataRange(last, xLo, xHi, yLo, yHi);
    maxLast_ = hasPoints_ ? last : 0;
    totalPoints_ = datasets.pointCount(2);
    if (!hasPoints_) return false;
    // Values all alike, and points all at one x (a dataset of one point has both), get a range
    // about them (-1 to 1 about 0): any fixed range would leave them off the axis, and an axis of
    // one value cannot be laid out. The x extent is not rounded to single precision: only equal
    // ends are flat there.
    if (xLo == xHi) widenFlatRange(xLo, xHi);
    widenFlatRange(yLo, yHi);
    return true;
}

bool DataPlot::axisDataRange(double& lo, double& hi, bool x) {
    double a = 0, b = 0, c = 0, d = 0;
    const bool ok = dataRange(a, b, c, d);
    lo = x ? a : c;
    hi = x ? b : d;
    if (ok && lo <= 0 && hi > 0) {
        // The decimal digits of maxLast: 1 for the 0 of datasets of one point each.
        int digits = 1;
        for (int rest = maxLast_; rest >= 10; rest /= 10) ++digits;
        lo = hi / std::pow(10.0, digits);
        return true;
    }
    return false;
}

bool DataPlot::draw(HPS hps) {
    if (!dataGraph_) return Plot::draw(hps);
    dataGraph_->keepDrawing = true;
    ExpLock lock(dataGraph_->mutex());
    Plot::draw(hps);
    applyColors(hps);
    if (hasPoints_) {
        if (ColorTable* table = colorTable()) settleColours(*table);
        // The key's place as this paint drew it, for a thread's pass to keep clear.
        RECTL clip{};
        const bool clipped = key_ && key_->clipRect(clip);
        {
            std::lock_guard<std::mutex> guard(colourLock_);
            passKeyClipped_ = clipped;
            passKeyClip_ = clip;
        }
        if (totalPoints_ >= ThreadedPoints && dataGraph_->threaded()) {
            if (drawThread_) {
                // This paint erased what the pass drew so far: the thread draws once more.
                repeat_ = true;
            } else {
                startDrawThread();
            }
        } else {
            drawDatasets(hps);
        }
    }
    return true;
}

void DataPlot::settleColours(ColorTable& table) {
    const DColBase& datasets = dataGraph_->datasets();
    std::vector<LONG> indexes;
    indexes.reserve(static_cast<size_t>(datasets.count()));
    for (int i = 0; i < datasets.count(); ++i) {
        const XYBas* d = datasets.dataset(i);
        indexes.push_back(d ? table.indexOf(d->colour) : 0);
    }
    std::vector<int32_t> colours;
    for (int i = 0; i < table.used; ++i) colours.push_back(table.rgbAt(i));
    std::lock_guard<std::mutex> guard(colourLock_);
    colourIndexes_ = std::move(indexes);
    colourTable_ = std::move(colours);
}

std::vector<int32_t> DataPlot::passColours() const {
    std::lock_guard<std::mutex> guard(colourLock_);
    return colourTable_;
}

LONG DataPlot::colourIndexOf(int dataset) const {
    std::lock_guard<std::mutex> guard(colourLock_);
    if (dataset < 0 || dataset >= static_cast<int>(colourIndexes_.size())) return -1;
    return colourIndexes_[static_cast<size_t>(dataset)];
}

void DataPlot::clipPassKey(HPS hps) const {
    std::lock_guard<std::mutex> guard(colourLock_);
    if (passKeyClipped_) GpiExcludeClipRectangle(hps, &passKeyClip_);
}

namespace {

// Stands between two polylines of a dataset's line in the pass's buffer; no drawn point is there.
constexpr POINTL LineBreak{INT32_MIN, INT32_MIN};

bool isLineBreak(const POINTL& p) {
    return p.x == LineBreak.x && p.y == LineBreak.y;
}

// The buffer points a dataset of n points may need: its line (each point with the place where
// the segment to it enters the axes, where it leaves them and a break), its markers and its error
// bars (two ends for each bar flag at every point).
size_t pointsNeeded(const XYBas& d, size_t n) {
    size_t need = 0;
    if (d.flags & DF_LINE) need += 3 * n;
    if (d.flags & DF_MARKERS) need += n;
    const uint32_t bars = d.flags & ErrorBarFlags;
    need += 2 * n * static_cast<size_t>(std::popcount(bars));
    return need;
}

// Appends p unless it repeats the last point appended.
inline void appendDistinct(POINTL* to, size_t& count, const POINTL& p) {
    if (count == 0 || !samePoint(to[count - 1], p)) to[count++] = p;
}

// A one-pixel line reduced per pixel column: of each run of points in one column only the
// first, lowest, highest and last are kept, in the order they came (repeats in a row dropped).
// Through them the line sets the same pixels as through every point of the run. The line may be
// broken into several polylines, LineBreak between them.
class ColumnReducer {
public:
    explicit ColumnReducer(POINTL* out) : out_(out) {}
    // The line's next point, at pixel (px, py); `order` rises from one point of a column to the
    // next.
    void add(LONG px, LONG py, int order) {
        if (open_ && px == x_) {
            last_ = py;
            if (py < low_)
                low_ = py, lowAt_ = order;
            else if (py > high_)
                high_ = py, highAt_ = order;
        } else {
            close();
            if (broken_) {
                if (count_ > 0) out_[count_++] = LineBreak;
                broken_ = false;
            }
            x_ = px;
            first_ = low_ = high_ = last_ = py;
            lowAt_ = highAt_ = order;
            open_ = true;
        }
    }
    // Ends the polyline: the next point begins another.
    void breakLine() {
        close();
        open_ = false;
        broken_ = true;
    }
    // Ends the open column; the number of points written.
    size_t finish() {
        close();
        open_ = false;
        return count_;
    }

private:
    void close() {
        if (!open_) return;
        appendDistinct(out_, count_, {x_, first_});
        if (lowAt_ <= highAt_) {
            appendDistinct(out_, count_, {x_, low_});
            appendDistinct(out_, count_, {x_, high_});
        } else {
            appendDistinct(out_, count_, {x_, high_});
            appendDistinct(out_, count_, {x_, low_});
        }
        appendDistinct(out_, count_, {x_, last_});
    }

    POINTL* out_;
    size_t count_ = 0;
    bool open_ = false;
    bool broken_ = false;
    LONG x_ = 0, first_ = 0, low_ = 0, high_ = 0, last_ = 0;
    int lowAt_ = 0, highAt_ = 0;
};

// A line through every point (wide lines, and the reference of the reduced one), broken like the
// reduced one.
class EveryPointLine {
public:
    explicit EveryPointLine(POINTL* out) : out_(out) {}
    void add(LONG px, LONG py, int) {
        if (broken_) {
            if (count_ > 0) out_[count_++] = LineBreak;
            broken_ = false;
        }
        out_[count_++] = {px, py};
    }
    void breakLine() { broken_ = true; }
    size_t finish() { return count_; }

private:
    POINTL* out_;
    size_t count_ = 0;
    bool broken_ = false;
};

// What point i adds to a dataset's line: up to three points (where the segment to it enters the
// axes, where it leaves them, the point itself), then perhaps a break. Their order in a column:
// i - 1 for where the segment enters (a column of its own after a break, before point i or where
// the segment leaves), i for the others (each after point i - 1 or where the segment entered).
struct LineStep {
    POINTL points[3];
    int order[3];
    int count = 0;
    bool breaks = false;
};

// Writes a step into a line (a ColumnReducer or an EveryPointLine).
template <class Line>
inline void apply(Line& line, const LineStep& step) {
    for (int k = 0; k < step.count; ++k)
        line.add(step.points[k].x, step.points[k].y, step.order[k]);
    if (step.breaks) line.breakLine();
}

// Follows a dataset's line from point to point for the points that are not simply the next one
// within the axes after another one within them (the loops draw those straight away): a segment
// that leaves or enters the axes is cut at their edge, one that crosses them with both ends outside
// keeps the part between, one that misses them breaks the line. A point that the axes have no place
// for (not a number, not above 0 on a logarithmic axis) is a gap that the line joins across, as
// if the point were not there. A point beyond a side of the axes that the last point lay beyond
// too is passed over without a cut: of a zoomed plot most points are such.
class LineTracer {
public:
    LineTracer(const PixelMap& x, const PixelMap& y)
        : x_(x), y_(y), box_{static_cast<double>(x.start()), static_cast<double>(y.start()),
                             static_cast<double>(x.end()), static_cast<double>(y.end())},
          beyond_{below(x.start()), below(y.start()), box_.right + 1, box_.top + 1} {}

    // Whether the last point that was no gap lay within the axes: then the next point within
    // them only continues the line.
    bool lastInside() const { return lastInside_; }
    // The last point within the axes that the loop drew straight away.
    void keep(double x, double y) {
        lastX_ = x;
        lastY_ = y;
    }
    // Passes over the points from `from` to at most `to` while each lies beyond a side of the
    // axes that the point before it lay beyond too: the segment to such a point misses the axes
    // and the line is broken there already, so it adds nothing. Gaps among them pass too. The
    // last of them that is no gap becomes the last point, the start of the next segment. The
    // first point not passed over (to + 1 when all were); a point within the axes, a point that
    // may make a segment across them, or a gap in x takes a step. A few comparisons a point, on
    // copies in registers, and y is read only where x lies within the axes' columns: the long runs
    // of points off a zoomed plot pass here.
    template <class XAt, class YAt>
    int passOver(int from, int to, XAt xAt, YAt yAt) {
        unsigned sides = lastSides_;
        if (sides == 0) return from;
        const PixelMap x = x_, y = y_;
        const ClipBox beyond = beyond_;
        int i = from;
        for (; i <= to; ++i) {
            double u = 0, v = 0;
            if (!x.place(xAt(i), u)) break;
            unsigned next = xSidesOf(beyond, u);
            if ((next & sides) == 0) {
                // Beside the axes or within their columns: y decides. A gap in y passes with
                // the sides of its x, and is no last point (below).
                if (y.place(yAt(i), v)) next |= ySidesOf(beyond, v);
                if ((next & sides) == 0) break;
            }
            // The next segment starts here: from beyond a corner it may cross another side.
            // Passed over on x alone, the sides are those of x only: fewer to share, never wrong.
            sides = next;
        }
        // The last point passed over that is no gap; the gaps after it passed as the line joins
        // across them. Its sides are taken whole again.
        for (int k = i - 1; k >= from; --k) {
            const double lx = xAt(k), ly = yAt(k);
            double u = 0, v = 0;
            if (x.place(lx, u) && y.place(ly, v)) {
                lastSides_ = xSidesOf(beyond, u) | ySidesOf(beyond, v);
                keep(lx, ly);
                break;
            }
        }
        return i;
    }
    // The line's next point i at (x, y): what it adds to the line. Out of line, so that the loops
    // over the points within the axes stay small.
    [[gnu::noinline]] LineStep step(int i, double x, double y) {
        LineStep out;
        ++steps_;
        double u = 0, v = 0;
        if (!x_.place(x, u) || !y_.place(y, v)) return out; // a gap
        const LONG px = PixelMap::toCoordinate(u), py = PixelMap::toCoordinate(v);
        const bool inside =
            x_.start() <= px && px <= x_.end() && y_.start() <= py && py <= y_.end();
        double lastU = 0, lastV = 0, t0 = 0, t1 = 0;
        if (hasLast_ && !(lastInside_ && inside) && x_.place(lastX_, lastU) &&
            y_.place(lastY_, lastV) && clipSegment(box_, lastU, lastV, u, v, t0, t1)) {
            if (!lastInside_) put(out, at(lastU, lastV, u, v, t0), i - 1); // enters
            if (!inside) put(out, at(lastU, lastV, u, v, t1), i);          // leaves
        }
        if (inside)
            put(out, {px, py}, i);
        else
            out.breaks = true;
        hasLast_ = true;
        lastInside_ = inside;
        lastSides_ = inside ? 0 : xSidesOf(beyond_, u) | ySidesOf(beyond_, v);
        keep(x, y);
        return out;
    }
    // The number of steps taken.
    uint64_t steps() const { return steps_; }

private:
    // The sides of the axes that a place lies beyond (the sides of `beyond`), one bit each, left
    // and right for x, below and above for y: such a point lies off the axes once truncated to
    // its pixel, and off the box the segments are cut by, so two points beyond one side bound a
    // segment that misses them.
    static unsigned xSidesOf(const ClipBox& beyond, double u) {
        const unsigned left = u < beyond.left, right = u >= beyond.right;
        return left | right << 1;
    }
    static unsigned ySidesOf(const ClipBox& beyond, double v) {
        const unsigned under = v < beyond.bottom, over = v >= beyond.top;
        return under << 2 | over << 3;
    }
    // The place below which a point lies before the axis's first pixel: truncation takes a place
    // above -1 to pixel 0.
    static double below(int32_t start) { return start > 0 ? start : start - 1.0; }
    static void put(LineStep& out, const POINTL& p, int order) {
        out.points[out.count] = p;
        out.order[out.count++] = order;
    }
    // The pixel at t of the segment (u0, v0) to (u1, v1), an end of the part within the axes,
    // kept on them whatever the rounding.
    POINTL at(double u0, double v0, double u1, double v1, double t) const {
        auto on = [](double place, int32_t start, int32_t end) {
            const int32_t p = PixelMap::toCoordinate(place);
            return p < start ? start : p > end ? end : p;
        };
        return {on(u0 + t * (u1 - u0), x_.start(), x_.end()),
                on(v0 + t * (v1 - v0), y_.start(), y_.end())};
    }

    // Copies of the loop's maps.
    const PixelMap x_;
    const PixelMap y_;
    ClipBox box_;
    // Beyond its sides a place is off the axes once truncated (below left and bottom, at or above
    // right and top).
    ClipBox beyond_;
    bool hasLast_ = false, lastInside_ = false;
    unsigned lastSides_ = 0; // the sides the last point lay beyond (none when within the axes)
    double lastX_ = 0, lastY_ = 0;
    uint64_t steps_ = 0;
};

} // namespace

bool DataPlot::buildPass(Pass& pass) {
    pass.datasets.clear();
    pass.geometry = geometry_.load();
    if (!dataGraph_ || !xAxis || !yAxis) return false;
    const DColBase& datasets = dataGraph_->datasets();
    // One buffer for the whole pass, sized by what the datasets draw; pages never written are
    // never touched.
    size_t need = 0;
    for (int i = 0; i < datasets.count(); ++i) {
        const XYBas* d = datasets.dataset(i);
        if (!d) continue;
        const int first = d->firstIndex(RANGE_NOT_OMITTED);
        const int last = d->lastIndex(RANGE_NOT_OMITTED);
        if (last >= first) need += pointsNeeded(*d, static_cast<size_t>(last - first) + 1);
    }
    if (pass.capacity < need || !pass.points) {
        pass.points.reset(new (std::nothrow) POINTL[need > 0 ? need : 1]);
        pass.capacity = pass.points ? need : 0;
        pass.noMemory = !pass.points;
        if (!pass.points) return false;
    }
    size_t at = 0;
    for (int i = 0; i < datasets.count() && dataGraph_->keepDrawing; ++i) {
        const XYBas* d = datasets.dataset(i);
        if (!d) continue;
        PassDataset out;
        out.colour = colourIndexOf(i);
        if (out.colour < 0) continue; // not yet settled by a paint: the next paint draws it
        out.flags = d->flags;
        out.thick = d->thickLine != 0;
        out.symbol = d->markerSymbol;
        out.size = d->markerSize;
        const size_t used = buildDataset(*d, pass, at, out);
        if (used > 0) {
            pass.datasets.push_back(out);
            at += used;
        }
    }
    return dataGraph_->keepDrawing;
}

size_t DataPlot::buildDataset(const XYBas& d, Pass& pass, size_t at, PassDataset& out) {
    const int first = d.firstIndex(RANGE_NOT_OMITTED);
    const int last = d.lastIndex(RANGE_NOT_OMITTED);
    if (last < first) return 0;
    const int n = last - first + 1;
    // Beyond the counted need (the datasets changed since): left undrawn.
    if (pass.capacity - at < pointsNeeded(d, static_cast<size_t>(n))) return 0;
    POINTL* buffer = pass.points.get() + at;
    // Stored values are read straight from their arrays; a dataset that computes its points (no
    // stored y) goes through its accessors. A stored y means x and y are the plain ones, so an
    // empty x array is the implicit x0 + i * dx.
    const double* ys = d.storedY(first, n);
    const double* xs = ys ? d.storedX(first, n) : nullptr;
    auto yStored = [ys, first](int i) { return ys[i - first]; };
    size_t used = 0;
    if (ys && xs) {
        used = mapPoints(
            d, first, last, [xs, first](int i) { return xs[i - first]; }, yStored, buffer, out);
    } else if (ys && d.xArray.empty()) {
        const double x0 = d.x0, dx = d.dx;
        used = mapPoints(
            d, first, last, [x0, dx](int i) { return x0 + i * dx; }, yStored, buffer, out);
    } else {
        used = mapPoints(
            d, first, last, [&d](int i) { return d.x(i); }, [&d](int i) { return d.y(i); }, buffer,
            out);
    }
    // mapPoints placed them from the dataset's start in the buffer.
    out.lineAt += at;
    out.markersAt += at;
    out.barsAt += at;
    return used;
}

template <class XAt, class YAt>
size_t DataPlot::mapPoints(const XYBas& d, int first, int last, XAt xAt, YAt yAt, POINTL* buffer,
                           PassDataset& out) {
    const size_t n = static_cast<size_t>(last - first) + 1;
    const bool line = (out.flags & DF_LINE) != 0;
    const bool markers = (out.flags & DF_MARKERS) != 0;
    const bool bars = (out.flags & ErrorBarFlags) != 0;
    // The dataset's regions of the buffer: line, markers, bars.
    POINTL* lineAt = buffer;
    POINTL* markersAt = lineAt + (line ? 3 * n : 0);
    POINTL* barsAt = markersAt + (markers ? n : 0);
    size_t lines = 0, marks = 0, barEnds = 0;
    const PixelMap xMap = xAxis->pixelMap();
    const PixelMap yMap = yAxis->pixelMap();
    // A one-pixel line through the first, lowest, highest and last point of each pixel column is
    // the same line as through all of them; wider lines join their segments and keep every point.
    const bool reduce = !out.thick && reduceColumns();
    ColumnReducer columns(lineAt);
    EveryPointLine every(lineAt);
    LineTracer tracer(xMap, yMap);
    const std::atomic<bool>& keepDrawing = dataGraph_->keepDrawing;
    const bool lineOnly = line && reduce && !markers && !bars;
    if (lineOnly) {
        // The usual large dataset, a thin line only: the loop without the other cases. A point
        // within the axes after one within them goes straight into the line; the tracer passes
        // over runs off the axes and is asked about the others, and learns of the last point that
        // went straight in only then.
        bool onAxes = false;   // the last point that was no gap lay within the axes
        int asked = first - 1; // the last point the tracer was asked about or passed over
        for (int i = first; i <= last; ++i) {
            if ((i & (CheckEvery - 1)) == 0 && !keepDrawing) break;
            int px = 0, py = 0;
            if (onAxes && xMap.map(xAt(i), px) && yMap.map(yAt(i), py)) {
                columns.add(px, py, i);
                continue;
            }
            if (!onAxes) {
                // Up to the next look at keepDrawing; the tracer keeps the last of them.
                const int next = tracer.passOver(i, std::min(last, i | (CheckEvery - 1)), xAt, yAt);
                if (next > i) {
                    i = asked = next - 1;
                    continue;
                }
            }
            // Every point since the last one asked about went straight in.
            if (asked < i - 1) tracer.keep(xAt(i - 1), yAt(i - 1));
            apply(columns, tracer.step(i, xAt(i), yAt(i)));
            asked = i;
            onAxes = tracer.lastInside();
        }
    }
    auto bar = [&](const POINTL& from, const POINTL& to) {
        barsAt[barEnds++] = from;
        barsAt[barEnds++] = to;
    };
    for (int i = lineOnly ? last + 1 : first; i <= last; ++i) {
        if ((i & (CheckEvery - 1)) == 0 && !keepDrawing) break;
        const double x = xAt(i), y = yAt(i);
        int px = 0, py = 0;
        const bool inside = xMap.map(x, px) && yMap.map(y, py);
        if (line) {
            if (!inside || !tracer.lastInside()) {
                if (tracer.passOver(i, i, xAt, yAt) == i) {
                    const LineStep step = tracer.step(i, x, y);
                    if (reduce)
                        apply(columns, step);
                    else
                        apply(every, step);
                }
            } else {
                if (reduce)
                    columns.add(px, py, i);
                else
                    every.add(px, py, i);
                tracer.keep(x, y);
            }
        }
        // Markers and error bars only of the points within the axes.
        if (!inside) continue;
        const POINTL p{px, py};
        if (markers) appendDistinct(markersAt, marks, p);
        if (bars) {
            int pixel = 0;
            if (i < d.yErrors.count()) {
                const double e = std::fabs(d.yErrors[i]);
                if ((out.flags & DF_YERR_UP) && yMap.map(y + e, pixel)) bar(p, {p.x, pixel});
                if ((out.flags & DF_YERR_DOWN) && yMap.map(y - e, pixel)) bar(p, {p.x, pixel});
            }
            if (i < d.xErrors.count()) {
                const double e = std::fabs(d.xErrors[i]);
                if ((out.flags & DF_XERR_LEFT) && xMap.map(x - e, pixel)) bar(p, {pixel, p.y});
                if ((out.flags & DF_XERR_RIGHT) && xMap.map(x + e, pixel)) bar(p, {pixel, p.y});
            }
        }
    }
    if (line) lines = reduce ? columns.finish() : every.finish();
    tracedPoints().fetch_add(tracer.steps(), std::memory_order_relaxed);
    if (lines + marks + barEnds == 0) return 0;
    // The dataset's points lie together: markers and bars move down behind the line.
    const size_t base = static_cast<size_t>(lineAt - buffer);
    out.lineAt = base;
    out.lineCount = lines;
    out.markersAt = base + lines;
    if (marks > 0 && markersAt != lineAt + lines)
        std::memmove(lineAt + lines, markersAt, marks * sizeof(POINTL));
    out.markersCount = marks;
    out.barsAt = out.markersAt + marks;
    if (barEnds > 0 && barsAt != lineAt + lines + marks)
        std::memmove(lineAt + lines + marks, barsAt, barEnds * sizeof(POINTL));
    out.barsCount = barEnds;
    return lines + marks + barEnds;
}

void DataPlot::drawPass(HPS hps, const Pass& pass) {
    GpiSetMix(hps, FM_OVERPAINT);
    GpiSetLineType(hps, LINETYPE_SOLID);
    for (const PassDataset& d : pass.datasets) {
        if (!dataGraph_ || !dataGraph_->keepDrawing) return;
        GpiSetColor(hps, d.colour);
        if ((d.flags & DF_LINE) && d.lineCount > 0) {
            const POINTL* line = pass.points.get() + d.lineAt;
            GpiSetLineWidth(hps, d.thick ? LINEWIDTH_THICK : LINEWIDTH_NORMAL);
            // Each polyline from its first point (one point alone draws that point).
            for (size_t from = 0; from < d.lineCount;) {
                size_t to = from;
                while (to < d.lineCount && !isLineBreak(line[to])) ++to;
                if (to > from) {
                    GpiMove(hps, &line[from]);
                    GpiPolyLine(hps, static_cast<LONG>(to - from), &line[from]);
                }
                from = to + 1;
            }
            GpiSetLineWidth(hps, LINEWIDTH_NORMAL);
        }
        if ((d.flags & DF_MARKERS) && d.markersCount > 0) {
            GpiSetMarkerSet(hps, LCID_DEFAULT);
            GpiSetMarker(hps, symbolToMarker(d.symbol));
            const FIXED side = DEFAULT_MARKER_BOX << 16;
            const int factor = d.size > 1 ? d.size : 1;
            const SIZEF box{side * factor, side * factor};
            GpiSetMarkerBox(hps, &box);
            GpiPolyMarker(hps, static_cast<LONG>(d.markersCount), pass.points.get() + d.markersAt);
        }
        if (d.barsCount > 0) {
            const POINTL* ends = pass.points.get() + d.barsAt;
            GpiSetLineWidth(hps, LINEWIDTH_NORMAL);
            for (size_t k = 0; k + 1 < d.barsCount; k += 2) {
                GpiMove(hps, &ends[k]);
                GpiLine(hps, &ends[k + 1]);
            }
        }
    }
}

bool DataPlot::drawDatasets(HPS hps) {
    hps_ = hps;
    if (key_) key_->clipOut(hps);
    Pass pass;
    buildPass(pass);
    drawPass(hps, pass);
    hps_ = 0;
    return true;
}

void DataPlot::startDrawThread() {
    if (drawThread_ || !dataGraph_) return;
    drawThread_ = new DrawThread(this);
    const HWND window = dataGraph_->hwnd;
    if (!window) {
        DrawThread* thread = drawThread_;
        drawThread_ = nullptr;
        thread->detach();
        delete thread;
        return;
    }
    WinSendMsg(window, UM_START_THREAD, drawThread_, this);
}

void DataPlot::threadEnded(DrawThread* thread) {
    if (drawThread_ == thread) drawThread_ = nullptr;
}
