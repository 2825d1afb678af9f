/*
 * Keeps the colour tool's undo log. `record` saves a graphic's colours, once per graphic, before
 * recolouring it. `undo` puts the colours back window by window and skips closed windows and
 * graphics that are no longer shown.
 */
#include "graphics/colordrag.h"

#include <algorithm>

#include "graphics/colortable.h"
#include "graphics/graphhost.h"
#include "graphics/graphic.h"
#include "graphics/graphiclist.h"

// Both colours are read before the log check, so a new entry holds the colours from before this
// drop. Only the chosen one of the pair is then replaced, and both are set back together.
void ColorDragRec::record(Graphic& graphic, int index) {
    int back = graphic.color(false);
    int fore = graphic.color(true);
    if (GraphHost* host = graphic.window(); host && !contains(&graphic))
        entries_.push_back({host, &graphic, back, fore});
    (foreground ? fore : back) = index;
    graphic.setColors(back, fore, false);
}

void ColorDragRec::record(Graphic* graphic) {
    if (!graphic || color < 0) return;
    ColorTable* table = graphic->colorTable();
    if (!table) return;
    // The colour's index in the window's own table (appended when the table lacks it).
    record(*graphic, table->indexOf(color));
}

void ColorDragRec::recordAll(const GraphicList* list) {
    if (!list) return;
    for (int i = 0; i < list->count(); ++i) record(list->graphicAt(i));
}

bool ColorDragRec::contains(const Graphic* graphic) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [graphic](const Entry& e) { return e.graphic == graphic; });
}

void ColorDragRec::undo() {
    // Each distinct window is collected once, so each is repainted at most once however many of
    // its graphics were logged.
    std::vector<GraphHost*> windows;
    for (const Entry& e : entries_)
        if (std::find(windows.begin(), windows.end(), e.host) == windows.end())
            windows.push_back(e.host);
    for (GraphHost* host : windows) {
        // A closed window's graphics are gone; a live one tells which graphics it still shows,
        // and only those are touched.
        if (!GraphHost::isLive(host)) continue;
        const GraphicList* graphs = host->graphs();
        if (!graphs) continue;
        // An entry whose graphic is not in this list from the window is not touched.
        const GraphicList shown = graphs->collectKindAll(-1);
        bool changed = false;
        for (const Entry& e : entries_) {
            if (e.host != host || shown.indexOf(e.graphic) < 0) continue;
            e.graphic->setColors(e.back, e.fore, false);
            changed = true;
        }
        if (changed) host->invalidate();
    }
    // The log is emptied even for windows that have closed, so a second undo does nothing.
    entries_.clear();
}
