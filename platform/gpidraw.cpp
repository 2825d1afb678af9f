// Lines, polylines, boxes, markers, paths and erasing.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gpilayer.h"
#include "platform/gpirender.h"
#include "platform/gpithinline.h"

using namespace gpi;

namespace {

// Bound in surface units beyond which a marker centre is skipped: 1 << 22 is 4194304, far outside
// any surface yet well inside what Cairo accepts.
constexpr double kFarOff = 1 << 22;

// Rounds a 16.16 FIXED width to the nearest whole pixel, never below one. For example, 0x18000
// (1.5) gives (0x18000 + 0x8000) >> 16 = 2, while 0x4000 (0.25) rounds to 0 and is raised to 1.
// Zero and negative widths also give 1.
int cosmeticWidth(FIXED width) {
    return width <= 0 ? 1 : std::max(1, (width + 0x8000) >> 16);
}

// On and off lengths in pixels of the cosmetic line types.
std::vector<double> dashPattern(LONG lineType) {
    // Each pattern alternates on and off, starting with on. Types not listed here, LINETYPE_SOLID
    // among them, get an empty vector, which means an unbroken line.
    switch (lineType) {
    case LINETYPE_DOT:
        return {1, 2};
    case LINETYPE_SHORTDASH:
        return {4, 4};
    case LINETYPE_DASHDOT:
        return {8, 3, 1, 3};
    case LINETYPE_DOUBLEDOT:
        return {1, 2, 1, 5};
    case LINETYPE_LONGDASH:
        return {10, 4};
    case LINETYPE_DASHDOUBLEDOT:
        return {8, 3, 1, 2, 1, 3};
    case LINETYPE_ALTERNATE:
        return {1, 1};
    default:
        return {};
    }
}

// A cosmetic pen: whole pixels, both ends included (square caps), the dash pattern starting anew.
void setCosmeticPen(cairo_t* cr, LONG lineType, int width) {
    // Antialiasing is off, so each pixel is either painted or left alone, never blended at the
    // edges.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // With width 1 the dot pattern {1, 2} becomes {0, 3}. The zero-length dash still gets its
    // one-pixel square cap, so one pixel on and two off repeat every 3 pixels as asked. A dash
    // shorter than the width is held at 0 rather than going negative.
    std::vector<double> dashes = dashPattern(lineType);
    // Square caps lengthen each dash by the width; take it from the dash and give it to the gap.
    for (size_t i = 0; i < dashes.size(); ++i)
        dashes[i] = i % 2 == 0 ? std::max(0.0, dashes[i] - width) : dashes[i] + width;
    // An empty pattern passes null with a count of 0, which turns dashing off. Offset 0 makes each
    // stroke begin at the start of its pattern.
    cairo_set_dash(cr, dashes.empty() ? nullptr : dashes.data(), static_cast<int>(dashes.size()),
                   0);
}

// Only LINETYPE_INVISIBLE hides lines, and GpiPolyLine still moves the current position when it is
// set.
bool visibleLine(const GpiState& state) {
    return state.lineType != LINETYPE_INVISIBLE;
}

// The surface rectangle of the pixels from (x0, y0) to (x1, y1), both included.
struct PixelRect {
    // Surface coordinates of the top-left corner, and the size in pixels with both end pixels
    // counted.
    double left, top, width, height;
};

// Corners far outside the surface are pulled in to just beyond it, where they stay unseen, so that
// Cairo is never given coordinates past its range.
LONG pullIn(LONG v, LONG low, LONG high) {
    // Values inside the range are unchanged. With low 0 and high 640, -100000 becomes -16 and
    // 900000 becomes 656.
    return std::clamp(v, low - 16, high + 16);
}

PixelRect pixelRect(const PresentationSpace& ps, LONG x0, LONG y0, LONG x1, LONG y1) {
    // Without a surface the corners are used as given. With one, each coordinate is clamped to the
    // surface's width and height, offset by the target origin.
    if (const PsTarget& t = ps.target(); t.surface) {
        const LONG width = cairo_image_surface_get_width(t.surface);
        const LONG height = cairo_image_surface_get_height(t.surface);
        const LONG top = t.surfaceHeight - t.origin.y;
        x0 = pullIn(x0, -t.origin.x, width - t.origin.x),
        x1 = pullIn(x1, -t.origin.x, width - t.origin.x);
        y0 = pullIn(y0, top - height, top), y1 = pullIn(y1, top - height, top);
    }
    const LONG left = std::min(x0, x1), right = std::max(x0, x1);
    // Corners may come in either order. For example, x0 = 5 and x1 = 2 give left 2, right 5 and
    // width 4. y is mapped at top + 1, one past the highest row, to match a height that counts
    // both end rows.
    const LONG bottom = std::min(y0, y1), top = std::max(y0, y1);
    // Far corners may span more than a LONG holds: measure in double.
    return {ps.sx(left), ps.sy(top + 1.0), static_cast<double>(right) - left + 1,
            static_cast<double>(top) - bottom + 1};
}

// A point in a path joins the last open figure. If there is none, or the last is closed (as after
// GpiBox), a new figure starts at the current position, so the segment begins where the pen
// stands.
void appendToPath(PresentationSpace& ps, const POINTL& to) {
    if (ps.path.empty() || ps.path.back().closed) ps.path.push_back({{ps.state.position}, false});
    ps.path.back().points.push_back(to);
}

// Marker shapes, drawn around the pixel centre (cx, cy) with half sizes hx, hy (surface terms).
void drawMarkerShape(cairo_t* cr, LONG symbol, double cx, double cy, double hx, double hy) {
    auto line = [cr](double x0, double y0, double x1, double y1) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
    };
    // The diamond is closed, so the stroke joins its last side to the first corner.
    auto diamond = [&] {
        cairo_move_to(cr, cx, cy - hy);
        cairo_line_to(cr, cx + hx, cy);
        cairo_line_to(cr, cx, cy + hy);
        cairo_line_to(cr, cx - hx, cy);
        cairo_close_path(cr);
    };
    // Every shape except blank ends in the single stroke at the bottom. The solid shapes fill
    // first with cairo_fill_preserve, which keeps the path so the same outline is then stroked
    // over the fill.
    switch (symbol) {
    case MARKSYM_BLANK:
        return;
    case MARKSYM_PLUS:
        line(cx - hx, cy, cx + hx, cy);
        line(cx, cy - hy, cx, cy + hy);
        break;
    case MARKSYM_DIAMOND:
        diamond();
        break;
    case MARKSYM_SQUARE:
        cairo_rectangle(cr, cx - hx, cy - hy, 2 * hx, 2 * hy);
        break;
    case MARKSYM_SIXPOINTSTAR: {
        // The two slanted arms lie at ±30 degrees from horizontal and are rounded to whole pixels.
        // With hx = hy = 4 this gives ex = round(3.46) = 3 and ey = 2.
        const double ex = std::round(hx * std::cos(M_PI / 6)),
                     ey = std::round(hy * std::sin(M_PI / 6));
        line(cx, cy - hy, cx, cy + hy);
        line(cx - ex, cy - ey, cx + ex, cy + ey);
        line(cx - ex, cy + ey, cx + ex, cy - ey);
        break;
    }
    case MARKSYM_EIGHTPOINTSTAR:
        line(cx - hx, cy, cx + hx, cy);
        line(cx, cy - hy, cx, cy + hy);
        line(cx - hx, cy - hy, cx + hx, cy + hy);
        line(cx - hx, cy + hy, cx + hx, cy - hy);
        break;
    case MARKSYM_SOLIDDIAMOND:
        diamond();
        cairo_fill_preserve(cr);
        break;
    case MARKSYM_SOLIDSQUARE:
        cairo_rectangle(cr, cx - hx, cy - hy, 2 * hx, 2 * hy);
        cairo_fill_preserve(cr);
        break;
    case MARKSYM_DOT: {
        // The radius is a third of the smaller half size, at least one pixel; half sizes of 4 give
        // round(1.33) = 1.
        const double r = std::max(1.0, std::round(std::min(hx, hy) / 3));
        // cairo_new_sub_path keeps cairo_arc from drawing a line in from any current point.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_fill_preserve(cr);
        break;
    }
    case MARKSYM_SMALLCIRCLE: {
        // Half of the smaller half size, so half sizes of 4 give a ring of radius 2, larger than
        // the dot.
        const double r = std::max(1.0, std::round(std::min(hx, hy) / 2));
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        break;
    }
    default: // MARKSYM_DEFAULT and MARKSYM_CROSS
        line(cx - hx, cy - hy, cx + hx, cy + hy);
        line(cx - hx, cy + hy, cx + hx, cy - hy);
        break;
    }
    cairo_stroke(cr);
}

// Draws every marker in one primitive with a one-pixel solid pen, whatever the line attributes,
// then leaves the current position at the last point. count must be at least 1, which both callers
// check.
LONG drawMarkers(PresentationSpace& ps, LONG count, const POINTL* points) {
    const LONG symbol = ps.state.marker;
    const LONG boxX = std::max<LONG>(1, (ps.state.markerBox.cx + 0x8000) >> 16);
    const LONG boxY = std::max<LONG>(1, (ps.state.markerBox.cy + 0x8000) >> 16);
    // The division is done in whole numbers. A box of 9 pixels gives a half size of 4, so the
    // marker spans the centre pixel and 4 on each side; a box of 8 gives 3.
    const double hx = (boxX - 1) / 2, hy = (boxY - 1) / 2;
    const PixelMap map = pixelMap(ps, 1);
    renderPrimitive(ps, foregroundRgb(ps), ps.state.mix, [&](cairo_t* cr) {
        setCosmeticPen(cr, LINETYPE_SOLID, 1);
        for (LONG i = 0; i < count; ++i) {
            const double x = map.x(points[i].x), y = map.y(points[i].y);
            // Markers far off the surface cannot show (and would be past Cairo's range).
            if (std::fabs(x) > kFarOff || std::fabs(y) > kFarOff) continue;
            drawMarkerShape(cr, symbol, x, y, hx, hy);
        }
    });
    ps.state.position = points[count - 1];
    return GPI_OK;
}

// LINEEND_FLAT, the stored form of the default, gives butt caps, which end exactly at the end
// point.
cairo_line_cap_t lineCap(LONG lineEnd) {
    switch (lineEnd) {
    case LINEEND_SQUARE:
        return CAIRO_LINE_CAP_SQUARE;
    case LINEEND_ROUND:
        return CAIRO_LINE_CAP_ROUND;
    default:
        return CAIRO_LINE_CAP_BUTT;
    }
}

// Any join other than bevel or round, the stored default included, gives a mitre join.
cairo_line_join_t lineJoin(LONG join) {
    switch (join) {
    case LINEJOIN_BEVEL:
        return CAIRO_LINE_JOIN_BEVEL;
    case LINEJOIN_ROUND:
        return CAIRO_LINE_JOIN_ROUND;
    default:
        return CAIRO_LINE_JOIN_MITER;
    }
}

// Each figure becomes one Cairo subpath. A one-point figure left by GpiMove only moves and draws
// nothing. closeAll closes every figure, as filling needs; for stroking, only figures closed by
// GpiCloseFigure or GpiBox get the closing segment.
void buildPath(cairo_t* cr, const std::vector<PathFigure>& figures, const PixelMap& map,
               bool closeAll) {
    for (const PathFigure& figure : figures) {
        if (figure.points.empty()) continue;
        cairo_move_to(cr, map.x(figure.points[0].x), map.y(figure.points[0].y));
        for (size_t i = 1; i < figure.points.size(); ++i)
            cairo_line_to(cr, map.x(figure.points[i].x), map.y(figure.points[i].y));
        if (figure.closed || closeAll) cairo_close_path(cr);
    }
}

// The finished path of the space, or null when there is none to draw (the call then fails).
PresentationSpace* pathSpace(HPS hps) {
    // pathReady is set only by GpiEndPath and cleared by GpiBeginPath and discardPath. A path can
    // therefore be stroked, filled or outlined once, and only after it has been ended.
    PresentationSpace* ps = lookupPs(hps);
    return ps && ps->pathReady ? ps : nullptr;
}

// Called after every use of a finished path, whether or not anything was drawn, so a second use
// fails.
void discardPath(PresentationSpace& ps) {
    ps.path.clear();
    ps.pathReady = false;
}

} // namespace

// ---- Attributes -----------------------------------------------------------------------------

BOOL GpiSetLineType(HPS hps, LONG lLineType) {
    PresentationSpace* ps = lookupPs(hps);
    // LINETYPE_DEFAULT through LINETYPE_ALTERNATE are accepted, invisible included. The default is
    // stored as solid, so GpiQueryLineType never returns LINETYPE_DEFAULT.
    if (!ps || lLineType < LINETYPE_DEFAULT || lLineType > LINETYPE_ALTERNATE) return FALSE;
    ps->state.lineType = lLineType == LINETYPE_DEFAULT ? LINETYPE_SOLID : lLineType;
    return TRUE;
}

LONG GpiQueryLineType(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    return ps ? ps->state.lineType : GPI_ALTERROR;
}

BOOL GpiSetLineWidth(HPS hps, FIXED fxLineWidth) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || fxLineWidth < 0) return FALSE;
    // LINEWIDTH_DEFAULT is stored as LINEWIDTH_NORMAL. The value stays 16.16 FIXED and is rounded
    // to pixels only when a line is drawn.
    ps->state.lineWidth = fxLineWidth == LINEWIDTH_DEFAULT ? LINEWIDTH_NORMAL : fxLineWidth;
    return TRUE;
}

FIXED GpiQueryLineWidth(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    // Unlike the other queries, a bad handle gives 0 here rather than GPI_ALTERROR.
    return ps ? ps->state.lineWidth : 0;
}

BOOL GpiSetLineWidthGeom(HPS hps, LONG lLineWidth) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || lLineWidth < 0) return FALSE;
    // Only GpiStrokePath reads the geometric width; 0 is kept but drawn as 1.
    ps->state.lineWidthGeom = lLineWidth;
    return TRUE;
}

LONG GpiQueryLineWidthGeom(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    return ps ? ps->state.lineWidthGeom : GPI_ALTERROR;
}

BOOL GpiSetLineEnd(HPS hps, LONG lLineEnd) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || lLineEnd < LINEEND_DEFAULT || lLineEnd > LINEEND_ROUND) return FALSE;
    // The default is stored as flat ends, which lineCap turns into butt caps.
    ps->state.lineEnd = lLineEnd == LINEEND_DEFAULT ? LINEEND_FLAT : lLineEnd;
    return TRUE;
}

BOOL GpiSetLineJoin(HPS hps, LONG lLineJoin) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || lLineJoin < LINEJOIN_DEFAULT || lLineJoin > LINEJOIN_MITRE) return FALSE;
    // The default is stored as a mitre join, so only bevel, round and mitre are ever held.
    ps->state.lineJoin = lLineJoin == LINEJOIN_DEFAULT ? LINEJOIN_MITRE : lLineJoin;
    return TRUE;
}

BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || lPatternSymbol < 0 || lPatternSymbol > PATSYM_BLANK) return FALSE;
    // Any symbol from 0 to PATSYM_BLANK is accepted. GpiBox and GpiFillPath only test whether the
    // pattern is PATSYM_BLANK.
    ps->state.pattern = lPatternSymbol == PATSYM_DEFAULT ? PATSYM_SOLID : lPatternSymbol;
    return TRUE;
}

LONG GpiQueryPattern(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    return ps ? ps->state.pattern : GPI_ALTERROR;
}

BOOL GpiSetMarkerSet(HPS hps, LONG lSet) {
    PresentationSpace* ps = lookupPs(hps);
    // Only the default marker set is accepted. Any other set, or a bad handle, fails and nothing
    // is stored.
    return ps && lSet == LCID_DEFAULT ? TRUE : FALSE;
}

BOOL GpiSetMarker(HPS hps, LONG lSymbol) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return FALSE;
    // The default is mapped before the range check, so it is stored as the cross. MARKSYM_BLANK is
    // accepted besides the range.
    if (lSymbol == MARKSYM_DEFAULT) lSymbol = MARKSYM_CROSS;
    if ((lSymbol < MARKSYM_CROSS || lSymbol > MARKSYM_SMALLCIRCLE) && lSymbol != MARKSYM_BLANK)
        return FALSE;
    ps->state.marker = lSymbol;
    return TRUE;
}

LONG GpiQueryMarker(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    return ps ? ps->state.marker : GPI_ALTERROR;
}

BOOL GpiSetMarkerBox(HPS hps, const SIZEF* psizfxBox) {
    PresentationSpace* ps = lookupPs(hps);
    // Negative sizes fail. Zero is accepted and drawn as a one-pixel box, since drawMarkers raises
    // each side to at least 1.
    if (!ps || !psizfxBox || psizfxBox->cx < 0 || psizfxBox->cy < 0) return FALSE;
    ps->state.markerBox = *psizfxBox;
    return TRUE;
}

BOOL GpiQueryMarkerBox(HPS hps, SIZEF* psizfxBox) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !psizfxBox) return FALSE;
    *psizfxBox = ps->state.markerBox;
    return TRUE;
}

// ---- Position, lines, boxes -----------------------------------------------------------------

BOOL GpiMove(HPS hps, const POINTL* pptlPoint) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !pptlPoint) return FALSE;
    // Inside a path a move starts a new one-point open figure, so the next line begins there
    // instead of joining the previous figure.
    if (ps->inPath) ps->path.push_back({{*pptlPoint}, false});
    ps->state.position = *pptlPoint;
    return TRUE;
}

BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptlPoint) {
    // Behaves exactly as GpiMove, including starting a new figure inside a path.
    return GpiMove(hps, pptlPoint);
}

BOOL GpiQueryCurrentPosition(HPS hps, POINTL* pptlPoint) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !pptlPoint) return FALSE;
    *pptlPoint = ps->state.position;
    return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* pptlEndPoint) {
    if (!pptlEndPoint) return GPI_ERROR;
    return GpiPolyLine(hps, 1, pptlEndPoint);
}

LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptlPoints) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || lCount < 0 || (lCount > 0 && !aptlPoints)) return GPI_ERROR;
    // Zero points succeed with nothing drawn and the position unchanged.
    if (lCount == 0) return GPI_OK;
    if (ps->inPath) {
        // In a path nothing is drawn. Each point is appended before the position moves, so any new
        // figure that appendToPath starts begins at the previous point.
        for (LONG i = 0; i < lCount; ++i)
            appendToPath(*ps, aptlPoints[i]), ps->state.position = aptlPoints[i];
        return GPI_OK;
    }
    // An invisible line draws nothing but still moves the position to the last point.
    if (visibleLine(ps->state)) {
        const int width = cosmeticWidth(ps->state.lineWidth);
        const PixelMap map = pixelMap(*ps, width);
        const POINTL start = ps->state.position;
        // One-pixel lines are tried with drawThinPolyline first. When it returns false, the same
        // segments are stroked by Cairo below with the cosmetic pen.
        if (width == 1 && drawThinPolyline(*ps, start, aptlPoints, lCount, foregroundRgb(*ps))) {
            ps->state.position = aptlPoints[lCount - 1];
            return GPI_OK;
        }
        renderPrimitive(*ps, foregroundRgb(*ps), ps->state.mix, [&](cairo_t* cr) {
            setCosmeticPen(cr, ps->state.lineType, width);
            cairo_move_to(cr, map.x(start.x), map.y(start.y));
            for (LONG i = 0; i < lCount; ++i)
                cairo_line_to(cr, map.x(aptlPoints[i].x), map.y(aptlPoints[i].y));
            cairo_stroke(cr);
        });
    }
    ps->state.position = aptlPoints[lCount - 1];
    return GPI_OK;
}

// The last two arguments are not used, so corners are always square. A box never moves the current
// position.
LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG, LONG) {
    PresentationSpace* ps = lookupPs(hps);
    // lControl must lie between DRO_FILL and DRO_OUTLINEFILL, and its fill and outline bits are
    // then tested separately.
    if (!ps || !pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL) return GPI_ERROR;
    const POINTL a = ps->state.position, b = *pptlPoint;
    if (ps->inPath) {
        // In a path the box becomes a closed figure of four corners, starting at the current
        // position and going first along x to the far corner.
        ps->path.push_back({{a, {b.x, a.y}, b, {a.x, b.y}}, true});
        return GPI_OK;
    }
    const bool fill = (lControl & DRO_FILL) && ps->state.pattern != PATSYM_BLANK;
    const bool outline = (lControl & DRO_OUTLINE) && visibleLine(ps->state);
    // A blank pattern together with an invisible or unrequested outline leaves nothing to draw.
    if (!fill && !outline) return GPI_OK;
    const PixelRect r = pixelRect(*ps, a.x, a.y, b.x, b.y);
    const int width = cosmeticWidth(ps->state.lineWidth);
    // A box of zero width or height skips this path; at one pixel across it falls to the fill
    // below. The corner list ends at a, so the polyline returns to its start.
    if (!fill && width == 1 && a.x != b.x && a.y != b.y) {
        // A one-pixel outline is a closed polyline from the current position round the box.
        const POINTL corners[] = {{b.x, a.y}, b, {a.x, b.y}, a};
        if (drawThinPolyline(*ps, a, corners, 4, foregroundRgb(*ps), true)) return GPI_OK;
    }
    renderPrimitive(*ps, foregroundRgb(*ps), ps->state.mix, [&](cairo_t* cr) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // The interior and the outline are one primitive: in the same colour the filled box
        // already holds the outline, so every pixel is touched once.
        if (fill || r.width <= 2 * width || r.height <= 2 * width) {
            // The narrow case: with pen width 3, a box 6 pixels or less across would be all
            // outline, so it is filled instead.
            cairo_rectangle(cr, r.left, r.top, r.width, r.height);
            cairo_fill(cr);
            return;
        }
        setCosmeticPen(cr, ps->state.lineType, width);
        // Cairo centres a stroke on its path, so the rectangle is inset by half the width. With
        // width 3 and a box 10 wide, the path runs 1.5 in and 7 across, and the stroke covers 0 to
        // 3 and 7 to 10.
        const double half = width / 2.0;
        cairo_rectangle(cr, r.left + half, r.top + half, r.width - width, r.height - width);
        cairo_stroke(cr);
    });
    return GPI_OK;
}

LONG GpiMarker(HPS hps, const POINTL* pptlPoint) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !pptlPoint) return GPI_ERROR;
    // One marker at the point, which then becomes the current position.
    return drawMarkers(*ps, 1, pptlPoint);
}

LONG GpiPolyMarker(HPS hps, LONG lCount, const POINTL* aptlPoints) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || lCount < 0 || (lCount > 0 && !aptlPoints)) return GPI_ERROR;
    if (lCount == 0) return GPI_OK;
    return drawMarkers(*ps, lCount, aptlPoints);
}

BOOL GpiErase(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return FALSE;
    // The background entry; white in RGB mode, where 0 would be black.
    uint32_t rgb = 0xFFFFFF;
    // If resolve fails, the white set above is kept. Erasing always overpaints the whole target,
    // whatever the mix.
    ps->state.colors.resolve(CLR_DEFAULT, true, rgb);
    renderPrimitive(*ps, rgb, FM_OVERPAINT, [](cairo_t* cr) { cairo_paint(cr); });
    return TRUE;
}

// Fills with FM_OVERPAINT, ignoring the mix. The colour is resolved as a foreground, so
// CLR_DEFAULT gives the neutral colour and an index outside the table fails. The right and top
// edges are excluded: xLeft 0 and xRight 10 cover 10 pixels. Equal edges draw nothing but still
// succeed.
bool gpiFillRect(HPS hps, const RECTL& rect, LONG color) {
    PresentationSpace* ps = lookupPs(hps);
    uint32_t rgb = 0;
    if (!ps || !ps->state.colors.resolve(color, false, rgb)) return false;
    const LONG left = std::min(rect.xLeft, rect.xRight), right = std::max(rect.xLeft, rect.xRight);
    const LONG bottom = std::min(rect.yBottom, rect.yTop), top = std::max(rect.yBottom, rect.yTop);
    if (left == right || bottom == top) return true;
    renderPrimitive(*ps, rgb, FM_OVERPAINT, [&](cairo_t* cr) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(cr, ps->sx(left), ps->sy(top), right - left, top - bottom);
        cairo_fill(cr);
    });
    return true;
}

// ---- Paths ----------------------------------------------------------------------------------

BOOL GpiBeginPath(HPS hps, LONG lPath) {
    PresentationSpace* ps = lookupPs(hps);
    // Only path 1 exists, and a path cannot begin inside another. Beginning also drops any
    // finished path that was not yet used.
    if (!ps || lPath != 1 || ps->inPath) return FALSE;
    ps->inPath = true;
    ps->pathReady = false;
    ps->path.clear();
    return TRUE;
}

BOOL GpiEndPath(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !ps->inPath) return FALSE;
    ps->inPath = false;
    // Ending makes the figures available to exactly one of the stroke, fill or outline calls.
    ps->pathReady = true;
    return TRUE;
}

BOOL GpiCloseFigure(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !ps->inPath) return FALSE;
    // Closing an empty or already closed figure does nothing. Otherwise the position returns to
    // the figure's first point, where the closing segment ends.
    if (!ps->path.empty() && !ps->path.back().closed) {
        ps->path.back().closed = true;
        ps->state.position = ps->path.back().points.front();
    }
    return TRUE;
}

LONG GpiStrokePath(HPS hps, LONG lPath, ULONG) {
    PresentationSpace* ps = pathSpace(hps);
    if (!ps || lPath != 1) return GPI_ERROR;
    // Stroking uses the geometric width, at least 1, together with the line end and join
    // attributes, which the cosmetic calls ignore.
    const int width = std::max<LONG>(1, ps->state.lineWidthGeom);
    const PixelMap map = pixelMap(*ps, width);
    if (visibleLine(ps->state)) {
        renderPrimitive(*ps, foregroundRgb(*ps), ps->state.mix, [&](cairo_t* cr) {
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_set_line_width(cr, width);
            cairo_set_line_cap(cr, lineCap(ps->state.lineEnd));
            cairo_set_line_join(cr, lineJoin(ps->state.lineJoin));
            std::vector<double> dashes = dashPattern(ps->state.lineType);
            // Dash lengths scale with the width, so the dot pattern {1, 2} at width 3 becomes {3,
            // 6}. Unlike the cosmetic pen, no allowance is made for caps.
            for (double& d : dashes) d *= width;
            cairo_set_dash(cr, dashes.empty() ? nullptr : dashes.data(),
                           static_cast<int>(dashes.size()), 0);
            buildPath(cr, ps->path, map, false);
            cairo_stroke(cr);
        });
    }
    // The path is discarded even when the line is invisible, and the current position is not
    // moved.
    discardPath(*ps);
    return GPI_OK;
}

LONG GpiFillPath(HPS hps, LONG lPath, LONG lOptions) {
    PresentationSpace* ps = pathSpace(hps);
    if (!ps || lPath != 1) return GPI_ERROR;
    const PixelMap map = pixelMap(*ps, 1);
    // A blank pattern leaves the area unpainted, but the path is still discarded.
    if (ps->state.pattern != PATSYM_BLANK) {
        renderPrimitive(*ps, foregroundRgb(*ps), ps->state.mix, [&](cairo_t* cr) {
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            // Without FPATH_WINDING the even-odd rule is used.
            cairo_set_fill_rule(cr, (lOptions & FPATH_WINDING) ? CAIRO_FILL_RULE_WINDING
                                                               : CAIRO_FILL_RULE_EVEN_ODD);
            // Every figure is closed for filling, open ones included.
            buildPath(cr, ps->path, map, true);
            // The boundary pixels belong to the area, as they do for boxes.
            cairo_fill_preserve(cr);
            // A one-pixel stroke of the same path adds the boundary pixels to the filled area.
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        });
    }
    discardPath(*ps);
    return GPI_OK;
}

LONG GpiOutlinePath(HPS hps, LONG lPath, LONG) {
    PresentationSpace* ps = pathSpace(hps);
    if (!ps || lPath != 1) return GPI_ERROR;
    // Outlining uses the cosmetic width and pen, unlike GpiStrokePath.
    const int width = cosmeticWidth(ps->state.lineWidth);
    const PixelMap map = pixelMap(*ps, width);
    if (visibleLine(ps->state) && width == 1) {
        // One-pixel outlines are set pixel by pixel, a figure at a time.
        bool drawn = true;
        for (const PathFigure& f : ps->path) {
            // Figures of fewer than two points are skipped. Once a figure cannot be set pixel by
            // pixel, the rest are skipped and the Cairo stroke below draws the whole path,
            // including figures already set.
            if (f.points.size() < 2 || !drawn) continue;
            std::vector<POINTL> rest(f.points.begin() + 1, f.points.end());
            // A closed figure gets its first point again at the end, and the closed flag is passed
            // on.
            if (f.closed) rest.push_back(f.points.front());
            drawn = drawThinPolyline(*ps, f.points.front(), rest.data(),
                                     static_cast<LONG>(rest.size()), foregroundRgb(*ps), f.closed);
        }
        if (drawn) {
            discardPath(*ps);
            return GPI_OK;
        }
    }
    if (visibleLine(ps->state)) {
        renderPrimitive(*ps, foregroundRgb(*ps), ps->state.mix, [&](cairo_t* cr) {
            setCosmeticPen(cr, ps->state.lineType, width);
            buildPath(cr, ps->path, map, false);
            cairo_stroke(cr);
        });
    }
    discardPath(*ps);
    return GPI_OK;
}
