/*
 * Implements the base behaviour of every graphic: a stream record of the bounds, layer, colours
 * and flags, moves, colour inheritance, hit tests and the selection frame. A graphic made without
 * a graph takes the current graph at that moment, so setCurrentGraph must come before its members
 * are created. Every window service (presentation space, colour table, fonts, status line) is
 * reached through graph->host, and gives null or 0 without one.
 */
#include "graphics/graphic.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "graphics/colortable.h"
#include "graphics/graph.h"
#include "graphics/graphhost.h"
#include "graphics/multigraphic.h"
#include "graphics/pixels.h"
#include "platform/pmdos.h"
#include "platform/pmgpi.h"

namespace {
Graph* theCurrentGraph = nullptr;
} // namespace

void setCurrentGraph(Graph* g) {
    // Passing null ends the process with status 1; currentGraph exits the same way when no graph
    // is set, and currentGraphOrNull is for callers that can do without one.
    if (!g) std::exit(1);
    theCurrentGraph = g;
}

Graph* currentGraph() {
    if (!theCurrentGraph) std::exit(1);
    return theCurrentGraph;
}

Graph* currentGraphOrNull() {
    return theCurrentGraph;
}

void forgetCurrentGraph(const Graph* g) {
    // Only the graph that is current is cleared, so destroying any other graph leaves the current
    // one alone.
    if (theCurrentGraph == g) theCurrentGraph = nullptr;
}

// Takes whatever graph is current at creation, possibly null.
Graphic::Graphic() : graph(theCurrentGraph) {}

Graphic::Graphic(Graph* g) : graph(g) {
    setCurrentGraph(g);
}

// The parent pointer is copied, but the copy is not added to the parent's members.
Graphic::Graphic(const Graphic& other)
    : GrRect(other), graph(other.graph), parent(other.parent), layer(other.layer),
      foreColor(other.foreColor), backColor(other.backColor), layoutFlags(other.layoutFlags),
      stateFlags(other.stateFlags) {}

Graphic::~Graphic() {
    // The graphic leaves its parent's member list so that list keeps no pointer to a destroyed
    // graphic.
    if (parent) parent->remove(this);
}

// The whole record is read before anything is assigned. A failed stream, or any corner outside the
// storable range, leaves the graphic unchanged; the range failure also sets the stream to
// ReadFailed.
ObjStream& Graphic::read(ObjStream& s) {
    GrRect bounds;
    bounds.read(s);
    int32_t v[5]{};
    s.getArray(v, 5);
    if (s.status != ObjStream::Good) return s;
    if (!isStorableCoordinate(bounds.x) || !isStorableCoordinate(bounds.y) ||
        !isStorableCoordinate(bounds.corner2.x) || !isStorableCoordinate(bounds.corner2.y)) {
        s.status = ObjStream::ReadFailed;
        return s;
    }
    GrRect::assign(bounds);
    layer = v[0];
    foreColor = v[1];
    backColor = v[2];
    layoutFlags = static_cast<uint32_t>(v[3]);
    stateFlags = static_cast<uint32_t>(v[4]);
    return s;
}

ObjStream& Graphic::write(ObjStream& s) const {
    // A layout may have moved a graphic read near the edge of the range beyond it: stored at the
    // edge, what is written still reads.
    auto edge = [](int32_t v) { return std::clamp(v, -MaxStoredCoordinate, MaxStoredCoordinate); };
    GrRect::fromCorners(edge(x), edge(y), edge(corner2.x), edge(corner2.y)).write(s);
    s.put<int32_t>(layer);
    s.put<int32_t>(foreColor);
    s.put<int32_t>(backColor);
    s.put<uint32_t>(layoutFlags);
    s.put<uint32_t>(stateFlags);
    return s;
}

BaseObj* Graphic::newFromStream(ObjStream& s) {
    return streamFactory<Graphic>(s);
}

// An unselected graphic draws nothing here. The selection frame is drawn between save and restore
// so its mix, line type and pattern do not last beyond it.
bool Graphic::draw(HPS hps) {
    if (!isSelected()) return true;
    const LONG saved = GpiSavePS(hps);
    applyColors(hps);
    drawSelection(hps);
    GpiRestorePS(hps, saved);
    return true;
}

void Graphic::moveBy(int32_t dx, int32_t dy) {
    x = pixels::add(x, dx);
    y = pixels::add(y, dy);
    corner2.x = pixels::add(corner2.x, dx);
    corner2.y = pixels::add(corner2.y, dy);
}

// Moving by the difference from x, y places the lower-left corner at px, py and takes the other
// corner with it.
void Graphic::moveTo(int32_t px, int32_t py) {
    moveBy(pixels::sub(px, x), pixels::sub(py, y));
}

void Graphic::dragBy(const Point& offset) {
    moveBy(offset.x, offset.y);
    stateFlags |= UserMoved;
}

// -1 means inherit: the own index, then the parent chain, then 1 or 0 at the top.
int Graphic::color(bool foreground) const {
    const int own = foreground ? foreColor : backColor;
    if (own != -1) return own;
    if (parent) return parent->color(foreground);
    return foreground ? 1 : 0;
}

void Graphic::setColors(int back, int fore, bool) {
    backColor = back;
    foreColor = fore;
}

void Graphic::resetColors(bool) {
    backColor = -1;
    foreColor = -1;
}

// The base graphic has nothing to collect, so out is only emptied.
void Graphic::collect(GraphicList& out, bool, uint32_t) const {
    out.freeAll();
}

bool Graphic::hitTest(GraphicList& hits, const Point& p) {
    if (!(stateFlags & Pickable) || !contains(p)) return false;
    hits.insert(this);
    return true;
}

bool Graphic::hitTestRect(GraphicList& hits, const GrRect& r) {
    // Only graphics lying wholly inside r, both corners, are hit.
    if (!(stateFlags & Pickable) || !r.contains(corner1()) || !r.contains(corner2)) return false;
    hits.insert(this);
    return true;
}

void Graphic::setSelected(bool on, HPS hps) {
    // The frame is drawn in invert mix, so drawing it again on deselection removes it; no
    // presentation space, or no change, leaves everything as it is.
    if (hps == NULLHANDLE || isSelected() == on) return;
    setState(Selected, on);
    drawSelection(hps);
}

void Graphic::collectKind(GraphicList& out, int k) {
    // A negative kind matches every graphic.
    if (k < 0 || k == kind()) out.insert(this);
}

HWND Graphic::popupMenu() {
    return graph && graph != this ? graph->popupMenu() : NULLHANDLE;
}

void Graphic::invalidate() {
    if (GraphHost* w = window()) w->invalidate();
}

HPS Graphic::getPS() {
    GraphHost* w = window();
    return w ? w->getPS() : NULLHANDLE;
}

void Graphic::releasePS(HPS hps) {
    if (GraphHost* w = window(); w && hps != NULLHANDLE) w->releasePS(hps);
}

GraphHost* Graphic::window() const {
    return graph ? graph->host : nullptr;
}

HWND Graphic::windowHandle() const {
    GraphHost* w = window();
    return w ? w->clientHandle() : NULLHANDLE;
}

ColorTable* Graphic::colorTable() const {
    GraphHost* w = window();
    return w ? &w->colorTable() : nullptr;
}

// Colour indexes become RGB values through the graph; without a graph both are 0.
void Graphic::colorsRgb(int& back, int& fore) const {
    back = graph ? graph->rgbAt(color(false)) : 0;
    fore = graph ? graph->rgbAt(color(true)) : 0;
}

FontList* Graphic::fontList() const {
    GraphHost* w = window();
    return w ? &w->fontList() : nullptr;
}

void Graphic::showStatus(const char* text) {
    if (GraphHost* w = window()) w->showStatusHelp(0, text);
}

void Graphic::warn(const char* text) {
    showStatus(text);
    // Sounds 2400 Hz for 50 ms after the text is shown.
    DosBeep(2400, 50);
}

bool Graphic::applyColors(HPS hps) {
    const bool fore = GpiSetColor(hps, color(true)) != FALSE;
    const bool back = GpiSetBackColor(hps, color(false)) != FALSE;
    return fore && back;
}

bool Graphic::fillBounds(HPS hps, bool background) {
    // Filling the background draws in the background colour; applyColors then restores both
    // colours, and the result is true only when both steps succeed.
    GpiSetColor(hps, color(!background));
    const POINTL from{x, y}, to{corner2.x, corner2.y};
    GpiMove(hps, &from);
    const bool filled = GpiBox(hps, DRO_FILL, &to, 0, 0) != GPI_ERROR;
    return applyColors(hps) && filled;
}

// Only a movable graphic with a parent moves, along the axes its flags allow. For example, a
// parent centre at (100,100), its own centre at (80,90) and only CenterX set give a move of
// (20,0).
void Graphic::centerOnParent() {
    if (!parent || !isMovable()) return;
    Point d = pixels::minus(parent->center(), center());
    if (!(layoutFlags & CenterX)) d.x = 0;
    if (!(layoutFlags & CenterY)) d.y = 0;
    if (d.x != 0 || d.y != 0) moveBy(d.x, d.y);
}

int Graphic::depth() const {
    int n = 0;
    for (const MultiGraphic* p = parent; p; p = p->parent) ++n;
    return n;
}

// The graphic leaves the old parent's members, but is not added to the new parent's list here.
void Graphic::setParent(MultiGraphic* newParent) {
    if (parent && parent != newParent) {
        const int i = parent->members.indexOf(this);
        if (i >= 0) parent->members.atRemove(i);
    }
    parent = newParent;
}

void Graphic::drawSelection(HPS hps) {
    GpiSetMix(hps, FM_INVERT);
    GpiSetLineType(hps, isMovable() ? LINETYPE_SHORTDASH : LINETYPE_DOUBLEDOT);
    // The frame stands 7 pixels beside and 5 above and below the bounds.
    const POINTL a{pixels::sub(x, 7), pixels::sub(y, 5)};
    const POINTL b{pixels::add(corner2.x, 7), pixels::add(corner2.y, 5)};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_OUTLINE, &b, 0, 0);
    if (!(layoutFlags & Handles)) return;
    // Handles are 12 pixels when the bounds are at least 50 wide and 70 high, otherwise 6.
    const int size = pixels::width(*this) >= 50 && pixels::height(*this) >= 70 ? 12 : 6;
    GpiSetPattern(hps, PATSYM_SOLID);
    for (int c : {0, 1, 2, 3}) drawHandle(hps, corner(c), size);
}

void Graphic::drawHandle(HPS hps, const Point& at, int size) {
    // Centred on the point as GrRect::moveCenterTo would centre it.
    const POINTL a{pixels::sub(at.x, size / 2), pixels::sub(at.y, size / 2)};
    // size - size / 2 takes the odd pixel of an odd size on the upper side; with size 12 the box
    // runs from 6 before to 6 after the point.
    const POINTL b{pixels::add(at.x, size - size / 2), pixels::add(at.y, size - size / 2)};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_OUTLINEFILL, &b, 0, 0);
}
