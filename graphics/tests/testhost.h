/*
 * Stands in for a graph's window with a gpitest::TestSurface of the given size: the constructor
 * installs the first 16 entries of kDefaultColorTable and one Helvetica font, and each getPS call
 * reinstalls the colours, realizes the fonts and hands out the surface's own presentation space,
 * which releasePS leaves alone. invalidate only counts calls and showStatusHelp only records the
 * text, so tests can inspect both.
 */
#pragma once

// A graph host over a memory presentation space: the window services of a graph without a window.

#include <string>

#include "graphics/colortable.h"
#include "graphics/font.h"
#include "graphics/graphhost.h"
#include "graphics/graphiclist.h"
#include "platform/pmgpi.h"
#include "platform/tests/gpitestsurface.h"

class TestHost : public GraphHost {
public:
    TestHost(int width, int height) : surface(width, height) {
        for (int i = 0; i < 16; ++i) colors.append(kDefaultColorTable[i]);
        colors.install(surface.hps());
        fonts.add("Helvetica", 0, 10, surface.hps());
    }

    HWND clientHandle() const override { return NULLHANDLE; }
    HPS getPS() override {
        colors.install(surface.hps());
        fonts.realize(surface.hps());
        return surface.hps();
    }
    void releasePS(HPS) override {}
    void invalidate() override { ++invalidations; }
    ColorTable& colorTable() override { return colors; }
    FontList& fontList() override { return fonts; }
    // A null text is stored as an empty string, since std::string cannot be built from a null
    // pointer.
    void showStatusHelp(int, const char* text) override { status = text ? text : ""; }
    int color(bool foreground) const override { return foreground ? 1 : 0; }
    void setBackColor(int) override {}
    HWND popupMenu() override { return NULLHANDLE; }
    GraphicList* graphs() override { return nullptr; }

    gpitest::TestSurface surface;
    ColorTable colors;
    FontList fonts;
    std::string status;
    int invalidations = 0;
};
