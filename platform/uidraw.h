#pragma once

// Drawing shared by the layer's own window classes (frame controls, menus, message boxes): RGB
// fills, raised and sunken edges, and text in the default font with ~ mnemonics.

#include <string>
#include <string_view>

#include "platform/pmwin.h"

namespace kvui {

// Colours of the layer's look, 0xRRGGBB.
ULONG sysRgb(LONG sysclr);

// Draws on a presentation space switched to RGB mode for its lifetime.
class Painter {
public:
    explicit Painter(HPS hps);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void fill(const RECTL& r, ULONG rgb);
    void line(LONG x0, LONG y0, LONG x1, LONG y1, ULONG rgb);
    // A one-pixel edge: light at the top and left, dark at the bottom and right (raised), or the
    // other way (sunken).
    void edge(const RECTL& r, bool raised);
    // Text with its baseline at y; '~' marks the next character as the mnemonic (underlined) when
    // mnemonics is set. Answers the advance.
    LONG text(LONG x, LONG y, std::string_view s, ULONG rgb, bool mnemonics = true);
    // Text vertically centred in r, from its left edge (or centred with center).
    void textIn(const RECTL& r, std::string_view s, ULONG rgb, bool center = false,
                bool mnemonics = true);
    HPS hps() const { return hps_; }

private:
    HPS hps_;
};

// Width of the text in the default font ('~' marks not counted when mnemonics is set).
LONG textWidth(std::string_view s, bool mnemonics = true);
// Height of a line of the default font, and the descender below the baseline.
LONG lineHeight();
LONG descender();
// The text without its '~' marks, and the mnemonic character (lower-cased; 0 when none).
std::string stripMnemonic(std::string_view s);
char mnemonicOf(std::string_view s);

} // namespace kvui
