#pragma once

#include <vector>

#include "foundation/collection.h"
#include "foundation/point.h"
#include "foundation/str.h"
#include "platform/pmdef.h"

// One tick mark of an axis: its foot on the axis line, its tip and its label position (not stored).
class Tick : public BaseObj {
public:
    Point points[3];
    Str label;
    // Which labels give way when labels crowd: those of rank 0 are placed first (the decades of
    // a logarithmic axis), then those of rank 1. Not stored.
    int rank = 0;
    // Cleared for a label that would run into one already placed (TickList::spaceLabels).
    bool labelShown = true;
    // Where the label lies in the window, as spaceLabels measured it (empty until then). Not
    // stored.
    RECTL labelBox{0, 0, 0, 0};

    // Foot at `at`; the mark runs across the axis (the direction transposed) by length, the label
    // sits labelOffset on the other side.
    Tick(const Point& at, const Point& direction, int length, int labelOffset, const char* text);
    Tick(const Point& from, const Point& to);
    Tick(const Tick&) = default;

    BaseObj* clone() const override { return new Tick(*this); }

    const Point& foot() const { return points[0]; }
    const Point& tip() const { return points[1]; }
    // The same mark on the opposite side (at the offset), pointing the other way, unlabelled.
    Tick* mirrored(const Point& offset) const;
    void draw(HPS hps) const;
    // Puts a mark within tolerance of value exactly on it.
    void snapTo(bool horizontal, int value, int tolerance);
};

// The marks of one axis, owned.
class TickList : public Collection {
public:
    int32_t built = 0;

    TickList() : Collection(10, 10) {}
    TickList(const TickList& other) : Collection(other), built(other.built) {}

    Tick* tick(int i) const { return static_cast<Tick*>(at(i)); }
    void addTick(const Point& at, const Point& direction, int length, int labelOffset,
                 const char* text);
    void draw(HPS hps);
    void addMirrored(const Point& offset, TickList* out);
    // Appends every tick of other by pointer: both lists hold them until one of them forgets
    // its ticks (as takeAll does), so only one deletes them.
    void appendAll(TickList& other);
    // Takes over every tick of other (appendAll), which is left empty.
    void takeAll(TickList& other);
    void snapAll(bool horizontal, int value, int tolerance);
    // Hides the labels that would overlap, measured in the space's current font, angle and
    // alignment along the axis (horizontal or vertical): labels of rank 0 are placed first, in
    // order, then those of rank 1 where they still fit; a label that would come nearer than
    // `gap` pixels to one placed is not drawn (its mark is). Answers how many were hidden.
    int spaceLabels(HPS hps, bool horizontal, int gap);
    // The boxes of the labels shown, as the last spaceLabels measured them.
    std::vector<RECTL> shownLabelBoxes() const;
    // Hides the shown labels that come nearer than `gap` pixels to one of the boxes (another
    // axis's labels, where two axes meet at a corner). Answers how many were hidden.
    int hideLabelsMeeting(const std::vector<RECTL>& boxes, int gap);
};

// The multipliers of one decade for n marks (n above 9 taken as 9, below 0 as 0).
std::vector<int> logMultipliers(int n);
