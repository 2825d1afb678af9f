/*
 * Framed data area of a graph: a composite whose members include an x axis, a y axis and a title,
 * each reached through a pointer. Layout asks the graph for the data range, takes its bounds from
 * the graph, then lays out the members. Zooming maps a pixel rectangle to data through the axes
 * and saves the axis state once in the zoom stream; unzoom reads that state back.
 */
#include "graphics/plot.h"

#include "foundation/classregistry.h"
#include "graphics/graph.h"
#include "graphics/pixels.h"

Plot::Plot() {
    xAxis = new XAxis(0, 100, "X");
    yAxis = new YAxis(0, 100, "Y");
    title = new GrText("", 0, 0x10005);
    add(xAxis);
    add(yAxis);
    add(title);
    layoutFlags |= Handles;
    stateFlags |= Structural | Visible;
}

// The pointers reach the same axes and title as the original's; zoom is default-constructed.
Plot::Plot(const Plot& other)
    : MultiGraphic(other), xAxis(other.xAxis), yAxis(other.yAxis), title(other.title) {}

ObjStream& Plot::read(ObjStream& s) {
    MultiGraphic::read(s);
    // The old pointers may name members that MultiGraphic::read has just deleted. They are cleared
    // before the first matching members are looked up.
    xAxis = nullptr;
    yAxis = nullptr;
    title = nullptr;
    for (int i = 0; i < count(); ++i) {
        Graphic* g = member(i);
        if (!xAxis) xAxis = dynamic_cast<XAxis*>(g);
        if (!yAxis) yAxis = dynamic_cast<YAxis*>(g);
        if (!title) title = dynamic_cast<GrText*>(g);
    }
    return s;
}

BaseObj* Plot::newFromStream(ObjStream& s) {
    return streamFactory<Plot>(s);
}

bool Plot::dataRange(double& xLo, double& xHi, double& yLo, double& yHi) {
    xLo = xHi = yLo = yHi = 0;
    return false;
}

bool Plot::axisDataRange(double& lo, double& hi, bool x) {
    double a = 0, b = 0, c = 0, d = 0;
    const bool ok = dataRange(a, b, c, d);
    lo = x ? a : c;
    hi = x ? b : d;
    return ok;
}

bool Plot::layout() {
    if (graph) graph->plotDataRange(this);
    calcBounds();
    return MultiGraphic::layout();
}

// The title moves by corner2.y + 12 from where it stands, clamped by pixels::add.
void Plot::calcBounds() {
    if (graph) GrRect::assign(static_cast<const GrRect&>(*graph));
    MultiGraphic::calcBounds();
    if (title) title->moveBy(0, pixels::add(corner2.y, 12));
}

bool Plot::draw(HPS hps) {
    if (graph) graph->setClip(false, hps);
    fillBounds(hps, true);
    MultiGraphic::draw(hps);
    return true;
}

bool Plot::edit() {
    return xAxis && yAxis && xAxis->edit();
}

void Plot::describe(Str& out) const {
    out.assign("Plot: ");
    if (title) out.append(title->lineText(0).text());
}

void Plot::setTitle(const char* text) {
    if (title) title->setLineText(text, 0);
}

bool Plot::pixelToData(const Point& p, double& x, double& y) const {
    x = xAxis ? xAxis->toValue(p.x) : 0;
    y = yAxis ? yAxis->toValue(p.y) : 0;
    return true;
}

// A rectangle is rejected unless its second corner lies above and right of the first in data
// terms; NaN values are rejected too. Only the first zoom saves the axes, so unzoom returns to the
// state before any zoom. A failed save stops the zoom.
void Plot::zoomTo(const GrRect& pixels) {
    if (!xAxis || !yAxis) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    pixelToData(pixels.corner1(), x1, y1);
    pixelToData(pixels.corner2, x2, y2);
    if (!(x2 > x1 && y2 > y1)) return;
    if (!zoom.saved && !saveAxes(zoom, xAxis, yAxis)) return;
    xAxis->setRange(x1, x2);
    yAxis->setRange(y1, y2);
    invalidate();
}

bool Plot::unzoom() {
    const bool restored = restoreAxes(zoom, xAxis, yAxis);
    if (restored) invalidate();
    return restored;
}

bool saveAxes(ZoomStream& zoom, XAxis* x, YAxis* y) {
    if (zoom.saved || !x || !y) return false;
    zoom.stream().clear();
    zoom.stream().seekp(0);
    x->writeState(zoom);
    y->writeState(zoom);
    if (zoom.status != ObjStream::Good) return false;
    zoom.saved = true;
    return true;
}

// The axes are read back in the order saveAxes wrote them. saved is cleared even when reading
// fails, so a second restore returns false.
bool restoreAxes(ZoomStream& zoom, XAxis* x, YAxis* y) {
    if (!zoom.saved || !x || !y) return false;
    zoom.stream().clear();
    zoom.stream().seekg(0);
    x->readState(zoom);
    y->readState(zoom);
    zoom.saved = false;
    return zoom.status == ObjStream::Good;
}
