#pragma once

#include "graphics/graphic.h"
#include "graphics/graphiclist.h"

// A composite graphic (class id 313): it owns its members (except shared ones) and forwards layout,
// drawing, bounds, moves, colours, hit tests and searches to them in insertion order.
//
// Stream record: the Graphic record, then the member list.
class MultiGraphic : public Graphic {
public:
    static constexpr int32_t ClassId = 313;

    GraphicList members;

    MultiGraphic() = default;
    explicit MultiGraphic(Graph* g) : Graphic(g) {}
    // The members are shared with the original (a non-owning list).
    MultiGraphic(const MultiGraphic& other);
    ~MultiGraphic() override;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new MultiGraphic(*this); }
    // Replaces the owned members by the ones read; members that failed to read are dropped.
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    static BaseObj* newFromStream(ObjStream& s);

    // The composite and every member move by the offset (clamped as Graphic::moveBy clamps).
    void moveBy(int32_t dx, int32_t dy) override;
    // moveBy with the clamped difference from corner 1 to (x, y).
    void moveTo(int32_t px, int32_t py) override;
    using Point::moveTo;
    bool layout() override;
    bool draw(HPS hps) override;
    void endDraw(HPS hps) override;
    void calcBounds() override;
    void setColors(int back, int fore, bool withMembers) override;
    void resetColors(bool withMembers) override;
    int count() const override { return members.count(); }
    void collect(GraphicList& out, bool deep, uint32_t mask) const override;
    bool hitTest(GraphicList& hits, const Point& p) override;
    bool hitTestRect(GraphicList& hits, const GrRect& r) override;
    void collectKind(GraphicList& out, int k) override;

    // Appends the graphic (taking it from its previous composite); null is ignored.
    void add(Graphic* g);
    // Takes a member out without deleting it and clears its parent; null is ignored.
    void remove(Graphic* g);
    // Deletes every member that is not shared, last first.
    void deleteOwned();
    Graphic* member(int i) const { return members.graphicAt(i); }
};
