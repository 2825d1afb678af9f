#pragma once

#include <cstdint>
#include <vector>

#include "graphics/colordrop.h"

class Graphic;
class GraphicList;
class GraphHost;

// The undo log of one colour tool: every graphic recoloured since the log was last emptied, once,
// with its colours from before its first recolouring.
//
// The dropped colour travels as an RGB value; each graphic takes its index in its own window's
// colour table. The log never owns its graphics and never touches one whose window has gone or
// that its window no longer shows.
class ColorDragRec : public ColorDrop {
public:
    // The dropped colour replaces the foreground (true) or the background colour.
    bool foreground = false;
    // The RGB colour being dropped; -1 before the first drop.
    int32_t color = -1;

    ColorDragRec() = default;
    ColorDragRec(const ColorDragRec&) = delete;
    ColorDragRec& operator=(const ColorDragRec&) = delete;

    int32_t rgb() const override { return color; }
    // Logs the graphic's resolved colours when it is not yet logged (a graphic without a window
    // is recoloured but not logged), then gives the graphic alone colour index `index`.
    void record(Graphic& graphic, int index) override;
    // record with the colour's index in the graphic's own window table; nothing for a null
    // graphic, one without a window, or while no colour is set.
    void record(Graphic* graphic);
    // record for every graphic of the list in order; nothing for a null list.
    void recordAll(const GraphicList* list);
    bool contains(const Graphic* graphic) const;
    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    // Gives every logged graphic that its window still shows its old colours, repaints each of
    // those windows once, and empties the log.
    void undo();
    // Empties the log without touching the graphics.
    void clear() { entries_.clear(); }

private:
    struct Entry {
        GraphHost* host;
        Graphic* graphic;
        int32_t back;
        int32_t fore;
    };
    std::vector<Entry> entries_;
};
