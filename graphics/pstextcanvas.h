#pragma once

#include "foundation/textcanvas.h"

// The text canvas of a presentation space: text tables draw themselves through it.
class PsTextCanvas : public TextCanvas {
public:
    explicit PsTextCanvas(HPS hps) : hps_(hps) {}

    POINTL currentPosition() const override;
    void moveTo(POINTL point) override;
    void drawText(const char* text, int32_t length) override;

private:
    HPS hps_;
};
