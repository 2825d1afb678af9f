/*
 * Keeps graphics in insertion order and decides which of them the list may delete. A fresh list
 * owns its graphics, while the list nonOwning returns owns none and is what the search methods
 * fill. Graphics read from a stream lose the shared bit and so belong to the reading list. On
 * destruction the list drops its shared members first and unhooks the rest from their parents.
 */
#include "graphics/graphiclist.h"

#include "foundation/classregistry.h"
#include "graphics/graphic.h"

GraphicList::GraphicList() : Collection(5, 5) {
    // Owning is the default; only nonOwning adds NotOwner.
    flags_ = CopiesShare;
}

GraphicList::~GraphicList() {
    // A non-owning list leaves its graphics and their parent links alone.
    if (flags_ & NotOwner) return;
    // Runs backwards so that removing an entry does not shift the entries still to be visited:
    // with shared graphics at 1 and 3, index 3 goes before 1.
    for (int i = count() - 1; i >= 0; --i) {
        auto* g = static_cast<Graphic*>(items_[static_cast<std::size_t>(i)]);
        if (g && (g->stateFlags & Graphic::Shared)) atRemove(i);
    }
    // Members leave their composite as they go; the composite is being destroyed with this list.
    for (BaseObj* item : items_)
        if (item) static_cast<Graphic*>(item)->parent = nullptr;
}

BaseObj* GraphicList::newFromStream(ObjStream& s) {
    return streamFactory<GraphicList>(s);
}

bool GraphicList::acceptsItem(const BaseObj& item) const {
    return dynamic_cast<const Graphic*>(&item) != nullptr;
}

BaseObj* GraphicList::readItem(ObjStream& s) {
    BaseObj* item = Collection::readItem(s);
    // Clearing Shared makes the destructor treat the read graphic as this list's own.
    if (auto* g = dynamic_cast<Graphic*>(item)) g->stateFlags &= ~Graphic::Shared;
    return item;
}

void GraphicList::insert(BaseObj* item) {
    // Inserting the graphic that is already last is a no-op, so one graphic reported twice in a
    // row by nested hit tests appears once.
    if (!items_.empty() && items_.back() == item) return;
    // Grows when the count reaches the limit, before the push.
    if (items_.size() >= limit_) growForInsertion();
    items_.push_back(item);
}

Graphic* GraphicList::graphicAt(int i) const {
    return static_cast<Graphic*>(at(i));
}

GraphicList GraphicList::nonOwning() {
    GraphicList list;
    list.setFlags(CopiesShare | NotOwner);
    return list;
}

GraphicList GraphicList::hitTestAll(const Point& p) const {
    // The hit list must not delete the hit graphics; the graphs keep them.
    GraphicList hits = nonOwning();
    for (BaseObj* item : items_)
        if (item) static_cast<Graphic*>(item)->hitTest(hits, p);
    return hits;
}

GraphicList GraphicList::hitTestRectAll(const GrRect& r) const {
    GraphicList hits = nonOwning();
    for (BaseObj* item : items_)
        if (item) static_cast<Graphic*>(item)->hitTestRect(hits, r);
    return hits;
}

GraphicList GraphicList::collectKindAll(int kind) const {
    GraphicList found = nonOwning();
    for (BaseObj* item : items_)
        if (item) static_cast<Graphic*>(item)->collectKind(found, kind);
    return found;
}
