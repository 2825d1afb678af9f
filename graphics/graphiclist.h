#pragma once

#include "foundation/collection.h"
#include "foundation/grrect.h"

class Graphic;

// A list of graphics in insertion order (class id 312). A fresh list owns its graphics (flags 4:
// copies share the pointers); copies and search results own nothing (flags 6). Inserting the
// graphic that is already last changes nothing.
//
// Stream record: the collection record (count, limit, step, flags, tagged graphics).
class GraphicList : public Collection {
public:
    static constexpr int32_t ClassId = 312;

    GraphicList();
    GraphicList(const GraphicList& other) : Collection(other) {}
    // Lets go of shared graphics (state 0x20) first, then deletes the rest when owning.
    ~GraphicList() override;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new GraphicList(*this); }
    static BaseObj* newFromStream(ObjStream& s);
    bool acceptsItem(const BaseObj& item) const override;
    // A graphic read from a stream belongs to this list, whatever its stored state says.
    BaseObj* readItem(ObjStream& s) override;
    void insert(BaseObj* item) override;

    Graphic* graphicAt(int i) const;
    // A non-owning list of every hit, in order.
    GraphicList hitTestAll(const Point& p) const;
    GraphicList hitTestRectAll(const GrRect& r) const;
    // A non-owning list of every graphic of the kind (-1: all) at every level.
    GraphicList collectKindAll(int kind) const;

    // A list that owns nothing.
    static GraphicList nonOwning();
};
