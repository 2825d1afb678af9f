// Logical fonts, character attributes, text output and measurement.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

#include "platform/gpifont.h"
#include "platform/gpilayer.h"
#include "platform/gpirender.h"

using namespace gpi;

namespace {

std::mutex textLogMutex;
bool textLogOn = false;
std::vector<GpiTextLogEntry> textLogEntries;

// The font a space draws with now: the selected logical font at the character box, or the
// default font at its own size.
struct ActiveFont {
    std::string family;
    bool bold = false;
    bool italic = false;
    USHORT selection = 0;
    double emX = DEFAULT_FONT_EM;
    double emY = DEFAULT_FONT_EM;
    std::string familyName; // as the old system names it
    std::string faceName;
};

double fixedToDouble(FIXED value) {
    return std::fabs(value / 65536.0);
}

ActiveFont activeFont(const PresentationSpace& ps) {
    ActiveFont font;
    const auto it = ps.fonts.find(ps.state.charSet);
    if (ps.state.charSet == LCID_DEFAULT || it == ps.fonts.end()) {
        font.family = kDefaultFamily;
        font.familyName = font.faceName = "System Proportional";
        return font;
    }
    const LogicalFont& logical = it->second;
    font.family = logical.family;
    font.bold = logical.bold;
    font.italic = logical.italic;
    font.selection = logical.selection;
    if (logical.fixedEm > 0) {
        font.emX = font.emY = logical.fixedEm;
    } else {
        font.emY = fixedToDouble(ps.state.charBox.cy);
        font.emX = ps.state.charBox.cx ? fixedToDouble(ps.state.charBox.cx) : font.emY;
        if (font.emY <= 0) font.emY = font.emX > 0 ? font.emX : DEFAULT_FONT_EM;
        if (font.emX <= 0) font.emX = font.emY;
    }
    font.familyName = publicFamilyName(logical.family);
    font.faceName = font.familyName;
    if (font.bold) font.faceName += " Bold";
    if (font.italic) font.faceName += " Italic";
    return font;
}

struct Placement {
    double originX, originY; // where the baseline starts, page coordinates
    double cosA, sinA;
    double dx, dy; // alignment offset in text coordinates
};

double angleOf(const GRADIENTL& g) {
    return (g.x == 0 && g.y == 0) ? 0.0 : std::atan2(g.y, g.x);
}

Placement place(const PresentationSpace& ps, double atX, double atY, const TextLayout& layout) {
    Placement p{};
    const double angle = angleOf(ps.state.charAngle);
    p.cosA = std::cos(angle);
    p.sinA = std::sin(angle);
    switch (ps.state.alignHoriz) {
    case TA_CENTER:
        p.dx = -layout.advance / 2;
        break;
    case TA_RIGHT:
        p.dx = -layout.advance;
        break;
    default:
        p.dx = 0;
        break;
    }
    switch (ps.state.alignVert) {
    case TA_TOP:
        p.dy = -layout.ascent;
        break;
    case TA_HALF:
        p.dy = -(layout.ascent - layout.descent) / 2;
        break;
    case TA_BOTTOM:
        p.dy = layout.descent;
        break;
    default:
        p.dy = 0;
        break;
    }
    p.originX = atX + p.dx * p.cosA - p.dy * p.sinA;
    p.originY = atY + p.dx * p.sinA + p.dy * p.cosA;
    return p;
}

POINTL rotated(const Placement& p, double atX, double atY, double x, double y) {
    return {static_cast<LONG>(std::lround(atX + x * p.cosA - y * p.sinA)),
            static_cast<LONG>(std::lround(atY + x * p.sinA + y * p.cosA))};
}

// The text laid out in the font, under the scaled-font lock.
TextLayout measured(const ActiveFont& font, std::string_view text) {
    ScaledFontLock lock(scaledFontMutex());
    cairo_scaled_font_t* scaled =
        scaledFont(fontFace(font.family, font.bold, font.italic), font.emX, font.emY);
    TextLayout layout = layoutText(scaled, text);
    cairo_scaled_font_destroy(scaled);
    return layout;
}

bool validText(LONG count, const char* text) {
    return count >= 0 && (count == 0 || text);
}

LONG drawString(PresentationSpace& ps, const POINTL& at, LONG count, const char* text) {
    const std::string_view view(text ? text : "", static_cast<size_t>(count));
    const ActiveFont font = activeFont(ps);
    // Held to the font's destruction: drawing with it fills its glyph cache, and the context it
    // was set in lets go of it when restored (overpaint) or destroyed (other mixes).
    ScaledFontLock lock(scaledFontMutex());
    cairo_scaled_font_t* scaled =
        scaledFont(fontFace(font.family, font.bold, font.italic), font.emX, font.emY);
    const TextLayout layout = layoutText(scaled, view);
    const Placement p = place(ps, at.x, at.y, layout);

    if (count > 0 && ps.state.backMix == BM_OVERPAINT) {
        const double left = p.dx, right = p.dx + layout.advance;
        const double top = p.dy + layout.ascent, bottom = p.dy - layout.descent;
        renderPrimitive(ps, backgroundRgb(ps), FM_OVERPAINT, [&](cairo_t* cr) {
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            auto corner = [&](double x, double y) {
                const POINTL q = rotated(p, at.x, at.y, x, y);
                cairo_line_to(cr, ps.sx(q.x), ps.sy(q.y));
            };
            corner(left, bottom), corner(right, bottom), corner(right, top), corner(left, top);
            cairo_fill(cr);
        });
    }
    if (count > 0) {
        renderPrimitive(ps, foregroundRgb(ps), ps.state.mix, [&](cairo_t* cr) {
            cairo_translate(cr, ps.sx(p.originX), ps.sy(p.originY));
            cairo_rotate(cr, -angleOf(ps.state.charAngle));
            cairo_set_scaled_font(cr, scaled);
            if (font.selection & FATTR_SEL_OUTLINE) {
                cairo_glyph_path(cr, layout.glyphs.data(), static_cast<int>(layout.glyphs.size()));
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            } else {
                cairo_show_glyphs(cr, layout.glyphs.data(), static_cast<int>(layout.glyphs.size()));
            }
            const double thickness = std::max(1.0, std::round(font.emY / 16));
            if (font.selection & FATTR_SEL_UNDERSCORE)
                cairo_rectangle(cr, 0, std::max(1.0, std::round(font.emY / 10)), layout.advance,
                                thickness);
            if (font.selection & FATTR_SEL_STRIKEOUT)
                cairo_rectangle(cr, 0, -std::round(font.emY * 0.3), layout.advance, thickness);
            cairo_fill(cr);
        });
    }
    {
        std::lock_guard guard(textLogMutex);
        if (textLogOn)
            textLogEntries.push_back({std::string(view), at, ps.state.charAngle, font.family,
                                      font.emY, ps.state.alignHoriz, ps.state.alignVert,
                                      ps.target().window});
    }
    cairo_scaled_font_destroy(scaled);
    ps.state.position = rotated(p, at.x, at.y, layout.advance, 0);
    return GPI_OK;
}

} // namespace

// ---- Logical fonts --------------------------------------------------------------------------

LONG GpiCreateLogFont(HPS hps, const STR8*, LONG lLcid, const FATTRS* pfat) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !pfat || lLcid < 1 || lLcid > 254) return GPI_ERROR;
    const std::string face(pfat->szFacename, strnlen(pfat->szFacename, sizeof pfat->szFacename));
    const FaceMatch match = matchFace(face);
    LogicalFont font;
    font.family = match.family;
    font.bold = match.bold || (pfat->fsSelection & FATTR_SEL_BOLD);
    font.italic = match.italic || (pfat->fsSelection & FATTR_SEL_ITALIC);
    font.selection = pfat->fsSelection;
    font.requestedFace = face;
    font.codePage = pfat->usCodePage;
    if (pfat->lMaxBaselineExt > 0 && !(pfat->fsFontUse & FATTR_FONTUSE_OUTLINE)) {
        // A fixed-size font: the em whose ascender and descender fill the baseline extent.
        ScaledFontLock lock(scaledFontMutex());
        cairo_scaled_font_t* probe =
            scaledFont(fontFace(font.family, font.bold, font.italic), 100, 100);
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(probe, &extents);
        cairo_scaled_font_destroy(probe);
        const double perEm = (extents.ascent + extents.descent) / 100;
        font.fixedEm = perEm > 0 ? pfat->lMaxBaselineExt / perEm : pfat->lMaxBaselineExt;
    }
    // Redefining an lcid replaces its font (a space that realizes its fonts again keeps working).
    ps->fonts[lLcid] = std::move(font);
    return match.exact && !face.empty() ? FONT_MATCH : FONT_DEFAULT;
}

BOOL GpiDeleteSetId(HPS hps, LONG lLcid) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || ps->fonts.erase(lLcid) == 0) return FALSE;
    if (ps->state.charSet == lLcid) ps->state.charSet = LCID_DEFAULT;
    for (GpiState& saved : ps->saved)
        if (saved.charSet == lLcid) saved.charSet = LCID_DEFAULT;
    return TRUE;
}

BOOL GpiSetCharSet(HPS hps, LONG lLcid) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || (lLcid != LCID_DEFAULT && !ps->fonts.count(lLcid))) return FALSE;
    ps->state.charSet = lLcid;
    return TRUE;
}

LONG GpiQueryCharSet(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    return ps ? ps->state.charSet : GPI_ERROR;
}

BOOL GpiSetCharBox(HPS hps, const SIZEF* psizfxBox) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !psizfxBox) return FALSE;
    ps->state.charBox = *psizfxBox;
    return TRUE;
}

BOOL GpiQueryCharBox(HPS hps, SIZEF* psizfxBox) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !psizfxBox) return FALSE;
    *psizfxBox = ps->state.charBox;
    return TRUE;
}

BOOL GpiSetCharAngle(HPS hps, const GRADIENTL* pgradlAngle) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !pgradlAngle) return FALSE;
    ps->state.charAngle = *pgradlAngle;
    return TRUE;
}

BOOL GpiQueryCharAngle(HPS hps, GRADIENTL* pgradlAngle) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !pgradlAngle) return FALSE;
    *pgradlAngle = ps->state.charAngle;
    return TRUE;
}

BOOL GpiSetTextAlignment(HPS hps, LONG lHoriz, LONG lVert) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || lHoriz < TA_NORMAL_HORIZ || lHoriz > TA_STANDARD_HORIZ || lVert < TA_NORMAL_VERT ||
        lVert > TA_STANDARD_VERT)
        return FALSE;
    ps->state.alignHoriz = lHoriz;
    ps->state.alignVert = lVert;
    return TRUE;
}

BOOL GpiQueryTextAlignment(HPS hps, LONG* plHoriz, LONG* plVert) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !plHoriz || !plVert) return FALSE;
    *plHoriz = ps->state.alignHoriz;
    *plVert = ps->state.alignVert;
    return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, FONTMETRICS* pfmMetrics) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !pfmMetrics || lMetricsLength <= 0) return FALSE;
    const ActiveFont font = activeFont(*ps);
    FONTMETRICS metrics;
    fontMetrics(font.family, font.bold, font.italic, font.emX, font.emY, font.familyName,
                font.faceName, metrics);
    metrics.fsSelection |=
        font.selection & (FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT | FATTR_SEL_OUTLINE);
    metrics.lMatch = ps->state.charSet;
    std::memcpy(pfmMetrics, &metrics,
                std::min<size_t>(static_cast<size_t>(lMetricsLength), sizeof metrics));
    return TRUE;
}

LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, LONG* plReqFonts,
                   LONG lMetricsLength, FONTMETRICS* afmMetrics) {
    if (!lookupPs(hps) || !plReqFonts || *plReqFonts < 0 || lMetricsLength < 0) return GPI_ALTERROR;
    if (*plReqFonts > 0 && !afmMetrics) return GPI_ALTERROR;
    if (!(flOptions & QF_PUBLIC)) {
        *plReqFonts = 0;
        return 0; // the layer has no private fonts
    }
    // The listed names: installed families, the mapped ones under the old system's names.
    static std::once_flag once;
    static std::vector<FONTMETRICS> listed;
    std::call_once(once, [] {
        std::vector<std::string> names;
        for (const std::string& family : installedFamilies()) names.push_back(family);
        std::vector<std::pair<std::string, std::string>> entries; // public name, family
        for (const std::string& family : names)
            entries.emplace_back(publicFamilyName(family), family);
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        LONG match = 1;
        for (const auto& [name, family] : entries) {
            FONTMETRICS metrics;
            fontMetrics(family, false, false, DEFAULT_FONT_EM, DEFAULT_FONT_EM, name, name,
                        metrics);
            metrics.lMatch = match++;
            listed.push_back(metrics);
        }
    });
    std::vector<const FONTMETRICS*> chosen;
    const std::string wanted = pszFacename ? pszFacename : "";
    for (const FONTMETRICS& metrics : listed) {
        if (!wanted.empty() && strcasecmp(wanted.c_str(), metrics.szFacename) != 0 &&
            strcasecmp(wanted.c_str(), metrics.szFamilyname) != 0)
            continue;
        chosen.push_back(&metrics);
    }
    const LONG total = static_cast<LONG>(chosen.size());
    const LONG given = std::min(*plReqFonts, total);
    const size_t length =
        std::min<size_t>(static_cast<size_t>(lMetricsLength), sizeof(FONTMETRICS));
    auto* out = reinterpret_cast<BYTE*>(afmMetrics);
    for (LONG i = 0; i < given; ++i)
        std::memcpy(out + static_cast<size_t>(i) * static_cast<size_t>(lMetricsLength), chosen[i],
                    length);
    *plReqFonts = given;
    return total - given;
}

// ---- Text -----------------------------------------------------------------------------------

LONG GpiCharString(HPS hps, LONG lCount, const char* pchString) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !validText(lCount, pchString)) return GPI_ERROR;
    return drawString(*ps, ps->state.position, lCount, pchString);
}

LONG GpiCharStringAt(HPS hps, const POINTL* pptlStart, LONG lCount, const char* pchString) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !pptlStart || !validText(lCount, pchString)) return GPI_ERROR;
    return drawString(*ps, *pptlStart, lCount, pchString);
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, const char* pchString, LONG lCount2,
                     POINTL* aptlPoints) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !validText(lCount1, pchString) || lCount2 < 0 || (lCount2 > 0 && !aptlPoints))
        return FALSE;
    const ActiveFont font = activeFont(*ps);
    const TextLayout layout =
        measured(font, std::string_view(pchString ? pchString : "", static_cast<size_t>(lCount1)));
    const Placement p = place(*ps, 0, 0, layout);
    const double left = p.dx, right = p.dx + layout.advance;
    const double top = p.dy + layout.ascent, bottom = p.dy - layout.descent;
    const POINTL box[TXTBOX_COUNT] = {rotated(p, 0, 0, left, top), rotated(p, 0, 0, left, bottom),
                                      rotated(p, 0, 0, right, top), rotated(p, 0, 0, right, bottom),
                                      rotated(p, 0, 0, right, p.dy)};
    for (LONG i = 0; i < lCount2; ++i) aptlPoints[i] = i < TXTBOX_COUNT ? box[i] : POINTL{0, 0};
    return TRUE;
}

BOOL GpiQueryCharStringPosAt(HPS hps, const POINTL* pptlStart, ULONG, LONG lCount,
                             const char* pchString, const LONG* alXincrements,
                             POINTL* aptlPositions) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !pptlStart || !validText(lCount, pchString) || !aptlPositions) return FALSE;
    const ActiveFont font = activeFont(*ps);
    const TextLayout layout =
        measured(font, std::string_view(pchString ? pchString : "", static_cast<size_t>(lCount)));
    const Placement p = place(*ps, pptlStart->x, pptlStart->y, layout);
    double x = 0;
    for (LONG i = 0; i <= lCount; ++i) {
        if (alXincrements) {
            aptlPositions[i] = rotated(p, p.originX, p.originY, x, 0);
            if (i < lCount) x += alXincrements[i];
        } else {
            aptlPositions[i] = rotated(p, p.originX, p.originY, layout.charStart[i], 0);
        }
    }
    return TRUE;
}

BOOL GpiQueryCharStringPos(HPS hps, ULONG flOptions, LONG lCount, const char* pchString,
                           const LONG* alXincrements, POINTL* aptlPositions) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return FALSE;
    const POINTL start = ps->state.position;
    return GpiQueryCharStringPosAt(hps, &start, flOptions, lCount, pchString, alXincrements,
                                   aptlPositions);
}

// ---- Text log -------------------------------------------------------------------------------

void gpiRecordText(bool on) {
    std::lock_guard guard(textLogMutex);
    textLogOn = on;
    if (on) textLogEntries.clear();
}

std::vector<GpiTextLogEntry> gpiTextLog() {
    std::lock_guard guard(textLogMutex);
    return textLogEntries;
}
