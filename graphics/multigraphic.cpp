/*
 * Composite graphic that keeps a list of member graphics and passes moves, colours, layout,
 * drawing, bounds, hit tests and searches on to each member in list order, skipping null slots.
 * Layout, drawing, end of drawing and bounds reach only visible members, and layout and drawing
 * stop at the first member that fails. add, remove and the destructor keep each member's parent
 * pointer in step with the list. read swaps the owned members for newly read ones, which
 * deleteOwned deletes later unless they are marked Shared.
 */
#include "graphics/multigraphic.h"

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "graphics/pixels.h"

MultiGraphic::MultiGraphic(const MultiGraphic& other) : Graphic(other), members(other.members) {}

MultiGraphic::~MultiGraphic() {
    // Shared members stay alive: they must not point back at a composite that is gone.
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i); g && g->parent == this) g->parent = nullptr;
}

ObjStream& MultiGraphic::read(ObjStream& s) {
    Graphic::read(s);
    if (s.status != ObjStream::Good) return s;
    // Shared members stay in the list. The list is then made owning, so deleteOwned will delete
    // the graphics read below.
    deleteOwned();
    members.setNotOwner(false);
    GraphicList loaded;
    loaded.read(s);
    loaded.pack();
    // The graphics read belong to this composite alone, whatever the record said.
    while (loaded.count() > 0) {
        // The front entry is always taken and removed from loaded, so loaded ends empty and never
        // holds a graphic the composite now owns.
        Graphic* g = loaded.graphicAt(0);
        loaded.atRemove(0);
        // Cleared so that add cannot return early on a graphic whose parent already reads as this
        // composite.
        g->parent = nullptr;
        g->stateFlags &= ~Shared; // nobody else holds it: the composite must delete it
        add(g);
    }
    return s;
}

ObjStream& MultiGraphic::write(ObjStream& s) const {
    Graphic::write(s);
    members.write(s);
    return s;
}

BaseObj* MultiGraphic::newFromStream(ObjStream& s) {
    return streamFactory<MultiGraphic>(s);
}

void MultiGraphic::moveBy(int32_t dx, int32_t dy) {
    Graphic::moveBy(dx, dy);
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i)) g->moveBy(dx, dy);
}

// The qualified call skips any subclass override of moveBy. Example: x = 100 and px = 130 give an
// offset of 30 for the composite and for every member.
void MultiGraphic::moveTo(int32_t px, int32_t py) {
    // The members follow corner 1 by the same offset.
    MultiGraphic::moveBy(pixels::sub(px, x), pixels::sub(py, y));
}

bool MultiGraphic::layout() {
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i); g && g->isVisible() && !g->layout()) return false;
    return true;
}

// The composite's own draw result is ignored. Only a member's failure makes the whole draw fail,
// and the members after it are then not drawn.
bool MultiGraphic::draw(HPS hps) {
    Graphic::draw(hps);
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i); g && g->isVisible() && !g->draw(hps)) return false;
    return true;
}

void MultiGraphic::endDraw(HPS hps) {
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i); g && g->isVisible()) g->endDraw(hps);
}

void MultiGraphic::calcBounds() {
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i); g && g->isVisible()) g->calcBounds();
}

void MultiGraphic::setColors(int back, int fore, bool withMembers) {
    Graphic::setColors(back, fore, withMembers);
    if (!withMembers) return;
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i)) g->setColors(back, fore, true);
}

void MultiGraphic::resetColors(bool withMembers) {
    Graphic::resetColors(withMembers);
    if (!withMembers) return;
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i)) g->resetColors(true);
}

// out is emptied and made non-owning first. A member counts only when its stateFlags share a bit
// with mask, so mask 0 collects nothing. With deep set, a member is passed to collectKind with -1
// instead of being inserted.
void MultiGraphic::collect(GraphicList& out, bool deep, uint32_t mask) const {
    out.freeAll();
    out.setNotOwner(true);
    for (int i = 0; i < members.count(); ++i) {
        Graphic* g = member(i);
        if (!g || !(g->stateFlags & mask)) continue;
        if (deep)
            g->collectKind(out, -1);
        else
            out.insert(g);
    }
}

// Every member is tested, so hits gathers from all of them. The composite's own test runs only
// when no member was hit.
bool MultiGraphic::hitTest(GraphicList& hits, const Point& p) {
    bool any = false;
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i); g && g->hitTest(hits, p)) any = true;
    return any || Graphic::hitTest(hits, p);
}

bool MultiGraphic::hitTestRect(GraphicList& hits, const GrRect& r) {
    bool any = false;
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i); g && g->hitTestRect(hits, r)) any = true;
    return any || Graphic::hitTestRect(hits, r);
}

void MultiGraphic::collectKind(GraphicList& out, int k) {
    Graphic::collectKind(out, k);
    for (int i = 0; i < members.count(); ++i)
        if (Graphic* g = member(i)) g->collectKind(out, k);
}

// Null, the composite itself and a graphic already parented here are ignored, so calling add twice
// with one graphic inserts it once.
void MultiGraphic::add(Graphic* g) {
    if (!g || g == this) return;
    if (g->parent == this) return;
    members.insert(g);
    g->setParent(this);
}

void MultiGraphic::remove(Graphic* g) {
    if (!g) return;
    const int i = members.indexOf(g);
    if (i < 0) return;
    members.atRemove(i);
    g->parent = nullptr;
}

// Walks from the end, so atRemove never shifts an entry not yet visited. Null slots and unshared
// members leave the list, and they are deleted only when the list is not marked NotOwner.
void MultiGraphic::deleteOwned() {
    for (int i = members.count() - 1; i >= 0; --i) {
        Graphic* g = member(i);
        if (g && (g->stateFlags & Graphic::Shared)) continue;
        members.atRemove(i);
        if (g) {
            g->parent = nullptr;
            if (!(members.flags() & Collection::NotOwner)) delete g;
        }
    }
}
