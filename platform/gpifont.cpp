/*
 * Maps face names onto installed scalable font families and measures text with Fontconfig and
 * Cairo. A process-wide catalogue is filled lazily on first use under its mutex. It holds each
 * family's first name, a lower-case index of every family name, the monospace set, and a cache of
 * font faces keyed by family, bold and italic. matchFace strips style words, tries the alias table
 * and then the index, and falls back to kDefaultFamily. fontFace turns a family into a cached
 * Cairo face, scaledFont sizes it with hinting off, layoutText shapes a string into glyphs with a
 * start offset for each byte, and fontMetrics fills a FONTMETRICS record. Scaled-font work runs
 * under a separate recursive mutex, which fontMetrics holds while it calls scaledFont and
 * fontFace.
 */
#include "platform/gpifont.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/codepage.h"

namespace gpi {

namespace {

// Each char goes through unsigned char because std::tolower is undefined for negative values other
// than EOF.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The old system's faces and the installed families that stand for them; the first name of each
// family is the one GpiQueryFonts lists.
struct Alias {
    const char* face;
    const char* family;
};
// Several faces share a family, and publicFamilyName returns the first face listed for it. DejaVu
// Sans is therefore reported as Helvetica, and DejaVu Serif as Times New Roman.
constexpr Alias kAliases[] = {
    {"Helvetica", "DejaVu Sans"},           {"Courier", "DejaVu Sans Mono"},
    {"Times New Roman", "DejaVu Serif"},    {"Helv", "DejaVu Sans"},
    {"System Proportional", "DejaVu Sans"}, {"Tms Rmn", "DejaVu Serif"},
    {"System VIO", "DejaVu Sans Mono"},
};

struct FontCatalogue {
    std::mutex mutex;
    // Set before the listing, so a failed listing leaves the catalogue empty and is never retried.
    bool loaded = false;
    std::vector<std::string> families;         // first names, sorted
    std::map<std::string, std::string> byName; // every family name, lower case -> canonical
    std::set<std::string> monospace;           // canonical names
    // Faces stay for the life of the process; the cache keeps the reference that each creation
    // returns.
    std::map<std::tuple<std::string, bool, bool>, cairo_font_face_t*> faces;

    void load() {
        if (loaded) return;
        loaded = true;
        // Only scalable fonts are listed, each with just its family names and spacing.
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        std::set<std::string> first;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* name = nullptr;
            // A font's first family name is its canonical name, and every name it carries is
            // indexed in lower case. emplace keeps the first mapping when two fonts share a name.
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
            const std::string canonical(reinterpret_cast<const char*>(name));
            first.insert(canonical);
            for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch;
                 ++n)
                byName.emplace(lower(reinterpret_cast<const char*>(name)), canonical);
            int spacing = 0;
            if (FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing) == FcResultMatch &&
                spacing == FC_MONO)
                monospace.insert(canonical);
        }
        if (set) FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        // Taken from a std::set, so the list is sorted and free of duplicates.
        families.assign(first.begin(), first.end());
    }
};

FontCatalogue& catalogue() {
    // A function-local static is constructed once, on first call, even with several threads.
    static FontCatalogue instance;
    return instance;
}

// Strips style words from the end of a face name.
std::string stripStyle(std::string_view face, bool& bold, bool& italic) {
    std::string name(face);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Style words are removed from the end, case-insensitively, pass after pass until none
    // matches. "Helvetica Bold Italic" loses " Italic" on the first pass and " Bold" on the
    // second, setting both flags. A name made only of a style word is kept, since the name must be
    // longer than the word. The flags are only ever set, never cleared.
    for (bool changed = true; changed;) {
        changed = false;
        for (const char* word : {" Bold", " Italic", " Oblique", " Regular", " Book"}) {
            const size_t n = std::strlen(word);
            if (name.size() > n && lower(name.substr(name.size() - n)) == lower(word)) {
                // Only " Bold" begins with "Bol", so " Book" and " Regular" set no flag; " Italic"
                // and " Oblique" both mean italic.
                if (word[1] == 'B' && word[2] == 'o' && word[3] == 'l') bold = true;
                if (word[1] == 'I' || word[1] == 'O') italic = true;
                name.resize(name.size() - n);
                changed = true;
            }
        }
    }
    return name;
}

double roundHalfAway(double v) {
    // std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::round(v);
}

} // namespace

const std::vector<std::string>& installedFamilies() {
    FontCatalogue& c = catalogue();
    std::lock_guard guard(c.mutex);
    c.load();
    return c.families;
}

bool isMonospace(const std::string& family) {
    FontCatalogue& c = catalogue();
    std::lock_guard guard(c.mutex);
    c.load();
    return c.monospace.count(family) > 0;
}

FaceMatch matchFace(std::string_view faceName) {
    FaceMatch match;
    // exact tells whether the name, or the family of its alias, is installed.
    const std::string base = stripStyle(faceName, match.bold, match.italic);
    const std::string key = lower(base);
    FontCatalogue& c = catalogue();
    std::lock_guard guard(c.mutex);
    c.load();
    // Aliases are checked first. "Helv Bold" becomes the key "helv", matches its alias, and takes
    // the installed name of DejaVu Sans. If an alias's family is missing, the default family is
    // used and exact is false.
    for (const Alias& alias : kAliases) {
        if (key == lower(alias.face)) {
            const auto it = c.byName.find(lower(alias.family));
            match.exact = it != c.byName.end();
            match.family = match.exact ? it->second : kDefaultFamily;
            return match;
        }
    }
    const auto it = c.byName.find(key);
    match.exact = it != c.byName.end();
    match.family = match.exact ? it->second : kDefaultFamily;
    return match;
}

// The reverse of the alias lookup, case-insensitive; names no alias uses pass through unchanged.
std::string publicFamilyName(const std::string& family) {
    for (const Alias& alias : kAliases)
        if (lower(family) == lower(alias.family)) return alias.face;
    return family;
}

// Does not load the catalogue; the family is handed to Fontconfig as given.
cairo_font_face_t* fontFace(const std::string& family, bool bold, bool italic) {
    FontCatalogue& c = catalogue();
    std::lock_guard guard(c.mutex);
    const auto key = std::make_tuple(family, bold, italic);
    // The key includes both style flags, so each family has at most four cached faces.
    if (const auto it = c.faces.find(key); it != c.faces.end()) return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration and default substitution fill in the pattern before matching.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* matched = FcFontMatch(nullptr, pattern, &result);
    // If Fontconfig finds no match, a Cairo toy face of the family name is used in normal slant
    // and weight, and it is cached like any other face.
    cairo_font_face_t* face =
        matched ? cairo_ft_font_face_create_for_pattern(matched)
                : cairo_toy_font_face_create(family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                                             CAIRO_FONT_WEIGHT_NORMAL);
    // cairo_ft_font_face_create_for_pattern takes its own reference to the pattern, so matched can
    // be released here.
    if (matched) FcPatternDestroy(matched);
    FcPatternDestroy(pattern);
    c.faces.emplace(key, face);
    return face;
}

std::recursive_mutex& scaledFontMutex() {
    // Recursive, so a function already holding it, such as fontMetrics, can call scaledFont, which
    // locks it again.
    static std::recursive_mutex mutex;
    return mutex;
}

cairo_scaled_font_t* scaledFont(cairo_font_face_t* face, double emX, double emY) {
    ScaledFontLock lock(scaledFontMutex());
    cairo_matrix_t fontMatrix, identity;
    // An em of zero or less is taken as 1, so the font matrix is never singular.
    cairo_matrix_init_scale(&fontMatrix, emX > 0 ? emX : 1, emY > 0 ? emY : 1);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    // With hinting and metric hinting off, outlines are not snapped and advances are not rounded
    // to whole pixels. Gray antialiasing smooths the glyph edges.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // The caller owns the returned font; fontMetrics destroys its own at the end.
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    return font;
}

TextLayout layoutText(cairo_scaled_font_t* font, std::string_view text) {
    ScaledFontLock lock(scaledFontMutex());
    TextLayout layout;
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(font, &extents);
    layout.ascent = extents.ascent;
    layout.descent = extents.descent;
    // There is one start per byte plus one for the end. Empty text keeps only the ascent, descent
    // and a single start of 0.
    layout.charStart.assign(text.size() + 1, 0.0);
    if (text.empty()) return layout;

    // The UTF-8 to shape, and for each of its bytes the byte of the text it came from.
    std::string utf8;
    std::vector<size_t> source;
    // Outside multi-byte mode, every byte goes through the code page 437 table, printable ones
    // included.
    const bool multiByte = isMultiByteUtf8(text);
    if (multiByte) {
        // Control codes show the code page's symbols here too, so that a tab looks the same on a
        // line with a non-ASCII character as on a plain one (no missing-glyph box).
        for (size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x20 || byte == 0x7F)
                appendUtf8(utf8, cp437GlyphToUnicode(byte));
            else
                utf8 += text[i];
            // resize fills the new tail with i, so each UTF-8 byte records which text byte it came
            // from. A byte that becomes three UTF-8 bytes adds three entries of i.
            source.resize(utf8.size(), i);
        }
    } else {
        for (size_t i = 0; i < text.size(); ++i) {
            appendUtf8(utf8, cp437GlyphToUnicode(static_cast<unsigned char>(text[i])));
            source.resize(utf8.size(), i);
        }
    }

    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags{};
    const cairo_status_t status =
        cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         &glyphs, &glyphCount, &clusters, &clusterCount, &flags);
    // If shaping fails, the layout has no glyphs, a zero advance and every start at 0.
    if (status != CAIRO_STATUS_SUCCESS) return layout;
    layout.glyphs.assign(glyphs, glyphs + glyphCount);
    cairo_text_extents_t textExtents;
    cairo_scaled_font_glyph_extents(font, glyphs, glyphCount, &textExtents);
    layout.advance = textExtents.x_advance;

    // Each byte starts where the first glyph of its cluster does.
    size_t byteOffset = 0;
    int glyphOffset = 0;
    // Clusters are walked in order with running byte and glyph offsets, and a cluster with no
    // glyph left uses the advance. Only the first UTF-8 byte of each source byte sets its start,
    // so all bytes of a ligature take the position of its first glyph.
    for (int c = 0; c < clusterCount; ++c) {
        const double x = glyphOffset < glyphCount ? glyphs[glyphOffset].x : layout.advance;
        const size_t endByte = byteOffset + static_cast<size_t>(clusters[c].num_bytes);
        for (size_t b = byteOffset; b < endByte && b < source.size(); ++b)
            if (b == byteOffset || source[b] != source[b - 1]) layout.charStart[source[b]] = x;
        byteOffset = endByte;
        glyphOffset += clusters[c].num_glyphs;
    }
    // Continuation bytes of a UTF-8 character share its start.
    if (multiByte)
        for (size_t i = 1; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                layout.charStart[i] = layout.charStart[i - 1];
    // The end entry is the whole advance, so a position after the last byte lies at the end of the
    // text.
    layout.charStart[text.size()] = layout.advance;
    // The glyphs have been copied into the layout, so Cairo's arrays can be freed.
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
    return layout;
}

void fontMetrics(const std::string& family, bool bold, bool italic, double emX, double emY,
                 const std::string& familyName, const std::string& faceName, FONTMETRICS& out) {
    // The record is zeroed first and each copy stops at size - 1, so both names always end in a
    // NUL, even when truncated.
    out = FONTMETRICS{};
    std::strncpy(out.szFamilyname, familyName.c_str(), sizeof out.szFamilyname - 1);
    std::strncpy(out.szFacename, faceName.c_str(), sizeof out.szFacename - 1);
    // Held for the whole measurement. scaledFont locks it again, which the recursive mutex allows,
    // and fontFace and isMonospace then take the catalogue mutex inside it.
    ScaledFontLock lock(scaledFontMutex());
    cairo_scaled_font_t* font = scaledFont(fontFace(family, bold, italic), emX, emY);
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(font, &extents);
    auto glyphExtents = [font](const char* text) {
        cairo_text_extents_t e;
        cairo_scaled_font_text_extents(font, text, &e);
        return e;
    };
    std::string printable;
    // The 95 printable ASCII characters, 0x20 to 0x7E, measured together for the average width.
    for (char c = 0x20; c < 0x7F; ++c) printable += c;
    const cairo_text_extents_t all = glyphExtents(printable.c_str());
    const cairo_text_extents_t x = glyphExtents("x");
    const cairo_text_extents_t d = glyphExtents("d");
    const cairo_text_extents_t p = glyphExtents("p");

    out.usCodePage = 437;
    out.lEmHeight = static_cast<LONG>(roundHalfAway(emY));
    out.lEmInc = static_cast<LONG>(roundHalfAway(emX));
    // y_bearing is negative above the baseline, so -y_bearing of "x" is its height; a bearing of
    // -7.4 gives 7.
    out.lXHeight = static_cast<LONG>(roundHalfAway(-x.y_bearing));
    out.lMaxAscender = static_cast<LONG>(roundHalfAway(extents.ascent));
    out.lMaxDescender = static_cast<LONG>(roundHalfAway(extents.descent));
    out.lLowerCaseAscent = static_cast<LONG>(roundHalfAway(-d.y_bearing));
    // height + y_bearing is how far "p" reaches below the baseline: a height of 11 and a bearing
    // of -8 give 3.
    out.lLowerCaseDescent = static_cast<LONG>(roundHalfAway(p.height + p.y_bearing));
    out.lMaxBaselineExt = out.lMaxAscender + out.lMaxDescender;
    // Example: ascender 15, descender 4 and em 16 give a baseline extent of 19 and an internal
    // leading of 3. The external leading is whatever the font's line height adds beyond 19, never
    // negative.
    out.lInternalLeading = std::max<LONG>(0, out.lMaxBaselineExt - out.lEmHeight);
    out.lExternalLeading =
        std::max<LONG>(0, static_cast<LONG>(roundHalfAway(extents.height)) - out.lMaxBaselineExt);
    out.lAveCharWidth =
        static_cast<LONG>(roundHalfAway(all.x_advance / static_cast<double>(printable.size())));
    out.lMaxCharInc = static_cast<LONG>(roundHalfAway(extents.max_x_advance));
    out.sXDeviceRes = static_cast<SHORT>(DEVICE_DPI);
    out.sYDeviceRes = static_cast<SHORT>(DEVICE_DPI);
    // In tenths of a point: an em of DEVICE_DPI / 6 pixels, which is 12 points, gives 120.
    out.sNominalPointSize = static_cast<SHORT>(roundHalfAway(emY * 720.0 / DEVICE_DPI));
    out.usWeightClass = bold ? 7 : 5;
    out.fsType = isMonospace(family) ? FM_TYPE_FIXED : 0;
    out.fsDefn = FM_DEFN_OUTLINE;
    out.fsSelection =
        static_cast<USHORT>((bold ? FATTR_SEL_BOLD : 0) | (italic ? FATTR_SEL_ITALIC : 0));
    // An em of 16 gives an underscore size of 1 and a position of round(1.6) = 2, both at least 1.
    // The strikeout sits at half the x height.
    out.lUnderscoreSize = std::max<LONG>(1, static_cast<LONG>(roundHalfAway(emY / 16)));
    out.lUnderscorePosition = std::max<LONG>(1, static_cast<LONG>(roundHalfAway(emY / 10)));
    out.lStrikeoutSize = out.lUnderscoreSize;
    out.lStrikeoutPosition = std::max<LONG>(1, out.lXHeight / 2);
    cairo_scaled_font_destroy(font);
}

} // namespace gpi

// GCC says __SANITIZE_ADDRESS__, clang (the fuzz build) __has_feature(address_sanitizer).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps parts of its configuration for the life of the process and never frees them;
// every program that draws text would otherwise be reported as leaking. Defined here so that it
// comes with the font code into whatever links it.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads the returned string as suppression rules, one per line; this one hides
    // leaks whose stack passes through libfontconfig.so.
    return "leak:libfontconfig.so\n";
}
#endif
