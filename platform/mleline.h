#pragma once

// Inside: one line of the multi-line edit laid out in a space's current font. Drawing, the caret,
// clicks, the selection and word wrap all place the characters through it, so that they agree.

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pmgpi.h"

namespace kvwin {

// A line (without its line end) laid out from its left: a tab is white space up to the next tab
// stop, the stops eight average character widths apart counted from the line's left. The line is
// borrowed: it must outlive the layout.
class MleLineLayout {
public:
    MleLineLayout(HPS hps, std::string_view line);

    // Where the character at index n begins (n at the end or past it: where the line ends), from
    // the line's left.
    LONG xOf(size_t n) const;
    LONG width() const { return xOf(line_.size()); }

    // The index whose boundary lies nearest to x (from the line's left): a point in the right half
    // of a character, or of a tab's white space, is after it. 0 left of the line, the line's length
    // right of it.
    size_t indexAt(LONG x) const;

    // How many characters from the left make a display line no wider than width: the whole line
    // when it fits; else up to the last blank before the first word that does not fit (the blanks
    // after a word hang past the width rather than start the next display line); else, for a word
    // longer than the width, the characters that fit, at least one, so that every display line
    // makes progress.
    size_t fitted(LONG width) const;

    // Draws the characters [from, to) with the line's left at x and its baseline at y; tabs
    // leave their space as it is.
    void draw(LONG x, LONG y, size_t from, size_t to, LONG rgb) const;

private:
    HPS hps_;
    std::string_view line_;
    LONG step_ = 1; // tab stops' distance
};

// ---- A text's display lines: each line of the text, broken further where it is wrapped ----

// How many characters from the start of a line's rest make one display line (at least one).
using MleFit = std::function<size_t(std::string_view rest)>;

// The starts of the display lines of text's lines from the one beginning at from (a line's start)
// through the one that holds to: each line's start and, with a fit (none: no wrapping), the
// breaks inside it. The empty line after a final line end is a line of its own.
std::vector<size_t> mleDisplayLines(std::string_view text, size_t from, size_t to,
                                    const MleFit& fit);

// The lines an edit went into, which [from, from + added) of text now holds: the start of the
// first, and a position in the last (the lines to lay out again with mleDisplayLines).
std::pair<size_t, size_t> mleEditedLines(std::string_view text, size_t from, size_t added);

// Puts laid, the display lines of the lines an edit went into (mleEditedLines), in place of
// theirs in starts, the display lines of text before the edit replaced [from, from + count) by
// added characters; the lines after them keep theirs, moved by the change of length.
void mleReplaceDisplayLines(std::vector<size_t>& starts, std::string_view text, size_t from,
                            size_t count, size_t added, const std::vector<size_t>& laid);

// How many times a line has been fitted to a width (MleLineLayout::fitted) since the program
// started: lets a test see how much of a text an edit wraps again.
size_t mleLinesFitted();

} // namespace kvwin
