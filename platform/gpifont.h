#pragma once

// Inside the graphics calls: installed font families through fontconfig, the mapping between the
// old system's face names and them, Cairo font faces, and the layout of a text.

#include <cairo.h>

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

// A scaled font of em size emX x emY pixels, unhinted so that sizes and angles measure exactly.
// The caller destroys it.
cairo_scaled_font_t* scaledFont(cairo_font_face_t* face, double emX, double emY);

// A text laid out on its baseline from x = 0, y up.
struct TextLayout {
    std::vector<cairo_glyph_t> glyphs; // Cairo positions: x along the baseline, y 0
    std::vector<double> charStart;     // per byte of the text, and one more for its end
    double advance = 0;
    double ascent = 0;
    double descent = 0;
};

// Lays out a program text (code page 437, or UTF-8 with multi-byte sequences).
TextLayout layoutText(cairo_scaled_font_t* font, std::string_view text);

// Fills metrics of the font at em emX x emY; family and face as the old system names them.
void fontMetrics(const std::string& family, bool bold, bool italic, double emX, double emY,
                 const std::string& familyName, const std::string& faceName, FONTMETRICS& out);

} // namespace gpi
