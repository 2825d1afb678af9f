/*
 * Keeps a window's logical fonts and draws text with them. Each Font binds a face, point size and
 * attributes to a logical font id of a presentation space. FontList holds the fonts sorted by id,
 * size and attributes, with the system default font (id 0) first. It hands out new ids as fonts
 * are added, creates them all in a space with realize and selects one by index for drawing; fonts
 * that cannot be created there drop to id 0. The free functions measure, place, rotate and size
 * text, sharing fontResolution to turn points into device units.
 */
#include "graphics/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/objstream.h"
#include "platform/pmgpi.h"

Font::Font(const char* faceName, int pointSize, int attrs)
    : face(faceName), size(static_cast<uint8_t>(pointSize)),
      attributes(static_cast<uint16_t>(attrs)) {}

// Reads the fields in the same order write puts them; the two must change together or stored fonts
// are misread.
ObjStream& Font::read(ObjStream& s) {
    face.read(s);
    s.get(codePage);
    s.get(attributes);
    s.get(size);
    s.get(lcid);
    return s;
}

ObjStream& Font::write(ObjStream& s) const {
    face.write(s);
    s.put(codePage);
    s.put(attributes);
    s.put(size);
    s.put(lcid);
    return s;
}

bool Font::createLogical(HPS hps) {
    // Id 0 is the system default font, which needs no creation.
    if (lcid == 0) return true;
    FATTRS fa{};
    fa.usRecordLength = sizeof(FATTRS);
    fa.fsSelection = static_cast<USHORT>(attributes & 0x3B);
    // fa is zero-filled, so copying at most one byte less than the array keeps the face name
    // terminated.
    std::strncpy(fa.szFacename, face.text(), sizeof fa.szFacename - 1);
    fa.usCodePage = codePage;
    fa.fsType = FATTR_TYPE_KERNING;
    LONG result = GpiCreateLogFont(hps, nullptr, lcid, &fa);
    // When the space only offers its default font, the same face is tried once more with code page
    // 65400, and the font keeps that code page when it matches.
    if (result == FONT_DEFAULT) {
        fa.usCodePage = 65400;
        result = GpiCreateLogFont(hps, nullptr, lcid, &fa);
        if (result == FONT_MATCH) codePage = 65400;
    }
    return result == FONT_MATCH;
}

bool Font::setLcid(HPS hps, int id) {
    lcid = static_cast<uint8_t>(id);
    // Without a presentation space only the id is recorded; realize creates the font later.
    return hps == NULLHANDLE || createLogical(hps);
}

bool Font::select(HPS hps) const {
    if (!GpiSetCharSet(hps, lcid)) return false;
    return setCharBox(hps);
}

bool Font::setCharBox(HPS hps) const {
    int xres = 0, yres = 0;
    fontResolution(hps, xres, yres);
    // Width and height come from the device's horizontal and vertical font resolution and the
    // point size, then are converted from device to page units.
    POINTL p[2] = {{0, 0}, {xres * 10 * size / 72, size * yres * 10 / 72}};
    GpiConvert(hps, CVTC_DEVICE, CVTC_PAGE, 2, p);
    // The difference of the two converted points, shifted left 12 bits, gives the box in the
    // fixed-point form GpiSetCharBox takes.
    const SIZEF box{(p[1].x - p[0].x) << 12, (p[1].y - p[0].y) << 12};
    return GpiSetCharBox(hps, &box) != FALSE;
}

void Font::metrics(HPS hps, int& height, int& averageWidth) {
    FONTMETRICS fm{};
    // On failure height and averageWidth keep the values the caller passed in.
    if (!GpiQueryFontMetrics(hps, sizeof fm, &fm)) return;
    height = fm.lMaxAscender + fm.lMaxDescender;
    averageWidth = fm.lAveCharWidth;
}

FontList::FontList() : SortedCollection(10, 10) {
    // The system default font takes id 0, the smallest id, so the sort keeps it at index 0.
    auto* systemFont = new Font(nullptr, 12, 0);
    systemFont->lcid = 0;
    insert(systemFont);
}

FontList::FontList(const FontList& other)
    : SortedCollection(other), defaultSize(other.defaultSize) {
    // A plain collection copy clones the items already (CopiesShare is not set).
}

int FontList::compare(const void* key1, const void* key2) const {
    const auto* a = static_cast<const Font*>(key1);
    const auto* b = static_cast<const Font*>(key2);
    // The face is not compared, so the sorted collection counts two fonts with the same id, size
    // and attributes as equal.
    if (a->lcid != b->lcid) return a->lcid < b->lcid ? -1 : 1;
    if (a->size != b->size) return a->size < b->size ? -1 : 1;
    const auto aa = static_cast<int16_t>(a->attributes), ba = static_cast<int16_t>(b->attributes);
    if (aa != ba) return aa < ba ? -1 : 1;
    return 0;
}

Font* FontList::find(const char* face, int attributes, int size) const {
    const int i = indexOf(face, attributes, size);
    return i < 0 ? nullptr : fontAt(i);
}

int FontList::indexOf(const char* face, int attributes, int size) const {
    if (size == 0) size = defaultSize;
    const char* f = face ? face : "";
    for (int i = 0; i < count(); ++i) {
        const Font* font = fontAt(i);
        if (font->attributes == static_cast<uint16_t>(attributes) && font->size == size &&
            std::strcmp(font->face.text(), f) == 0)
            return i;
    }
    return -1;
}

int FontList::add(const char* face, int attributes, int size, HPS hps) {
    if (size == 0) size = defaultSize;
    if (const int i = indexOf(face, attributes, size); i >= 0) return i;
    auto* font = new Font(face, size, attributes);
    // A new font takes the id after the last font's, which is the highest because the list sorts
    // by id first; an empty list starts at 5. For example, a last id of 7 gives 8.
    font->setLcid(hps, count() > 0 ? fontAt(count() - 1)->lcid + 1 : 5);
    // Logical font ids run out at 254: the fonts beyond share the last one's id.
    if (font->lcid == 0 || font->lcid == 255) font->setLcid(hps, 254);
    const int before = count();
    insert(font);
    // If the count is unchanged, the sorted insert refused the font as equal to one already held;
    // the new one is deleted and the index is looked up again by face, attributes and size.
    if (count() == before) {
        delete font;
        return indexOf(face, attributes, size);
    }
    return Collection::indexOf(font);
}

void FontList::realize(HPS hps) {
    // Both tables are indexed by the 8-bit id, so 256 entries cover every value.
    bool failed[256] = {};
    bool done[256] = {};
    for (int i = 0; i < count(); ++i) {
        Font* f = fontAt(i);
        // Fonts sharing an id are created once; if that fails, the second loop moves all of them
        // to the default font.
        if (done[f->lcid]) continue;
        done[f->lcid] = true;
        if (!f->createLogical(hps)) failed[f->lcid] = true;
    }
    for (int i = 0; i < count(); ++i)
        if (failed[fontAt(i)->lcid]) fontAt(i)->lcid = 0;
}

bool FontList::select(int index, HPS hps) const {
    return validIndex(index) && fontAt(index)->select(hps);
}

Font* FontList::byLcid(int id) const {
    for (int i = 0; i < count(); ++i)
        if (fontAt(i)->lcid == id) return fontAt(i);
    return nullptr;
}

bool FontList::getFont(int index, const char*& face, char& size, short& attributes) const {
    if (!validIndex(index)) return false;
    const Font* f = fontAt(index);
    face = f->face.text();
    size = static_cast<char>(f->size);
    attributes = static_cast<short>(f->attributes);
    return true;
}

bool FontList::release(int index, HPS hps) {
    if (!validIndex(index)) return false;
    const int id = fontAt(index)->lcid;
    // Walking back from the end keeps the indices still to visit valid as fonts are freed.
    for (int i = count() - 1; i >= 0; --i)
        if (fontAt(i)->lcid == id) atFree(i);
    // Id 0 is the system default and is never deleted from the space.
    if (hps != NULLHANDLE && id != 0) GpiDeleteSetId(hps, id);
    return true;
}

int FontList::merge(FontList& other, int from) {
    int moved = 0;
    // Going backward lets atRemove take fonts out of other without shifting those still to visit;
    // a negative from counts as 0.
    for (int i = other.count() - 1; i >= std::max(from, 0); --i) {
        Font* f = other.fontAt(i);
        // Fonts this list already holds, by face, attributes and size, stay in other.
        if (find(f->face.text(), f->attributes, f->size)) continue;
        other.atRemove(i);
        const int before = count();
        insert(f);
        // A font the sort refuses as equal has already left other, so it is deleted here.
        if (count() == before)
            delete f;
        else
            ++moved;
    }
    return moved;
}

bool setCharAngle(HPS hps, double degrees) {
    // Degrees to radians. For example, 90 degrees gives the gradient (0, 100), since trunc(cos *
    // 100) is 0 and sin * 100 is 100.
    const double r = degrees * 2 * std::numbers::pi / 360;
    const GRADIENTL g{static_cast<LONG>(std::trunc(std::cos(r) * 100)),
                      static_cast<LONG>(std::trunc(std::sin(r) * 100))};
    return GpiSetCharAngle(hps, &g) != FALSE;
}

bool measureText(HPS hps, const char* text, int32_t length, int32_t& width, int32_t& height) {
    width = height = 0;
    if (!text) return false;
    // GpiQueryTextBox gives the four corners first, then the concatenation point; only the corners
    // enter the bounding rectangle, so rotated text is measured by its full extent.
    POINTL box[TXTBOX_COUNT]{};
    if (!GpiQueryTextBox(hps, length, text, TXTBOX_COUNT, box)) return false;
    GrRect r;
    r.fitPoints(box, 4, true);
    width = r.width();
    height = r.height();
    return true;
}

bool drawText(HPS hps, POINTL* at, int centring, const char* text) {
    if (!at || !text) return false;
    int32_t w = 0, h = 0;
    measureText(hps, text, static_cast<int32_t>(std::strlen(text)), w, h);
    // A failed measurement leaves w and h at 0, so the text is drawn at the unshifted point; a
    // centring outside 0 to 2 also leaves it unshifted.
    if (centring == 0 || centring == 2) at->x -= w / 2;
    if (centring == 1 || centring == 2) at->y -= h / 2;
    return GpiCharStringAt(hps, at, static_cast<LONG>(std::strlen(text)), text) == GPI_OK;
}

GrRect& textBox(GrRect& out, HPS hps, const char* text, const Point* at) {
    int32_t w = 0, h = 0;
    if (text) measureText(hps, text, static_cast<int32_t>(std::strlen(text)), w, h);
    out = GrRect(0, 0, w, h);
    if (at) out.moveTo(at->x, at->y);
    return out;
}

void fontResolution(HPS hps, int& x, int& y) {
    LONG caps[2] = {DEVICE_DPI, DEVICE_DPI};
    if (HDC dc = GpiQueryDevice(hps); dc != NULLHANDLE)
        DevQueryCaps(dc, CAPS_HORIZONTAL_FONT_RES, 2, caps);
    x = caps[0];
    y = caps[1];
}

bool setPointSize(HPS hps, int height, int width) {
    if (width == 0) width = height;
    int xres = 0, yres = 0;
    fontResolution(hps, xres, yres);
    // Tenths of a point times 16, rounded to the nearest unit by adding half of 720. At 96 dpi a
    // 12-point height (120) gives (96 * 16 * 120 + 360) / 720 = 256.
    POINTL p[2] = {{0, 0}, {(xres * 16 * width + 360) / 720, (yres * 16 * height + 360) / 720}};
    GpiConvert(hps, CVTC_DEVICE, CVTC_PAGE, 2, p);
    const SIZEF box{(p[1].x - p[0].x) << 12, (p[1].y - p[0].y) << 12};
    return GpiSetCharBox(hps, &box) != FALSE;
}
