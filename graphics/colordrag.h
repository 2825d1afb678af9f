#pragma once

#include <cstdint>
#include <vector>

#include "platform/pmdef.h"

class Graphic;
class GraphicList;
class GraphHost;

// Sent (not posted) by the colour tool to the window under the pointer when a colour is dropped:
// mp1 = the tool's ColorDragRec, mp2 = 0. A graph window records and recolours its selection, or
// its current graph when nothing is selected; other windows ignore it.
inline constexpr ULONG UM_COLOR_DROP = 0x112C;

// The undo log of one colour tool: every graphic recoloured since the log was last emptied, once,
// with its colours from before its first recolouring.
//
// The dropped colour travels as an RGB value; each graphic takes its index in its own window's
// colour table. The log never owns its graphics and never touches one whose window has gone or
// that its window no longer shows.
class ColorDragRec {
public:
    // The dropped colour replaces the foreground (true) or the background colour.
    bool foreground = false;
    // The RGB colour being dropped; -1 before the first drop.
    int32_t rgb = -1;

    ColorDragRec() = default;
    ColorDragRec(const ColorDragRec&) = delete;
    ColorDragRec& operator=(const ColorDragRec&) = delete;

    // Logs the graphic's resolved colours when it is not yet logged, then gives it the dropped
    // colour (the object itself, not its members). Nothing for a null graphic, one without a
    // window, or while no colour is set.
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
