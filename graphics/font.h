#pragma once

#include <cstdint>

#include "foundation/grrect.h"
#include "foundation/sortedcollection.h"
#include "foundation/str.h"
#include "foundation/typedarrays.h"
#include "platform/pmdef.h"

class SortedStringcol;

// A logical font by face, size in points and selection attributes, bound to a logical font id of
// the presentation space (255: not yet assigned; 0: the system default font). Not persistent.
class Font : public BaseObj {
public:
    Str face;
    uint16_t codePage = 0;
    uint8_t size = 12;
    uint16_t attributes = 0;
    uint8_t lcid = 255;

    Font() = default;
    Font(const char* faceName, int pointSize, int attrs);
    Font(const Font&) = default;

    BaseObj* clone() const override { return new Font(*this); }
    // Face, code page (2 bytes), attributes (2), size (1), lcid (1).
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;

    // Creates the logical font under its lcid; true on an exact match (lcid 0 needs nothing).
    bool createLogical(HPS hps);
    // Stores the lcid; with a presentation space also creates the font.
    bool setLcid(HPS hps, int id);
    // Selects the font and sets its character box.
    bool select(HPS hps) const;
    // The character box for the size at the device's font resolution.
    bool setCharBox(HPS hps) const;
    // Height (max ascender + max descender) and average width of the font selected in hps.
    static void metrics(HPS hps, int& height, int& averageWidth);
};

// The fonts of one window, sorted by lcid, size and attributes; index 0 is the system default font.
class FontList : public SortedCollection {
public:
    uint8_t defaultSize = 12;

    FontList();
    // Clones every font.
    FontList(const FontList& other);

    int compare(const void* key1, const void* key2) const override;

    Font* fontAt(int i) const { return static_cast<Font*>(at(i)); }
    bool validIndex(int i) const { return i >= 0 && i < count(); }
    // Size 0 stands for the default size.
    Font* find(const char* face, int attributes, int size) const;
    int indexOf(const char* face, int attributes, int size) const;
    using SortedCollection::indexOf;
    // The index of the font, added (and created in hps when given) when not yet there.
    int add(const char* face, int attributes, int size, HPS hps);
    // Creates every font in the presentation space; fonts that cannot be created fall back to the
    // system default font (lcid 0).
    void realize(HPS hps);
    // Selects the font at the index; false for an index outside the list or a failed selection.
    bool select(int index, HPS hps) const;
    // The first font with the lcid, or null.
    Font* byLcid(int id) const;
    bool getFont(int index, const char*& face, char& size, short& attributes) const;
    // Removes every font sharing the index's lcid and deletes the id from the space.
    bool release(int index, HPS hps);
    // Moves every font of other from position `from` on that this list does not hold.
    int merge(FontList& other, int from);
};

// One font index per character of a text line (a ShortArray: class id 205).
class FontArray : public ShortArray {
public:
    explicit FontArray(int n = 0) : ShortArray(n) {}
    FontArray(const FontArray&) = default;
    BaseObj* clone() const override { return new FontArray(*this); }
};

// GpiSetCharAngle along (trunc(cos * 100), trunc(sin * 100)) of the angle in degrees.
bool setCharAngle(HPS hps, double degrees);
// The width and height of the text's box with the space's alignment and angle: the bounding box
// of the four text-box corners.
bool measureText(HPS hps, const char* text, int32_t length, int32_t& width, int32_t& height);
// Draws the text at `at`, moved left by half its width (centring 0 or 2) and down by half its
// height (1 or 2); at is changed in place. False for a null point or a failed draw.
bool drawText(HPS hps, POINTL* at, int centring, const char* text);
// out = (0, 0)-(width, height) of the text, moved to `at` when given.
GrRect& textBox(GrRect& out, HPS hps, const char* text, const Point* at);
void fontResolution(HPS hps, int& x, int& y);
// The character box for a size in tenths of a point (width 0 takes the height).
bool setPointSize(HPS hps, int height, int width);
