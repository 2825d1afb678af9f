/*
 * Implements the top graphic of a graph window, which keeps the data ranges in xMin..yMax and
 * passes window requests to its GraphHost. addPlot makes this graph the current one before newPlot
 * creates the plot, so graphics made then take it as their graph; the destructor forgets it again.
 * Drawing needs a fixed order of calls: draw builds a clip region from the bounds, setClip
 * switches it on or off in between, and endDraw takes it off and destroys it. Without a host,
 * colours, the menu and RGB values fall back to fixed defaults.
 */
#include "graphics/graph.h"

#include "foundation/objstream.h"
#include "graphics/colortable.h"
#include "graphics/graphhost.h"
#include "graphics/pixels.h"
#include "graphics/plot.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"

Graph::Graph(GraphHost* window)
    : MultiGraphic(this), host(window), hwnd(window ? window->clientHandle() : NULLHANDLE),
      name("Graph") {
    // With Pickable cleared, Graphic::hitTest never lists the graph itself, only what its members
    // report.
    stateFlags &= ~Pickable;
}

Graph::Graph() : MultiGraphic(this) {}

// The clip region stays with the original: the copy starts with none, so the two never destroy the
// same region.
Graph::Graph(const Graph& other)
    : MultiGraphic(this), host(other.host), hwnd(other.hwnd), xMin(other.xMin), xMax(other.xMax),
      yMin(other.yMin), yMax(other.yMax), currentPlot(other.currentPlot), name(other.name) {}

Graph::~Graph() {
    // There is no presentation space during destruction, so the region is destroyed with
    // NULLHANDLE.
    if (clipRegion != NULLHANDLE) GpiDestroyRegion(NULLHANDLE, clipRegion);
    deleteOwned();
    // After this, currentGraphOrNull no longer returns this graph, and currentGraph exits instead
    // of returning it.
    forgetCurrentGraph(this);
}

// Both parts of the record are read before the status is checked. The window handle and clip state
// are cleared even when the read fails, but the ranges and name change only on a good read.
ObjStream& Graph::read(ObjStream& s) {
    Graphic::read(s);
    double r[4]{};
    s.getArray(r, 4);
    Str n;
    n.read(s);
    hwnd = NULLHANDLE;
    clipRegion = NULLHANDLE;
    clipSet = false;
    if (s.status != ObjStream::Good) return s;
    xMin = r[0], xMax = r[1], yMin = r[2], yMax = r[3];
    name = n;
    return s;
}

ObjStream& Graph::write(ObjStream& s) const {
    Graphic::write(s);
    s.put(xMin);
    s.put(xMax);
    s.put(yMin);
    s.put(yMax);
    name.write(s);
    return s;
}

Plot* Graph::newPlot() {
    return new Plot();
}

void Graph::addPlot() {
    setCurrentGraph(this);
    currentPlot = newPlot();
    add(currentPlot);
}

// Takes the window rectangle when there is a window, shrinks it and raises it by 20 pixels, then
// lays out the members. For example, a rectangle of 0..500 by 0..400 gives a = 60 and b = 48, so
// the bounds become 60..440 by 68..372.
bool Graph::layout() {
    if (hwnd != NULLHANDLE) {
        RECTL rc{};
        if (WinQueryWindowRect(hwnd, &rc)) assignRectl(&rc);
    }
    // The plot area leaves 12% of the window on each side (GrRect::inflate(-a, -b), saturating).
    const auto a = static_cast<int64_t>(static_cast<double>(pixels::width(*this)) * 0.24) / 2;
    const auto b = static_cast<int64_t>(static_cast<double>(pixels::height(*this)) * 0.24) / 2;
    x = pixels::add(x, a);
    y = pixels::add(y, b);
    corner2.x = pixels::sub(corner2.x, a);
    corner2.y = pixels::sub(corner2.y, b);
    moveBy(0, 20);
    return MultiGraphic::layout();
}

// Each draw replaces the previous region. A failed creation is stored as NULLHANDLE so that
// setClip and endDraw skip it. clipSet stays false until setClip applies the region.
bool Graph::draw(HPS hps) {
    RECTL rc{};
    toRectl(rc);
    if (clipRegion != NULLHANDLE) GpiDestroyRegion(hps, clipRegion);
    clipRegion = GpiCreateRegion(hps, 1, &rc);
    if (clipRegion == HRGN_ERROR) clipRegion = NULLHANDLE;
    clipSet = false;
    applyColors(hps);
    return MultiGraphic::draw(hps);
}

void Graph::endDraw(HPS hps) {
    // The clip is taken off the presentation space before its region is destroyed.
    if (clipSet) GpiSetClipRegion(hps, NULLHANDLE, nullptr);
    if (clipRegion != NULLHANDLE) GpiDestroyRegion(hps, clipRegion);
    clipRegion = NULLHANDLE;
    clipSet = false;
    MultiGraphic::endDraw(hps);
}

void Graph::describe(Str& out) const {
    out.assign("Graph: ");
    out.append(name.text());
}

// Unlike Graphic::color, there is no parent to ask: an own index of -1 falls to the host's colour,
// then to 1 or 0.
int Graph::color(bool foreground) const {
    const int own = foreground ? foreColor : backColor;
    if (own != -1) return own;
    if (host) return host->color(foreground);
    return foreground ? 1 : 0;
}

void Graph::setColors(int back, int fore, bool withMembers) {
    MultiGraphic::setColors(back, fore, withMembers);
    if (host) host->setBackColor(back);
}

bool Graph::edit() {
    return currentPlot ? currentPlot->edit() : false;
}

HWND Graph::popupMenu() {
    return host ? host->popupMenu() : NULLHANDLE;
}

void Graph::setXRange(double lo, double hi) {
    // Equal ends are ignored so the range never becomes empty; lo greater than hi is still
    // accepted.
    if (lo != hi) xMin = lo, xMax = hi;
}

void Graph::setYRange(double lo, double hi) {
    if (lo != hi) yMin = lo, yMax = hi;
}

void Graph::setRanges(double xlo, double xhi, double ylo, double yhi) {
    setXRange(xlo, xhi);
    setYRange(ylo, yhi);
}

void Graph::plotDataRange(Plot* p) {
    if (p) p->dataRange(xMin, xMax, yMin, yMax);
}

void Graph::widenX(double lo, double hi) {
    if (lo < xMin) xMin = lo;
    if (hi > xMax) xMax = hi;
}

void Graph::widenY(double lo, double hi) {
    if (lo < yMin) yMin = lo;
    if (hi > yMax) yMax = hi;
}

void Graph::widenRanges(double xlo, double xhi, double ylo, double yhi) {
    widenX(xlo, xhi);
    widenY(ylo, yhi);
}

void Graph::xRange(double& lo, double& hi) const {
    lo = xMin, hi = xMax;
}

void Graph::yRange(double& lo, double& hi) const {
    lo = yMin, hi = yMax;
}

void Graph::ranges(double& xlo, double& xhi, double& ylo, double& yhi) const {
    xRange(xlo, xhi);
    yRange(ylo, yhi);
}

// A stored range with lo > 0 is used as it stands. A range that is all zero or negative gives
// 0.1..1 and false. Otherwise lo starts at hi and drops to the lowest low of any plot's data. For
// example, the range -5..10 with plot data 2..8 gives 2..10 and true.
bool Graph::positiveRange(double& lo, double& hi, bool x) {
    if (x)
        xRange(lo, hi);
    else
        yRange(lo, hi);
    if (lo > 0) return true;
    if (hi <= 0) {
        lo = 0.1, hi = 1.0;
        return false;
    }
    lo = hi;
    const GraphicList list = plots();
    for (int i = 0; i < list.count(); ++i) {
        double plo = 0, phi = 0;
        // plots() lists only members that passed dynamic_cast to Plot.
        static_cast<Plot*>(list.graphicAt(i))->axisDataRange(plo, phi, x);
        if (plo < lo) lo = plo;
        if (phi > hi) hi = phi;
    }
    return lo > 0;
}

GraphicList Graph::plots() const {
    GraphicList list = GraphicList::nonOwning();
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i); g && g->kind() == KindPlot && dynamic_cast<Plot*>(g))
            list.insert(g);
    return list;
}

int32_t Graph::rgbAt(int index) const {
    return host ? host->colorTable().rgbAt(index) : -3;
}

bool Graph::pixelToData(const Point& p, double& x, double& y) const {
    return currentPlot ? currentPlot->pixelToData(p, x, y) : false;
}

void Graph::setTitle(const char* text) {
    if (currentPlot) currentPlot->setTitle(text);
}

// out is emptied and made non-owning first. With fromWindow and a host, the result covers every
// graph of the window. KindGraph gives only this graph; any other kind asks each member.
void Graph::collectKindAll(GraphicList& out, int k, bool fromWindow) {
    out.freeAll();
    out.setNotOwner(true);
    if (fromWindow && host) {
        collectKindInWindow(out, k);
        return;
    }
    if (k == KindGraph) {
        out.insert(this);
        return;
    }
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i)) g->collectKind(out, k);
}

// Appends to out without emptying it first.
void Graph::collectKindInWindow(GraphicList& out, int k) {
    out.setNotOwner(true);
    if (GraphicList* all = host ? host->graphs() : nullptr)
        for (int i = 0; i < all->count(); ++i)
            if (Graphic* g = all->graphicAt(i)) g->collectKind(out, k);
}

void Graph::setClip(bool on, HPS hps) {
    if (on) {
        // clipSet becomes true only when the region was really set, so switching off resets the
        // clip only after a successful switch on.
        if (clipRegion != NULLHANDLE && !clipSet)
            clipSet = GpiSetClipRegion(hps, clipRegion, nullptr) != RGN_ERROR;
    } else if (clipSet) {
        GpiSetClipRegion(hps, NULLHANDLE, nullptr);
        clipSet = false;
    }
}
