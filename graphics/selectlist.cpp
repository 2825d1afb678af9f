/*
 * Selection of graphics: a non-owning list that marks each graphic selected as it enters and
 * unselected as it leaves, drawing the change through a presentation space taken from the graph.
 * Batch methods take one presentation space for the whole batch and release it afterwards. While
 * the list is disabled, adding and setting do nothing. Enabling or disabling first clears the
 * selection.
 */
#include "graphics/selectlist.h"

#include "graphics/graph.h"

SelectList::SelectList() {
    setFlags(CopiesShare | NotOwner);
}

SelectList::SelectList(Graphic& root, const Point& p) : SelectList() {
    enabled = true;
    graph = root.graph;
    root.hitTest(*this, p);
}

SelectList::SelectList(const SelectList& other)
    : GraphicList(other), enabled(other.enabled), graph(other.graph) {
    setFlags(CopiesShare | NotOwner);
}

HPS SelectList::getPS() const {
    return graph ? graph->getPS() : NULLHANDLE;
}

void SelectList::releasePS(HPS hps) const {
    if (graph) graph->releasePS(hps);
}

bool SelectList::enable(bool on) {
    if (on != enabled) {
        clear();
        enabled = on;
    }
    return enabled;
}

// A graphic already held is marked selected again but is not inserted a second time.
void SelectList::add(Graphic* g, HPS hps) {
    if (!enabled || !g) return;
    g->setSelected(true, hps);
    if (!holds(g)) insert(g);
}

void SelectList::remove(Graphic* g, HPS hps) {
    if (!g) return;
    g->setSelected(false, hps);
    if (const int i = indexOf(g); i >= 0) atRemove(i);
}

void SelectList::clear() {
    if (count() == 0) return;
    const HPS hps = getPS();
    for (int i = 0; i < count(); ++i)
        if (Graphic* g = graphicAt(i)) g->setSelected(false, hps);
    releasePS(hps);
    freeAll();
}

// Runs backwards because remove shifts later entries. Members not among hits are removed, then
// every hit is added.
void SelectList::setTo(const GraphicList& hits) {
    if (!enabled) return;
    const HPS hps = getPS();
    for (int i = count() - 1; i >= 0; --i)
        if (Graphic* g = graphicAt(i); hits.indexOf(g) < 0) remove(g, hps);
    for (int i = 0; i < hits.count(); ++i) add(hits.graphicAt(i), hps);
    releasePS(hps);
}

void SelectList::addAll(const GraphicList& hits) {
    if (!enabled || hits.count() == 0) return;
    const HPS hps = getPS();
    for (int i = 0; i < hits.count(); ++i)
        if (Graphic* g = hits.graphicAt(i); !holds(g)) add(g, hps);
    releasePS(hps);
}

void SelectList::removeAll(const GraphicList& hits) {
    if (!enabled || hits.count() == 0 || count() == 0) return;
    const HPS hps = getPS();
    for (int i = 0; i < hits.count(); ++i)
        if (Graphic* g = hits.graphicAt(i); holds(g)) remove(g, hps);
    releasePS(hps);
}

// Immovable members are unselected and dropped, walking backwards because remove shifts entries.
// Returns 2 when no member is movable and 1 when the grab point lies outside every movable member.
// Otherwise returns 0, with the members' joint bounds passed through inflate(2, 2).
int SelectList::dragBounds(const Point& grab, GrRect& outline) {
    outline = GrRect();
    const HPS hps = getPS();
    bool anyMovable = false, grabbed = false;
    for (int i = count() - 1; i >= 0; --i) {
        Graphic* g = graphicAt(i);
        if (!g) continue;
        if (!g->isMovable()) {
            remove(g, hps);
            continue;
        }
        if (anyMovable)
            outline.unite(*g);
        else
            outline.assign(static_cast<const GrRect&>(*g));
        anyMovable = true;
        if (g->contains(grab)) grabbed = true;
    }
    releasePS(hps);
    if (!anyMovable) return 2;
    if (!grabbed) return 1;
    outline.inflate(2, 2);
    return 0;
}

void SelectList::dragAll(const Point& offset) {
    for (int i = 0; i < count(); ++i)
        if (Graphic* g = graphicAt(i)) g->dragBy(offset);
}

// n is the number of graphics hit; the first of them is returned, or null when there are none.
Graphic* SelectList::pickTop(const Point& p, int& n) const {
    const GraphicList hits = hitTestAll(p);
    n = hits.count();
    return n > 0 ? hits.graphicAt(0) : nullptr;
}
