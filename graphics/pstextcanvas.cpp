/*
 * Passes the current-position query, moves and text drawing straight to GPI on the presentation
 * space given at construction; null or empty text draws nothing.
 */
#include "graphics/pstextcanvas.h"

#include "platform/pmgpi.h"

POINTL PsTextCanvas::currentPosition() const {
    POINTL p{0, 0};
    GpiQueryCurrentPosition(hps_, &p);
    return p;
}

void PsTextCanvas::moveTo(POINTL point) {
    GpiMove(hps_, &point);
}

void PsTextCanvas::drawText(const char* text, int32_t length) {
    if (text && length > 0) GpiCharString(hps_, length, text);
}
