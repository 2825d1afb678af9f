#pragma once

#include <cstdint>

#include "platform/pmdef.h"

// What a text table needs of a presentation space to draw itself: a current position, moving it,
// and drawing characters there. The graphics side implements it over a real presentation space;
// coordinates are pixels with y up, as in the presentation space.
class TextCanvas {
public:
    TextCanvas() = default;
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;
    virtual ~TextCanvas() = default;

    // The current position.
    virtual POINTL currentPosition() const = 0;
    // Makes the point the current position, drawing nothing.
    virtual void moveTo(POINTL point) = 0;
    // Draws length characters of text with their baseline at the current position, which then
    // lies just behind the last character.
    virtual void drawText(const char* text, int32_t length) = 0;
};
