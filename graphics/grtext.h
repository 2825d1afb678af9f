#pragma once

#include <memory>

#include "graphics/font.h"
#include "graphics/multigraphic.h"

// One line of a graphic text (class id 316, no stream creator): its characters, its font index in
// the window's FontList and, optionally, one font index per character (for the text editor).
//
// Stream record: the Graphic record, the text, the font (int16), then the character fonts as a
// tagged object (205 and the array, or 0).
class GrTextLine : public Graphic {
public:
    static constexpr int32_t ClassId = 316;

    Str textValue;
    int16_t font = 1;
    std::unique_ptr<FontArray> charFonts;

    GrTextLine();
    explicit GrTextLine(const char* text);
    GrTextLine(const GrTextLine& other);

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new GrTextLine(*this); }
    // A character-font array that is no short array, or of the wrong length, is dropped (-2).
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    static BaseObj* newFromStream(ObjStream& s);
    bool draw(HPS hps) override;
    const char* typeName() const override { return "GrTextLine"; }
    void describe(Str& out) const override;
    void calcBounds() override;
    virtual const Str& text() const { return textValue; }

    void setText(const char* t);
    int fontAt(int index) const;
    void setFont(int f, int from, int to);
    void dropCharFonts() { charFonts.reset(); }
    void splitFonts();
    void append(const GrTextLine& other);
    void appendText(const char* t);
};

// A block of lines, rotatable, aligned left, centred or right (class id 317).
//
// Stream record: the MultiGraphic record (the lines as tagged GrTextLine objects), spacing (int32),
// angle (float). A spacing beyond MaxSpacing either way fails the read.
class GrText : public MultiGraphic {
public:
    static constexpr int32_t ClassId = 317;
    // lineAt grows a text this far at most.
    static constexpr int MaxLines = 4096;
    // The widest line spacing a record may hold: that many lines so spaced still span no more
    // than a stored coordinate may lie from the origin. A wider one is no text's (damaged).
    static constexpr int32_t MaxSpacing = MaxStoredCoordinate / MaxLines;
    static constexpr bool isStorableSpacing(int32_t v) {
        return v >= -MaxSpacing && v <= MaxSpacing;
    }
    static constexpr uint32_t AlignCenter = 0x10000;
    static constexpr uint32_t AlignRight = 0x20000;
    static constexpr uint32_t AlignAnchor = 0x40000;

    int32_t spacing = 8;
    float angle = 0;
    HPS hps = NULLHANDLE;
    Point dragOffset;

    GrText() = default;
    // One line, spacing 6, movable.
    GrText(const char* text, float degrees, uint32_t flags);
    GrText(const GrText& other);

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new GrText(*this); }
    // Members that are not text lines are refused (status -2).
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    static BaseObj* newFromStream(ObjStream& s);
    bool draw(HPS hps) override;
    const char* typeName() const override { return "GrText"; }
    void describe(Str& out) const override;
    int kind() const override { return KindText; }
    void calcBounds() override;
    void dragBy(const Point& offset) override;
    // The text editor; true on OK.
    bool edit() override;

    GrTextLine* line(int n) const;
    GrTextLine* setLineText(const char* text, int n);
    Str lineText(int n) const;
    GrTextLine* lineAt(int n);
    void setLineFont(int f, int from, int to, int n);
    void setLineFontAll(int f, int n) { setLineFont(f, -1, -1, n); }
    int edgeFont(bool last) const;
    void setAlignment(int mode);
    int anchorMode() const;
    // Lays the block out in the given presentation space (calcBounds uses the window's).
    void layoutIn(HPS space);
};
