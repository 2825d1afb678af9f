// Regions, the clip region and clip rectangles.

#include <algorithm>

#include "platform/gpihandles.h"
#include "platform/gpilayer.h"
#include "platform/gpirender.h"

using namespace gpi;

namespace {

// While selectedIn is set, the region cannot be reset, destroyed or used as a combine destination;
// the space's clip holds its working copy.
struct RegionObject {
    Region region;
    HPS selectedIn = NULLHANDLE; // the space whose clip region it is
};

HandleTable<RegionObject>& regions() {
    static HandleTable<RegionObject> table(0x5247); // "RG"
    return table;
}

// A null array or a count of 0 or less gives an empty list, which makes an empty region.
std::vector<RECTL> rectList(LONG count, const RECTL* rects) {
    return rects && count > 0 ? std::vector<RECTL>(rects, rects + count) : std::vector<RECTL>{};
}

// The region of a rectangle, lower-left edge included, upper-right excluded.
Region rectRegion(const RECTL& rect) {
    return Region({rect});
}

} // namespace

void gpi::releaseRegionsOf(HPS hps) {
    regions().forEach([hps](LHANDLE, RegionObject& object) {
        if (object.selectedIn == hps) object.selectedIn = NULLHANDLE;
    });
}

// Copies the region's rectangles out; returns false only for an unknown handle.
bool gpiRegionRects(HRGN hrgn, std::vector<RECTL>& rects) {
    RegionObject* object = regions().find(hrgn);
    if (!object) return false;
    rects = object->region.rects();
    return true;
}

// Refused while the region is a clip region, as in GpiSetRegion.
bool gpiSetRegionRects(HRGN hrgn, const std::vector<RECTL>& rects) {
    RegionObject* object = regions().find(hrgn);
    if (!object || object->selectedIn) return false;
    object->region = Region(rects);
    return true;
}

HRGN GpiCreateRegion(HPS hps, LONG lCount, const RECTL* arclRectangles) {
    // The space must exist. A negative count, or a positive count with no array, is refused; count
    // 0 makes an empty region.
    if (!lookupPs(hps) || lCount < 0 || (lCount > 0 && !arclRectangles)) return NULLHANDLE;
    auto object = std::make_unique<RegionObject>();
    object->region = Region(rectList(lCount, arclRectangles));
    return regions().add(std::move(object));
}

BOOL GpiDestroyRegion(HPS, HRGN hrgn) {
    RegionObject* object = regions().find(hrgn);
    if (!object || object->selectedIn) return FALSE;
    regions().remove(hrgn);
    return TRUE;
}

BOOL GpiSetRegion(HPS, HRGN hrgn, LONG lCount, const RECTL* arclRectangles) {
    RegionObject* object = regions().find(hrgn);
    if (!object || object->selectedIn || lCount < 0 || (lCount > 0 && !arclRectangles))
        return FALSE;
    object->region = Region(rectList(lCount, arclRectangles));
    return TRUE;
}

// The result is built from a copy of the first source and stored last, so the destination may be
// either source. CRGN_COPY ignores hrgnSrc2. An unknown mode returns RGN_ERROR and leaves the
// destination unchanged.
LONG GpiCombineRegion(HPS, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode) {
    RegionObject* dest = regions().find(hrgnDest);
    RegionObject* first = regions().find(hrgnSrc1);
    RegionObject* second = lMode == CRGN_COPY ? nullptr : regions().find(hrgnSrc2);
    if (!dest || !first || dest->selectedIn || (lMode != CRGN_COPY && !second)) return RGN_ERROR;
    Region result = first->region;
    switch (lMode) {
    case CRGN_COPY:
        break;
    case CRGN_OR:
        result.unite(second->region);
        break;
    case CRGN_AND:
        result.intersect(second->region);
        break;
    case CRGN_XOR:
        result.exclusiveOr(second->region);
        break;
    case CRGN_DIFF:
        result.subtract(second->region);
        break;
    default:
        return RGN_ERROR;
    }
    dest->region = std::move(result);
    return dest->region.complexity();
}

BOOL GpiOffsetRegion(HPS, HRGN hrgn, const POINTL* pptlOffset) {
    RegionObject* object = regions().find(hrgn);
    if (!object || !pptlOffset) return FALSE;
    object->region.translate(pptlOffset->x, pptlOffset->y);
    return TRUE;
}

LONG GpiQueryRegionBox(HPS, HRGN hrgn, RECTL* prclBound) {
    RegionObject* object = regions().find(hrgn);
    if (!object || !prclBound) return RGN_ERROR;
    *prclBound = object->region.empty() ? RECTL{0, 0, 0, 0} : object->region.bounds();
    return object->region.complexity();
}

LONG GpiPtInRegion(HPS, HRGN hrgn, const POINTL* pptlPoint) {
    RegionObject* object = regions().find(hrgn);
    if (!object || !pptlPoint) return PRGN_ERROR;
    return object->region.contains(pptlPoint->x, pptlPoint->y) ? PRGN_INSIDE : PRGN_OUTSIDE;
}

LONG GpiPaintRegion(HPS hps, HRGN hrgn) {
    PresentationSpace* ps = lookupPs(hps);
    RegionObject* object = regions().find(hrgn);
    if (!ps || !object) return GPI_ERROR;
    // A blank pattern or an empty region draws nothing and still returns GPI_OK.
    if (ps->state.pattern == PATSYM_BLANK || object->region.empty()) return GPI_OK;
    const std::vector<RECTL> rects = object->region.rects();
    renderPrimitive(*ps, foregroundRgb(*ps), ps->state.mix, [&](cairo_t* cr) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        for (const RECTL& r : rects)
            cairo_rectangle(cr, ps->sx(r.xLeft), ps->sy(r.yTop), r.xRight - r.xLeft,
                            r.yTop - r.yBottom);
        cairo_fill(cr);
    });
    return GPI_OK;
}

LONG GpiSetClipRegion(HPS hps, HRGN hrgn, HRGN* phrgnOld) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return RGN_ERROR;
    RegionObject* next = hrgn ? regions().find(hrgn) : nullptr;
    if (hrgn && (!next || (next->selectedIn && next->selectedIn != hps))) return RGN_ERROR;
    // The previous region goes back to the caller with what the space did to it.
    const HRGN previous = ps->state.clipHandle;
    if (RegionObject* old = previous ? regions().find(previous) : nullptr) {
        // GpiExcludeClipRectangle and GpiIntersectClipRectangle change only the space's copy, and
        // those changes reach the region here, when it is deselected.
        if (ps->state.clip) old->region = *ps->state.clip;
        old->selectedIn = NULLHANDLE;
    }
    if (phrgnOld) *phrgnOld = previous;
    if (next) {
        next->selectedIn = hps;
        ps->state.clip = next->region;
        // The space keeps its own copy, so later narrowing does not touch the handle's region
        // until it is deselected.
        ps->state.clipHandle = hrgn;
    } else {
        ps->state.clip.reset();
        ps->state.clipHandle = NULLHANDLE;
    }
    ps->clipChanged();
    // Having no clip region reports RGN_RECT.
    return next ? next->region.complexity() : RGN_RECT;
}

HRGN GpiQueryClipRegion(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    return ps ? ps->state.clipHandle : HRGN_ERROR;
}

LONG GpiExcludeClipRectangle(HPS hps, const RECTL* prclRectangle) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !prclRectangle) return RGN_ERROR;
    // No clip means no limit, so the first exclusion starts from everything. Excluding (0,0,10,10)
    // leaves everything except that square.
    if (!ps->state.clip) ps->state.clip = Region::everything();
    ps->state.clip->subtract(rectRegion(*prclRectangle));
    ps->clipChanged();
    return ps->state.clip->complexity();
}

LONG GpiIntersectClipRectangle(HPS hps, const RECTL* prclRectangle) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !prclRectangle) return RGN_ERROR;
    // With no clip yet, intersecting with a rectangle leaves exactly that rectangle.
    if (!ps->state.clip) ps->state.clip = Region::everything();
    ps->state.clip->intersect(rectRegion(*prclRectangle));
    ps->clipChanged();
    return ps->state.clip->complexity();
}

LONG GpiQueryClipBox(HPS hps, RECTL* prclBound) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || !prclBound) return RGN_ERROR;
    const std::optional<Region> clip = ps->effectiveClip();
    // Having no clip and having an empty clip both report RGN_NULL with an all-zero box.
    if (!clip || clip->empty()) {
        *prclBound = {0, 0, 0, 0};
        return RGN_NULL;
    }
    *prclBound = clip->bounds();
    return clip->complexity();
}
