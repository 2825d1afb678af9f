#include "experiment/dataplot.h"

#include <cmath>
#include <cstring>

#include "core/dcolbase.h"
#include "core/xybas.h"
#include "experiment/datagraph.h"
#include "experiment/drawthread.h"
#include "experiment/explock.h"
#include "experiment/grkey.h"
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

void appendDistinct(std::vector<POINTL>& to, const POINTL& p) {
    if (to.empty() || !samePoint(to.back(), p)) to.push_back(p);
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
    return Plot::layout();
}

bool DataPlot::dataRange(double& xLo, double& xHi, double& yLo, double& yHi) {
    if (!dataGraph_) return Plot::dataRange(xLo, xHi, yLo, yHi);
    const DColBase& datasets = dataGraph_->datasets();
    int last = 0;
    datasets.dataRange(last, xLo, xHi, yLo, yHi);
    maxLast_ = last;
    totalPoints_ = datasets.pointCount(2);
    if (maxLast_ < 1 || xLo == xHi) return false;
    if (yLo == yHi) {
        yLo = -1;
        yHi = 1;
    }
    return true;
}

bool DataPlot::axisDataRange(double& lo, double& hi, bool x) {
    double a = 0, b = 0, c = 0, d = 0;
    const bool ok = dataRange(a, b, c, d);
    lo = x ? a : c;
    hi = x ? b : d;
    if (ok && lo <= 0 && hi > 0) {
        const int digits =
            static_cast<int>(std::floor(std::log10(static_cast<double>(maxLast_)))) + 1;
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
    if (maxLast_ > 0) {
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

bool DataPlot::buildPass(std::vector<PassDataset>& pass) {
    pass.clear();
    if (!dataGraph_ || !xAxis || !yAxis) return false;
    const DColBase& datasets = dataGraph_->datasets();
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
        if (!buildDataset(*d, out)) return false;
        if (!out.markers.empty()) pass.push_back(std::move(out));
    }
    return dataGraph_->keepDrawing;
}

bool DataPlot::buildDataset(const XYBas& d, PassDataset& out) {
    const int first = d.firstIndex(RANGE_NOT_OMITTED);
    const int last = d.lastIndex(RANGE_NOT_OMITTED);
    const bool line = (out.flags & DF_LINE) != 0;
    // A one-pixel line through the first, lowest, highest and last point of each pixel column is
    // the same line as through all of them; wider lines join their segments and keep every point.
    const bool reduce = !out.thick && reduceColumns();
    const bool bars = (out.flags & ErrorBarFlags) != 0;
    POINTL colFirst{}, colLow{}, colHigh{}, colLast{};
    int lowAt = 0, highAt = 0;
    bool column = false;
    auto flush = [&]() {
        if (!column) return;
        appendDistinct(out.line, colFirst);
        if (lowAt <= highAt) {
            appendDistinct(out.line, colLow);
            appendDistinct(out.line, colHigh);
        } else {
            appendDistinct(out.line, colHigh);
            appendDistinct(out.line, colLow);
        }
        appendDistinct(out.line, colLast);
        column = false;
    };
    int n = 0;
    for (int i = first; i <= last; ++i) {
        if ((i & (CheckEvery - 1)) == 0 && !dataGraph_->keepDrawing) return true;
        int px = 0, py = 0;
        if (!xAxis->toPixel(d.x(i), px)) continue;
        if (!yAxis->toPixel(d.y(i), py)) continue;
        const POINTL p{px, py};
        ++n;
        appendDistinct(out.markers, p);
        if (line) {
            if (!reduce) {
                out.line.push_back(p);
            } else if (column && px == colFirst.x) {
                colLast = p;
                if (py < colLow.y) colLow = p, lowAt = n;
                if (py > colHigh.y) colHigh = p, highAt = n;
            } else {
                flush();
                colFirst = colLow = colHigh = colLast = p;
                lowAt = highAt = n;
                column = true;
            }
        }
        if (bars) addErrorBars(d, i, p, out);
    }
    flush();
    // One visible point still draws a polyline of one point.
    if (line && out.line.size() == 1 && n > 0) out.line.push_back(out.line.front());
    return true;
}

void DataPlot::addErrorBars(const XYBas& d, int i, const POINTL& p, PassDataset& out) {
    auto bar = [&](const POINTL& to) {
        out.bars.push_back(p);
        out.bars.push_back(to);
    };
    int pixel = 0;
    if (i < d.yErrors.count()) {
        const double e = std::fabs(d.yErrors[i]);
        if ((out.flags & DF_YERR_UP) && yAxis->toPixel(d.y(i) + e, pixel)) bar({p.x, pixel});
        if ((out.flags & DF_YERR_DOWN) && yAxis->toPixel(d.y(i) - e, pixel)) bar({p.x, pixel});
    }
    if (i < d.xErrors.count()) {
        const double e = std::fabs(d.xErrors[i]);
        if ((out.flags & DF_XERR_LEFT) && xAxis->toPixel(d.x(i) - e, pixel)) bar({pixel, p.y});
        if ((out.flags & DF_XERR_RIGHT) && xAxis->toPixel(d.x(i) + e, pixel)) bar({pixel, p.y});
    }
}

void DataPlot::drawPass(HPS hps, const std::vector<PassDataset>& pass) {
    GpiSetMix(hps, FM_OVERPAINT);
    GpiSetLineType(hps, LINETYPE_SOLID);
    for (const PassDataset& d : pass) {
        if (!dataGraph_ || !dataGraph_->keepDrawing) return;
        GpiSetColor(hps, d.colour);
        if ((d.flags & DF_LINE) && !d.line.empty()) {
            GpiSetLineWidth(hps, d.thick ? LINEWIDTH_THICK : LINEWIDTH_NORMAL);
            GpiMove(hps, &d.line.front());
            GpiPolyLine(hps, static_cast<LONG>(d.line.size()), d.line.data());
            GpiSetLineWidth(hps, LINEWIDTH_NORMAL);
        }
        if (d.flags & DF_MARKERS) {
            GpiSetMarkerSet(hps, LCID_DEFAULT);
            GpiSetMarker(hps, symbolToMarker(d.symbol));
            const FIXED side = DEFAULT_MARKER_BOX << 16;
            const int factor = d.size > 1 ? d.size : 1;
            const SIZEF box{side * factor, side * factor};
            GpiSetMarkerBox(hps, &box);
            GpiPolyMarker(hps, static_cast<LONG>(d.markers.size()), d.markers.data());
        }
        if (!d.bars.empty()) {
            GpiSetLineWidth(hps, LINEWIDTH_NORMAL);
            for (size_t k = 0; k + 1 < d.bars.size(); k += 2) {
                GpiMove(hps, &d.bars[k]);
                GpiLine(hps, &d.bars[k + 1]);
            }
        }
    }
}

bool DataPlot::drawDatasets(HPS hps) {
    hps_ = hps;
    if (key_) key_->clipOut(hps);
    std::vector<PassDataset> pass;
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
