#pragma once

#include "graphics/graphic.h"
#include "graphics/graphiclist.h"

class Graph;

// The graphic objects the user has selected in a graph window, each held once, with its selection
// frame kept on the screen in step with the list. The list never owns its objects. The frames are
// drawn into presentation spaces of the graph's window, one space per operation. Not persistent.
class SelectList : public GraphicList {
public:
    bool enabled = false;
    // The graph whose window gives the presentation spaces.
    Graph* graph = nullptr;

    // Empty, switched off, no graph.
    SelectList();
    // Switched on, tied to the root's graph, holding what the root's hitTest finds at the point
    // (their frames are not drawn).
    SelectList(Graphic& root, const Point& p);
    SelectList(const SelectList& other);

    BaseObj* clone() const override { return new SelectList(*this); }

    // Switches selections on or off; a change clears the selection first. Answers the new state.
    bool enable(bool on);
    // Selects the graphic (its frame drawn in hps) when switched on; null is ignored.
    void add(Graphic* g, HPS hps);
    // Deselects the graphic (frame erased) and takes it out of the list; null is ignored.
    void remove(Graphic* g, HPS hps);
    // Deselects everything, switched on or not.
    void clear();
    // The selection becomes the hits: what is not hit is deselected, new hits are selected and
    // hits already selected are left as they are (no flicker). Only when switched on.
    void setTo(const GraphicList& hits);
    // Adds the hits not selected yet (switched on only).
    void addAll(const GraphicList& hits);
    // Deselects the hits that are selected (switched on only).
    void removeAll(const GraphicList& hits);
    // Before a drag: deselects the objects that may not be moved and unites the movable ones in
    // outline (then grown by a pixel on every side). 0: the grab point lies inside a movable
    // object; 1: it lies inside none; 2: no movable object is selected.
    int dragBounds(const Point& grab, GrRect& outline);
    // Moves every selected object by the offset (marked as moved by the user).
    void dragAll(const Point& offset);
    // The selected objects hit at the point: count gets their number; answers the first, or null.
    Graphic* pickTop(const Point& p, int& count) const;
    bool holds(const Graphic* g) const { return indexOf(g) >= 0; }

private:
    HPS getPS() const;
    void releasePS(HPS hps) const;
};
