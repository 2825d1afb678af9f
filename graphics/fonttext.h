#pragma once

#include <array>
#include <cstdint>

#include "graphics/grtext.h"

// The working copy of a graphic text in the text editor, with the edit buffers of its current line:
// the characters, one font index per character and, after each drawing, the pixel position of
// each character. The source text is never touched until storeBack.
//
// Characters inserted or removed carry their fonts with them: the fonts after the caret move
// with their characters, and a typed character takes the current font.
class FontText : public GrText {
public:
    // Bytes of the line buffer, the terminating zero included.
    static constexpr int BufferSize = 256;
    static constexpr int MaxLineLength = BufferSize - 1;

    // What an edit did: Done, Refused (nothing changed: the caller sounds the alarm) or LineFull
    // (nothing changed: the caller shows "Maximum line length exceeded.").
    enum class Edit { Done, Refused, LineFull };

    // A copy of the source's lines and settings (colours resolved, no parent, lines anchored at
    // their lower-left corner), with line 0 loaded and the caret at its end.
    explicit FontText(GrText* source);
    FontText(const FontText&) = delete;
    FontText& operator=(const FontText&) = delete;

    GrText* source() const { return source_; }
    int currentLine() const { return currentLine_; }
    int caret() const { return caret_; }
    const char* lineText() const { return line_.data(); }
    int lineLength() const;
    // The font of character i of the current line (the buffer's, beyond the end too).
    int fontAt(int i) const;
    int currentFont() const { return currentFont_; }
    // The font a new line made with Enter and typed characters take.
    void setCurrentFont(int font) { currentFont_ = static_cast<int16_t>(font); }
    bool insertMode() const { return insert_; }
    void toggleInsert() { insert_ = !insert_; }

    // Stores the current line, then loads line n (growing the text to n when needed); n = -1 only
    // stores. The caret is limited to the line's length and the current font becomes the font
    // before the caret (the first character's at 0).
    void loadLine(int n);
    // Some character of the current line has a font other than the first's.
    bool hasCharFonts() const;
    // Enter in insert mode: the text after the caret, with its fonts, becomes a new line after
    // the current one, and the current line ends at the caret.
    void splitLine();
    // Delete at the end (direction > 0) or Backspace at the start (< 0) of a line: joins it with
    // the next or previous line. Refused without such a line; LineFull when the joined line would
    // not fit the buffer.
    Edit joinLine(int direction);
    // A typed character at the caret (inserted or overwriting), the caret after it.
    Edit insertChar(char ch);
    // Backspace (-1) or Delete (+1); joins lines at the edges.
    Edit deleteChar(int direction);
    // By delta characters, or to the nearest blank in its direction; false when it stays.
    bool moveCaret(int delta, bool byWord);
    void caretHome() { caret_ = 0; }
    void caretEnd() { caret_ = lineLength(); }
    // Loads line n; Refused outside the lines.
    Edit gotoLine(int n);
    // Enter: in insert mode splitLine, then the next line (Refused on the last line).
    Edit enter();
    // Places the caret at the first character whose start is not left of x (at most the end).
    void placeCaretAt(int32_t x);

    // Moves the edited lines into the source text (its own lines deleted) and merges the fonts
    // the dialog added beyond the window list's first `windowCount` into the window's list.
    void storeBack(FontList& dialogFonts, FontList* windowFonts, int windowCount);

    // The line whose height band contains the point, when it lies strictly inside the whole text.
    GrTextLine* lineAtPoint(const Point& p) const;

    // Lays the copy out in hps (the current line as it stands in the buffer) and moves it so
    // that its lower-left corner is at x = left and its top at y = top.
    void placeIn(HPS hps, int32_t left, int32_t top);
    // Draws every line; the current one from the buffers (recording the character positions).
    void drawLines(HPS hps, const FontList& fonts);
    // Clears the current line's strip up to innerRight and draws it from the buffers again.
    void redrawLine(HPS hps, const FontList& fonts, int32_t innerRight);
    // The start of character i of the current line (its end for i = length), as last drawn.
    POINTL positionOf(int i) const;

private:
    void drawCurrent(HPS hps, const FontList& fonts);
    void storeCurrent();
    void removeAt(int i);

    GrText* source_;
    std::array<char, BufferSize> line_{};
    std::array<int16_t, BufferSize> fonts_{};
    std::array<POINTL, BufferSize> positions_{};
    int currentLine_ = -1;
    int16_t currentFont_ = 1;
    int caret_ = MaxLineLength;
    bool insert_ = true;
};
