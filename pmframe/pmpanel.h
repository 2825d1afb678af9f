#pragma once

#include "foundation/grrect.h"
#include "pmframe/pmwinbase.h"

// A child window of its own class ("PmPanel") that a dialog places over an area of its template,
// given in dialog units. It paints a black border; subclasses paint their contents.
class PmPanel : public PmWinBase {
public:
    // The rectangle (x, y) to (x + cx, y + cy) in dialog units; placed after creation.
    PmPanel(int id, int x, int y, int cx, int cy);
    PmPanel(int id, const GrRect& rect);

    // Registers the class and makes the window (parent and owner: the owner window, text
    // "Panel", its style, id = its id). False, with flag WF_CREATEFAILED and an error box, when
    // the window cannot be made.
    bool createWindow() override;
    // A border 2 pixels wide in black around the window.
    MRESULT onPaint() override;
    // The rectangle mapped from dialog units to pixels from the parent's client-area corner (as
    // the dialog's template items are); the window moved, sized and shown.
    void onPlace() override;

    const GrRect& rect() const { return rect_; }
    ULONG style() const { return style_; }
    // Takes effect when the window is made.
    void setStyle(ULONG style) { style_ = style; }

protected:
    GrRect rect_;
    ULONG style_ = 0;
};
