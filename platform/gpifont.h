#pragma once

// Inside the graphics calls: installed font families through fontconfig, the mapping between the
// old system's face names and them, Cairo font faces, and the layout of a text.

#include <cairo.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pmgpi.h"

namespace gpi {

// The family every face that cannot be had falls back to.
inline constexpr const char* kDefaultFamily = "DejaVu Sans";

struct FaceMatch {
    std::string family; // installed family to draw with
    bool bold = false;
    bool italic = false;
    bool exact = false; // the face asked for (or its mapping) is installed
};

// Resolves a face name such as "Helvetica Bold" or "DejaVu Serif".
FaceMatch matchFace(std::string_view faceName);
// The name the old system knows an installed family by ("DejaVu Sans" is "Helvetica").
std::string publicFamilyName(const std::string& family);
// Installed scalable families (first names), sorted, each once.
const std::vector<std::string>& installedFamilies();
// A Cairo face for the family and style; cached for the life of the process, never null.
cairo_font_face_t* fontFace(const std::string& family, bool bold, bool italic);
// True when the family's glyphs all have one advance.
bool isMonospace(const std::string& family);

// Cairo's scaled fonts share process-wide glyph caches that are not safe against use from two
// threads at once (a font destroyed while another thread fills its cache aborts Cairo). Every
// use of a scaled font - creating, measuring, drawing with it, and every call that may drop the
// last reference to one, such as restoring or destroying a context it was set in - happens
// under this one lock. It is recursive, so that the helpers below may be called with it held.
std::recursive_mutex& scaledFontMutex();
using ScaledFontLock = std::lock_guard<std::recursive_mutex>;

// A scaled font of em size emX x emY pixels, unhinted so that sizes and angles measure exactly.
// The caller holds scaledFontMutex from here until it has destroyed the font.
cairo_scaled_font_t* scaledFont(cairo_font_face_t* face, double emX, double emY);

// A text laid out on its baseline from x = 0, y up.
struct TextLayout {
    std::vector<cairo_glyph_t> glyphs; // Cairo positions: x along the baseline, y 0
    std::vector<double> charStart;     // per byte of the text, and one more for its end
    double advance = 0;
    double ascent = 0;
    double descent = 0;
};

// Lays out a program text (code page 437, or UTF-8 with multi-byte sequences). Under
// scaledFontMutex, as every use of the font.
TextLayout layoutText(cairo_scaled_font_t* font, std::string_view text);

// Fills metrics of the font at em emX x emY; family and face as the old system names them.
void fontMetrics(const std::string& family, bool bold, bool italic, double emX, double emY,
                 const std::string& familyName, const std::string& faceName, FONTMETRICS& out);

} // namespace gpi
