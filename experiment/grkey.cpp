#include "experiment/grkey.h"

#include "core/dataobject.h"
#include "core/dcolbase.h"
#include "core/xybas.h"
#include "experiment/datagraph.h"
#include "experiment/dataplot.h"
#include "experiment/explock.h"
#include "experiment/fit/keytable.h"
#include "graphics/colortable.h"
#include "graphics/font.h"
#include "graphics/graph.h"
#include "graphics/graphwindow.h"
#include "graphics/pstextcanvas.h"
#include "platform/pmgpi.h"
#include "resources/kalvorres.h"

namespace {

// The frame lies this much outside the key's rectangle (in total, half on each side).
constexpr int FrameWidth = 10;
constexpr int FrameHeight = 4;
// The key's upper-right corner lies this far inside the graph's.
constexpr int Margin = 20;
// Room for the line sample in the first column, in pixels.
constexpr int SampleRoom = 45;

} // namespace

GrKey::GrKey(DColBase* datasetsShown, HMTX dataMutex)
    : datasets(datasetsShown), rows(datasetsShown ? datasetsShown->count() + 4 : 4, 10),
      mutex(dataMutex) {
    stateFlags &= ~Visible;
    layer = 20;
    if (datasets) included = datasets->selection;
}

Equation* GrKey::firstModel() const {
    if (!datasets) return nullptr;
    for (int i = 0; i < datasets->count(); ++i)
        if (auto* d = dynamic_cast<DataObject*>(datasets->dataset(i)))
            return d->models.count() > 0 ? d->currentModel() : nullptr;
    return nullptr;
}

void GrKey::buildTable() {
    rows.freeAll();
    rowStyles_.clear();
    if (!datasets) return;
    ExpLock lock(mutex);
    if (contents & FromSelection) {
        included = datasets->selection;
        contents &= static_cast<uint16_t>(~FromSelection);
    }
    buildKeyTable(rows, *datasets, included, contents, parameterMask, (style & Header) != 0);
    for (int i = 0; i < datasets->count(); ++i) {
        if (!included.test(static_cast<uint32_t>(i))) continue;
        const XYBas* d = datasets->dataset(i);
        if (!d) continue;
        rowStyles_.push_back({d->colour, d->flags, d->thickLine != 0, d->markerSymbol});
    }
}

void GrKey::measure() {
    buildTable();
    const HPS hps = getPS();
    FontList* fonts = fontList();
    int resolution = 96;
    charWidth = 8;
    if (hps != NULLHANDLE && fonts) {
        fonts->realize(hps);
        fontIndex_ = fonts->add(face.text(), 0, size, hps);
        fonts->select(fontIndex_, hps);
        int height = 0, average = 0;
        Font::metrics(hps, height, average);
        if (average > 0) charWidth = average;
        int xResolution = 0, yResolution = 0;
        fontResolution(hps, xResolution, yResolution);
        if (yResolution > 0) resolution = yResolution;
    }
    if (rows.count() > 0) {
        const int room = SampleRoom / charWidth + 1;
        if (rows.columnWidth(0, 0) < room) rows.setColumnWidth(0, room);
    }
    tableWidth = rows.widthInPixels(charWidth);
    rowHeight = resolution / (linesPerInch > 0 ? linesPerInch : 8);
    if (hps != NULLHANDLE) releasePS(hps);
}

void GrKey::calcBounds() {
    measure();
    const int32_t w = tableWidth + FrameWidth;
    const int32_t h = (rows.count() + 1) * rowHeight;
    const int32_t right = graph ? graph->corner2.x : 0;
    const int32_t top = graph ? graph->corner2.y : 0;
    x = right - (w + Margin);
    y = top - (h + Margin);
    corner2.x = x + w;
    corner2.y = y + h;
    if (stateFlags & UserMoved) GrRect::moveBy(dragOffset.x, dragOffset.y);
}

void GrKey::dragBy(const Point& offset) {
    if (!(stateFlags & UserMoved)) dragOffset.x = dragOffset.y = 0;
    dragOffset.moveByPoint(offset);
    Graphic::dragBy(offset);
}

HWND GrKey::popupMenu() {
    auto* dataGraph = dynamic_cast<DataGraph*>(graph);
    GraphWindow* w = dataGraph ? dataGraph->window() : nullptr;
    return w ? static_cast<HWND>(w->resource(IDR_KEY_POPUP)) : NULLHANDLE;
}

uint32_t GrKey::toggle() {
    if (isVisible()) {
        setState(Visible | Movable | Selected, false);
    } else {
        setState(Visible | Movable, true);
    }
    return stateFlags;
}

bool GrKey::show() {
    if (isVisible()) return false;
    setState(Visible | Movable, true);
    return true;
}

bool GrKey::home() {
    if (!(stateFlags & UserMoved)) return false;
    dragOffset.x = dragOffset.y = 0;
    stateFlags &= ~UserMoved;
    return true;
}

bool GrKey::clipRect(RECTL& out) const {
    if (!(style & Opaque) || !isVisible()) return false;
    GrRect frame(*this);
    frame.inflate(FrameWidth, FrameHeight);
    frame.toRectl(out);
    return true;
}

void GrKey::clipOut(HPS hps) {
    RECTL r{};
    if (clipRect(r)) GpiExcludeClipRectangle(hps, &r);
}

bool GrKey::draw(HPS hps) {
    const LONG saved = GpiSavePS(hps);
    FontList* fonts = fontList();
    if (fonts) fonts->select(fontIndex_, hps);
    applyColors(hps);
    GpiSetTextAlignment(hps, TA_LEFT, TA_HALF);
    setCharAngle(hps, 0);
    GpiSetMarkerSet(hps, LCID_DEFAULT);

    GrRect frame(*this);
    frame.inflate(FrameWidth, FrameHeight);
    const POINTL upperLeft{frame.x, frame.corner2.y}, lowerRight{frame.corner2.x, frame.y};
    if (style & Opaque) {
        GpiSetColor(hps, color(false));
        GpiMove(hps, &upperLeft);
        GpiBox(hps, DRO_OUTLINEFILL, &lowerRight, 0, 0);
    }
    GpiSetColor(hps, color(true));

    PsTextCanvas canvas(hps);
    POINTL at{x, corner2.y};
    int line = 0;
    auto drawLine = [&](int index) {
        canvas.moveTo(at);
        rows.draw(canvas, charWidth, rowHeight, index, index, -at.x);
    };
    if (style & Header) {
        for (; line < 2 && line < rows.count(); ++line) {
            at.y -= rowHeight;
            drawLine(line);
        }
    }
    ColorTable* table = colorTable();
    for (size_t row = 0; line < rows.count() && row < rowStyles_.size(); ++line, ++row) {
        const RowStyle& s = rowStyles_[row];
        at.y -= rowHeight;
        GpiSetColor(hps, table ? table->indexOf(s.rgb) : color(true));
        if (contents & KeyContents::Symbol) {
            const POINTL end{at.x + SampleLength, at.y};
            if (s.flags & DF_LINE) {
                GpiSetLineWidth(hps, s.thick ? LINEWIDTH_THICK : LINEWIDTH_NORMAL);
                GpiMove(hps, &at);
                GpiLine(hps, &end);
                GpiSetLineWidth(hps, LINEWIDTH_NORMAL);
            }
            if (s.flags & DF_MARKERS) {
                GpiSetMarker(hps, symbolToMarker(s.symbol));
                GpiMarker(hps, &end);
            }
        }
        drawLine(line);
    }
    if (style & Frame) {
        GpiSetColor(hps, color(true));
        GpiMove(hps, &upperLeft);
        GpiBox(hps, DRO_OUTLINE, &lowerRight, 0, 0);
    }
    GpiRestorePS(hps, saved);
    clipOut(hps);
    return Graphic::draw(hps);
}
