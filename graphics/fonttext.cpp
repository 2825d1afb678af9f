/*
 * Edits a copy of a text graphic line by line for a font dialog's panel. The constructor clones
 * the source's lines. One line at a time is loaded into two fixed buffers, its characters and one
 * font index per character, where caret moves, typing, deletion, splitting and joining work.
 * storeCurrent writes the buffers back to that line, and every line change and layout call it
 * first. Drawing records where each character of the edited line starts, so clicks can place the
 * caret. storeBack replaces the source's unshared lines with the edited ones and merges fonts the
 * dialog added into the window's list.
 */
#include "graphics/fonttext.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/pixels.h"
#include "platform/pmgpi.h"

FontText::FontText(GrText* source) : source_(source) {
    spacing = source->spacing;
    // The panel shows the lines upright; the dialog sets the angle of the source itself.
    angle = 0;
    foreColor = source->color(true);
    backColor = source->color(false);
    graph = source->graph;
    parent = nullptr;
    setState(Selected, false);
    layoutFlags = AlignAnchor;
    for (int i = 0; i < source->count(); ++i)
        if (const GrTextLine* l = source->line(i)) add(new GrTextLine(*l));
    currentFont_ = static_cast<int16_t>(source->count() > 0 ? line(0)->fontAt(257) : 1);
    loadLine(0);
}

int FontText::lineLength() const {
    return static_cast<int>(strnlen(line_.data(), MaxLineLength));
}

int FontText::fontAt(int i) const {
    // Positions outside the buffer answer with the font that new characters get.
    return i >= 0 && i < BufferSize ? fonts_[static_cast<std::size_t>(i)] : currentFont_;
}

bool FontText::hasCharFonts() const {
    const int n = lineLength();
    // Only a line whose characters differ in font needs per-character fonts; empty and
    // one-character lines never do.
    for (int i = 1; i < n; ++i)
        if (fonts_[static_cast<std::size_t>(i)] != fonts_[0]) return true;
    return false;
}

void FontText::storeCurrent() {
    GrTextLine* l = line(currentLine_);
    // Without a current line, as after storeBack or during a join, nothing is written.
    if (!l) return;
    const int n = lineLength();
    l->setText(line_.data());
    l->dropCharFonts();
    if (hasCharFonts()) {
        l->splitFonts();
        for (int i = 0; i < n; ++i) (*l->charFonts)[i] = fonts_[static_cast<std::size_t>(i)];
    } else if (n > 0) {
        // Characters typed in another font make it the line's font.
        l->font = fonts_[0];
    }
}

void FontText::loadLine(int n) {
    // The buffers are stored before they are overwritten, so moving between lines keeps edits; a
    // negative n only stores.
    storeCurrent();
    if (n < 0) return;
    GrTextLine* l = lineAt(n);
    if (!l) return;
    line_.fill(0);
    const Str& text = l->text();
    const int length = std::min(text.length(), MaxLineLength);
    std::memcpy(line_.data(), text.text(), static_cast<std::size_t>(length));
    // Slots past the text take the line's font, so text appended later starts in it.
    fonts_.fill(l->font);
    for (int i = 0; i < length; ++i)
        fonts_[static_cast<std::size_t>(i)] = static_cast<int16_t>(l->fontAt(i));
    currentLine_ = n;
    // The caret keeps its column where the new line allows it: column 10 on a 4-character line
    // becomes 4.
    caret_ = std::clamp(caret_, 0, length);
    // Typing continues in the font of the character left of the caret, or of the first character
    // at the line start.
    currentFont_ = fonts_[static_cast<std::size_t>(caret_ > 0 ? caret_ - 1 : 0)];
}

void FontText::splitLine() {
    const int n = lineLength();
    auto* tail = new GrTextLine(line_.data() + caret_);
    // The tail's line font is the font at the caret, so the loop only checks the characters after
    // it.
    tail->font = caret_ < n ? fonts_[static_cast<std::size_t>(caret_)] : currentFont_;
    bool mixed = false;
    for (int i = caret_ + 1; i < n; ++i)
        mixed = mixed || fonts_[static_cast<std::size_t>(i)] != tail->font;
    if (mixed) {
        tail->splitFonts();
        for (int i = caret_; i < n; ++i)
            (*tail->charFonts)[i - caret_] = fonts_[static_cast<std::size_t>(i)];
    }
    add(tail);
    // add appends: move the new line right after the current one.
    members.atRemove(members.count() - 1);
    members.atInsert(currentLine_ + 1, tail);
    // The current line keeps the text before the caret; its stored copy changes when enter moves
    // on and loadLine stores the buffers.
    std::fill(line_.begin() + caret_, line_.end(), 0);
    std::fill(fonts_.begin() + caret_, fonts_.end(), currentFont_);
}

FontText::Edit FontText::joinLine(int direction) {
    GrTextLine* current = line(currentLine_);
    if (!current) return Edit::Refused;
    const int other = direction > 0 ? currentLine_ + 1 : currentLine_ - 1;
    GrTextLine* neighbour = line(other);
    if (!neighbour) return Edit::Refused;
    // The joined line must still fit the edit buffer.
    if (lineLength() + neighbour->text().length() > MaxLineLength) return Edit::LineFull;
    storeCurrent();
    // A forward join appends the next line to the current one. A backward join appends the current
    // line to the previous one and puts the caret at the start of the joined line.
    GrTextLine* kept = direction > 0 ? current : neighbour;
    GrTextLine* gone = direction > 0 ? neighbour : current;
    kept->append(*gone);
    remove(gone);
    delete gone;
    const int joined = direction > 0 ? currentLine_ : other;
    // The buffer was stored already; loading must not store it again over the joined line.
    currentLine_ = -1;
    if (direction < 0) caret_ = 0;
    loadLine(joined);
    return Edit::Done;
}

void FontText::removeAt(int i) {
    std::copy(line_.begin() + i + 1, line_.end(), line_.begin() + i);
    std::copy(fonts_.begin() + i + 1, fonts_.end(), fonts_.begin() + i);
    // The last slot is cleared and takes its neighbour's font, so every slot keeps a font.
    line_[BufferSize - 1] = 0;
    fonts_[BufferSize - 1] = fonts_[BufferSize - 2];
}

FontText::Edit FontText::insertChar(char ch) {
    const int n = lineLength();
    // In overwrite mode the line grows only when typing at its end; inside the text a character is
    // replaced.
    const bool appends = !insert_ && caret_ >= n;
    if ((insert_ || appends) && n >= MaxLineLength) return Edit::LineFull;
    if (insert_) {
        // Insert mode shifts text and fonts from the caret one place right: "abc" with the caret
        // at 1 and 'x' becomes "axbc", with the caret at 2.
        std::copy_backward(line_.begin() + caret_, line_.begin() + n, line_.begin() + n + 1);
        std::copy_backward(fonts_.begin() + caret_, fonts_.begin() + n, fonts_.begin() + n + 1);
    }
    line_[static_cast<std::size_t>(caret_)] = ch;
    fonts_[static_cast<std::size_t>(caret_)] = currentFont_;
    ++caret_;
    return Edit::Done;
}

FontText::Edit FontText::deleteChar(int direction) {
    const int n = lineLength();
    // Backward deletes the character left of the caret and forward the one under it. At the line's
    // start or end the neighbouring line is joined instead, which can be refused or report the
    // line full.
    if (direction < 0 && caret_ > 0) {
        removeAt(--caret_);
        return Edit::Done;
    }
    if (direction > 0 && caret_ < n) {
        removeAt(caret_);
        return Edit::Done;
    }
    return joinLine(direction);
}

bool FontText::moveCaret(int delta, bool byWord) {
    if (delta == 0) return false;
    const int n = lineLength();
    if (byWord) {
        const int dir = delta > 0 ? 1 : -1;
        // A word move puts the caret on the next space in that direction; with none, the caret
        // stays and the call returns false.
        for (int i = caret_ + dir; i >= 0 && i <= n; i += dir) {
            if (line_[static_cast<std::size_t>(i)] == ' ') {
                caret_ = i;
                return true;
            }
        }
        return false;
    }
    const int to = caret_ + delta;
    if (to < 0 || to > n) return false;
    caret_ = to;
    return true;
}

FontText::Edit FontText::gotoLine(int n) {
    if (n < 0 || n >= count()) return Edit::Refused;
    loadLine(n);
    return Edit::Done;
}

FontText::Edit FontText::enter() {
    // Insert mode first splits the line at the caret, so the new line below gets the rest; in
    // overwrite mode enter only moves down and is refused on the last line.
    if (insert_) splitLine();
    return gotoLine(currentLine_ + 1);
}

void FontText::placeCaretAt(int32_t x) {
    const int n = lineLength();
    int i = 0;
    while (i < n && positions_[static_cast<std::size_t>(i)].x < x) ++i;
    caret_ = i;
}

void FontText::storeBack(FontList& dialogFonts, FontList* windowFonts, int windowCount) {
    storeCurrent();
    for (int i = source_->count() - 1; i >= 0; --i) {
        Graphic* g = source_->member(i);
        // Shared members of the source stay; every other one is deleted before the edited lines
        // move in.
        if (!g || (g->stateFlags & Shared)) continue;
        source_->remove(g);
        delete g;
    }
    // Taking member 0 each time keeps the lines in order in the source.
    while (count() > 0) {
        Graphic* l = member(0);
        remove(l);
        source_->add(l);
    }
    // The lines now belong to the source, so later stores must not write into them.
    currentLine_ = -1;
    // Only the dialog's fonts from position windowCount on are merged, which are the ones added
    // beyond the window's own.
    if (windowFonts) windowFonts->merge(dialogFonts, windowCount);
}

GrTextLine* FontText::lineAtPoint(const Point& p) const {
    // Points on or outside the text's box are never on a line.
    if (!(p.x > x && p.x < corner2.x && p.y > y && p.y < corner2.y)) return nullptr;
    for (int i = 0; i < count(); ++i) {
        GrTextLine* l = line(i);
        // The line's band across the whole text: a click right of a short line's end is on it.
        if (l && p.y >= l->y && p.y <= l->corner2.y) return l;
    }
    return nullptr;
}

POINTL FontText::positionOf(int i) const {
    return positions_[static_cast<std::size_t>(std::clamp(i, 0, MaxLineLength))];
}

namespace {

// Draws one character at a time from the pen position, each in its own font; records where each
// starts and where the last ends when `at` is given.
void drawByCharacter(HPS hps, const FontList& fonts, const char* text, int n,
                     const int16_t* charFonts, POINTL* at) {
    for (int i = 0; i < n; ++i) {
        if (at) GpiQueryCurrentPosition(hps, &at[i]);
        if (fonts.validIndex(charFonts[i])) fonts.select(charFonts[i], hps);
        GpiCharString(hps, 1, &text[i]);
    }
    if (at) GpiQueryCurrentPosition(hps, &at[n]);
}

} // namespace

void FontText::drawCurrent(HPS hps, const FontList& fonts) {
    const GrTextLine* l = line(currentLine_);
    if (!l) return;
    const POINTL start{l->x, l->y};
    GpiMove(hps, &start);
    positions_.fill(POINTL{0, 0});
    const int n = lineLength();
    // For a mixed-font line each font is selected per character, so positions come from the pen. A
    // uniform line asks GpiQueryCharStringPos for the positions before drawing and falls back to
    // the start point when the line is empty or the query fails.
    if (hasCharFonts()) {
        drawByCharacter(hps, fonts, line_.data(), n, fonts_.data(), positions_.data());
        return;
    }
    fonts.select(fonts_[0], hps);
    if (n == 0 || !GpiQueryCharStringPos(hps, 0, n, line_.data(), nullptr, positions_.data()))
        positions_[0] = start;
    GpiCharString(hps, n, line_.data());
    if (n == 0) positions_[0] = start;
}

void FontText::drawLines(HPS hps, const FontList& fonts) {
    applyColors(hps);
    setCharAngle(hps, 0);
    GpiSetTextAlignment(hps, TA_LEFT, TA_BOTTOM);
    for (int i = 0; i < count(); ++i) {
        const GrTextLine* l = line(i);
        if (!l) continue;
        // The edited line is drawn from its buffers, which may hold changes not yet stored; the
        // other lines are drawn from their stored text.
        if (i == currentLine_) {
            drawCurrent(hps, fonts);
            continue;
        }
        const POINTL start{l->x, l->y};
        GpiMove(hps, &start);
        const Str& t = l->text();
        std::vector<int16_t> perChar(static_cast<std::size_t>(t.length()));
        for (int k = 0; k < t.length(); ++k)
            perChar[static_cast<std::size_t>(k)] = static_cast<int16_t>(l->fontAt(k));
        drawByCharacter(hps, fonts, t.text(), t.length(), perChar.data(), nullptr);
    }
}

void FontText::redrawLine(HPS hps, const FontList& fonts, int32_t innerRight) {
    const GrTextLine* l = line(currentLine_);
    if (!l) return;
    // The filled band runs from the line's left to innerRight and from 2 units below the line's
    // bottom to its top, in the background colour.
    const POINTL corners[2] = {{l->x, pixels::sub(l->y, 2)}, {innerRight, l->corner2.y}};
    GpiSetColor(hps, color(false));
    GpiMove(hps, &corners[0]);
    GpiBox(hps, DRO_FILL, &corners[1], 0, 0);
    applyColors(hps);
    setCharAngle(hps, 0);
    GpiSetTextAlignment(hps, TA_LEFT, TA_BOTTOM);
    drawCurrent(hps, fonts);
}

void FontText::placeIn(HPS hps, int32_t left, int32_t top) {
    // Storing first lets the layout measure the text as currently edited.
    storeCurrent();
    layoutIn(hps);
    moveBy(pixels::sub(left, x), pixels::sub(top, corner2.y));
}
