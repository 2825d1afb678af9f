#pragma once

// Inside: the text layout WinDrawText and the controls share (mnemonic marks, breaking at words,
// one drawn line with its mnemonic underlined).

#include <string>
#include <string_view>
#include <vector>

#include "platform/pmgpi.h"

namespace kvwin {

// A text with its '~' marks taken out: "~~" stays one '~', the first single '~' marks the next
// character as the mnemonic. source[i] is where text[i] came from; source[text.size()] is the end.
struct MarkedText {
    std::string text;
    long mnemonic = -1;
    std::vector<size_t> source;
};
// With marks false the text is taken as it is.
MarkedText stripMarks(std::string_view text, bool marks);

// The advance of a text in the space's current font.
LONG textAdvance(HPS hps, std::string_view text);

// Where the line starting at start ends when it must fit in width: at the last space before the
// first word that does not fit, or, when even the first word does not fit, after the characters
// that do (at least one), so that every line makes progress.
size_t breakLine(HPS hps, std::string_view text, size_t start, LONG width);

// Draws one line at the baseline point in colour (of the space's table, or RGB in RGB mode),
// underlining the character at index mnemonic (none when negative).
void drawLine(HPS hps, std::string_view line, long mnemonic, POINTL at, LONG color);

} // namespace kvwin
