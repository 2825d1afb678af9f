// Bitmaps: Cairo image surfaces behind handles, drawn into presentation spaces.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/gpihandles.h"
#include "platform/gpilayer.h"
#include "platform/gpirender.h"

using namespace gpi;

namespace {

// Larger bitmaps are refused rather than allocated from a bad size.
constexpr LONG kMaxSide = 16384;

// Owns its surface, which is destroyed with the object. selectedIn names the presentation space
// the bitmap is selected into; while it is set, GpiDeleteBitmap refuses the handle and
// GpiSetBitmap refuses it for any other space.
struct BitmapObject {
    cairo_surface_t* surface = nullptr;
    HPS selectedIn = NULLHANDLE;
    ~BitmapObject() {
        if (surface) cairo_surface_destroy(surface);
    }
};

HandleTable<BitmapObject>& bitmaps() {
    static HandleTable<BitmapObject> table(0x424D); // "BM"
    return table;
}

// Each side must lie in 1..kMaxSide. For example, 16384 x 1 passes, while 16385 x 1 and 0 x 10
// fail.
bool validSize(LONG cx, LONG cy) {
    return cx > 0 && cy > 0 && cx <= kMaxSide && cy <= kMaxSide;
}

// Takes ownership of surface. A null or failed surface is destroyed here and yields NULLHANDLE, so
// callers pass scaledCopy's result straight in without checking it.
HBITMAP adopt(cairo_surface_t* surface) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        if (surface) cairo_surface_destroy(surface);
        return NULLHANDLE;
    }
    auto object = std::make_unique<BitmapObject>();
    object->surface = surface;
    return bitmaps().add(std::move(object));
}

// A copy of source at cx x cy (its own size when either is 0), as an opaque-or-alpha ARGB32
// surface.
cairo_surface_t* scaledCopy(cairo_surface_t* source, LONG cx, LONG cy) {
    const int width = cairo_image_surface_get_width(source);
    const int height = cairo_image_surface_get_height(source);
    // A side of 0 or less keeps the source size, so the scale below is 1 in both directions.
    if (cx <= 0 || cy <= 0) cx = width, cy = height;
    if (!validSize(cx, cy) || width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
    cairo_t* cr = cairo_create(out);
    // The factors map source pixels onto the target. A 32 x 32 source copied to 64 x 16 scales by
    // 2 across and 0.5 down.
    cairo_scale(cr, static_cast<double>(cx) / width, static_cast<double>(cy) / height);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // PAD repeats the edge pixels, so filtering near the border samples those pixels instead of
    // transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // SOURCE writes the scaled pixels, alpha included, instead of blending them over the new
    // surface's contents.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

// Guards bitmapLoader against concurrent setting and reading.
std::mutex loaderMutex;
BitmapResourceLoader bitmapLoader;

} // namespace

void gpiSetBitmapLoader(BitmapResourceLoader loader) {
    std::lock_guard guard(loaderMutex);
    bitmapLoader = std::move(loader);
}

// Installs loader only when none is set, so a loader set through gpiSetBitmapLoader is never
// replaced. Returns false when one was already there.
bool gpiSetDefaultBitmapLoader(BitmapResourceLoader loader) {
    std::lock_guard guard(loaderMutex);
    if (bitmapLoader) return false;
    bitmapLoader = std::move(loader);
    return true;
}

// The loader is copied under the lock and called after the lock is released. A loader that itself
// sets a loader therefore does not lock the non-recursive mutex twice. Negative sizes are refused
// here; 0 is passed on to the loader.
HBITMAP GpiLoadBitmap(HPS, HMODULE hmod, ULONG id, LONG cx, LONG cy) {
    BitmapResourceLoader loader;
    {
        std::lock_guard guard(loaderMutex);
        loader = bitmapLoader;
    }
    if (!loader || cx < 0 || cy < 0) return NULLHANDLE;
    return loader(hmod, id, cx, cy);
}

// Clears every mark pointing at hps, so those bitmaps can again be deleted or selected into
// another space.
void gpi::releaseBitmapsOf(HPS hps) {
    bitmaps().forEach([hps](LHANDLE, BitmapObject& object) {
        if (object.selectedIn == hps) object.selectedIn = NULLHANDLE;
    });
}

cairo_surface_t* gpiBitmapSurface(HBITMAP hbm) {
    BitmapObject* object = bitmaps().find(hbm);
    return object ? object->surface : nullptr;
}

HBITMAP gpiBitmapFromPng(const std::string& path, LONG cx, LONG cy) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a missing or malformed file through the surface's status, so this one check
    // covers both cases.
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return NULLHANDLE;
    }
    cairo_surface_t* scaled = scaledCopy(png, cx, cy);
    cairo_surface_destroy(png);
    return adopt(scaled);
}

HBITMAP gpiBitmapFromPngData(const BYTE* data, size_t size, LONG cx, LONG cy) {
    if (!data) return NULLHANDLE;
    // Cairo calls read repeatedly. Each call copies the next length bytes and advances, and a
    // request beyond what is left fails with a read error, ending the decode at size.
    struct Reader {
        const BYTE* at;
        size_t left;
    } reader{data, size};
    auto read = [](void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (length > r->left) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r->at, length);
        r->at += length;
        r->left -= length;
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(read, &reader);
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return NULLHANDLE;
    }
    cairo_surface_t* scaled = scaledCopy(png, cx, cy);
    cairo_surface_destroy(png);
    return adopt(scaled);
}

HBITMAP gpiBitmapFromRgba(const uint8_t* rgba, LONG width, LONG height, LONG cx, LONG cy) {
    if (!rgba || !validSize(width, height)) return NULLHANDLE;
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(source) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(source);
        return NULLHANDLE;
    }
    // Cairo requires a flush before its pixel memory is written directly and mark_dirty
    // afterwards, so its cached state matches the new pixels.
    cairo_surface_flush(source);
    unsigned char* data = cairo_image_surface_get_data(source);
    const int stride = cairo_image_surface_get_stride(source);
    for (LONG y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (LONG x = 0; x < width; ++x) {
            const uint8_t* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
            // For example, RGBA (200, 100, 0, 128) becomes red 25727/255 = 100 and green 12927/255
            // = 50, giving the pixel 0x80643200.
            const uint32_t a = p[3];
            // Cairo keeps colours premultiplied by alpha.
            const uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255,
                           b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(source);
    cairo_surface_t* scaled = scaledCopy(source, cx, cy);
    cairo_surface_destroy(source);
    return adopt(scaled);
}

bool gpiWriteBitmapPng(HBITMAP hbm, const std::string& path) {
    cairo_surface_t* surface = gpiBitmapSurface(hbm);
    return surface && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

HBITMAP GpiCreateBitmap(HPS, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions,
                        const BYTE* pbInitData, const void*) {
    // The sides are checked while still unsigned, so a large ULONG is refused before the cast to
    // LONG.
    if (!pbmpNew || pbmpNew->cx > static_cast<ULONG>(kMaxSide) ||
        pbmpNew->cy > static_cast<ULONG>(kMaxSide))
        return NULLHANDLE;
    const LONG cx = static_cast<LONG>(pbmpNew->cx), cy = static_cast<LONG>(pbmpNew->cy);
    if (!validSize(cx, cy)) return NULLHANDLE;
    // Pixel data is read only with CBM_INIT and a non-null pbInitData, and then only at 24 or 32
    // bits per pixel. Without it, every pixel is opaque white.
    const bool init = (flOptions & CBM_INIT) && pbInitData;
    if (init && pbmpNew->cBitCount != 24 && pbmpNew->cBitCount != 32) return NULLHANDLE;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return NULLHANDLE;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const size_t bytesPerPixel = init ? pbmpNew->cBitCount / 8 : 0;
    // Source rows are padded to 4 bytes: 3 pixels at 24 bits take 9 bytes and are padded to 12.
    const size_t sourceStride = (static_cast<size_t>(cx) * bytesPerPixel + 3) & ~size_t{3};
    for (LONG y = 0; y < cy; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        // Source rows run bottom-up; surface rows top-down.
        const BYTE* source =
            init ? pbInitData + static_cast<size_t>(cy - 1 - y) * sourceStride : nullptr;
        for (LONG x = 0; x < cx; ++x) {
            uint32_t rgb = 0xFFFFFF;
            if (source) {
                const BYTE* p = source + static_cast<size_t>(x) * bytesPerPixel;
                // Each pixel is stored blue, green, red. At 32 bits the fourth byte is skipped,
                // because alpha is forced opaque below.
                rgb = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            }
            row[x] = 0xFF000000 | rgb;
        }
    }
    cairo_surface_mark_dirty(surface);
    return adopt(surface);
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
    BitmapObject* object = bitmaps().find(hbm);
    // A bitmap still selected into a space stays alive, and the call fails.
    if (!object || object->selectedIn) return FALSE;
    bitmaps().remove(hbm);
    return TRUE;
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, BITMAPINFOHEADER2* pbmpData) {
    cairo_surface_t* surface = gpiBitmapSurface(hbm);
    if (!surface || !pbmpData) return FALSE;
    // Fills in only the size, one plane and 32 bits; every other field is left as the caller had
    // it.
    pbmpData->cbFix = sizeof(BITMAPINFOHEADER2);
    pbmpData->cx = static_cast<ULONG>(cairo_image_surface_get_width(surface));
    pbmpData->cy = static_cast<ULONG>(cairo_image_surface_get_height(surface));
    pbmpData->cPlanes = 1;
    pbmpData->cBitCount = 32;
    return TRUE;
}

// Only a space on a memory device context can take a bitmap. hbm 0 deselects and clears the
// drawing target. Selecting again into the same space is allowed. The previous bitmap is released
// and its handle returned, so the caller can restore it later.
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return HBM_ERROR;
    const DeviceContext* dc = lookupDc(ps->dc);
    if (!dc || dc->type != OD_MEMORY) return HBM_ERROR;
    BitmapObject* next = hbm ? bitmaps().find(hbm) : nullptr;
    if (hbm && (!next || (next->selectedIn && next->selectedIn != hps))) return HBM_ERROR;
    const HBITMAP previous = ps->bitmap;
    if (BitmapObject* old = previous ? bitmaps().find(previous) : nullptr)
        old->selectedIn = NULLHANDLE;
    ps->bitmap = hbm;
    if (next) {
        next->selectedIn = hps;
        PsTarget target;
        target.surface = next->surface;
        target.surfaceHeight = cairo_image_surface_get_height(next->surface);
        target.clipAll = true;
        ps->setTarget(target);
    } else {
        ps->clearTarget();
    }
    return previous;
}

bool gpiDrawBitmap(HPS hps, HBITMAP hbm, const RECTL* src, const RECTL& dst, bool invert) {
    PresentationSpace* ps = lookupPs(hps);
    cairo_surface_t* bitmap = gpiBitmapSurface(hbm);
    if (!ps || !bitmap) return false;
    const LONG width = cairo_image_surface_get_width(bitmap),
               height = cairo_image_surface_get_height(bitmap);
    RECTL from = src ? *src : RECTL{0, 0, width, height};
    RECTL to = dst;
    // A zero-sized destination draws the source part at its own size, with its lower-left corner
    // at that point.
    if (to.xRight == to.xLeft && to.yTop == to.yBottom) // a point: the bitmap's own size
        to.xRight = to.xLeft + (from.xRight - from.xLeft),
        to.yTop = to.yBottom + (from.yTop - from.yBottom);
    const double fromWidth = from.xRight - from.xLeft, fromHeight = from.yTop - from.yBottom;
    const double toWidth = to.xRight - to.xLeft, toHeight = to.yTop - to.yBottom;
    if (fromWidth <= 0 || fromHeight <= 0 || toWidth <= 0 || toHeight <= 0) return false;

    cairo_t* cr = ps->begin();
    // With no context to draw into, nothing is drawn, yet the call still reports success.
    if (!cr) return true;
    cairo_save(cr);
    // sy flips the space's upward y axis, so to.yTop becomes the top edge on the surface.
    cairo_rectangle(cr, ps->sx(to.xLeft), ps->sy(to.yTop), toWidth, toHeight);
    cairo_clip(cr);
    // Bitmap rows count from the top; from.yTop is the top edge of the part drawn.
    cairo_translate(cr, ps->sx(to.xLeft), ps->sy(to.yTop));
    cairo_scale(cr, toWidth / fromWidth, toHeight / fromHeight);
    // For example, with height 100 and from.yTop 60, the offset is -40, so bitmap row 40 lands at
    // the destination's top.
    cairo_set_source_surface(cr, bitmap, -from.xLeft, -(height - from.yTop));
    // NEAREST copies pixels exactly at 1:1 scale; GOOD smooths when stretching or shrinking.
    cairo_pattern_set_filter(cairo_get_source(cr), toWidth == fromWidth && toHeight == fromHeight
                                                       ? CAIRO_FILTER_NEAREST
                                                       : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    ps->end();
    if (invert) {
        // The inverse colours: draw, then invert the same pixels.
        const LONG savedMix = ps->state.mix;
        // The space's mix is switched to invert only for this fill and restored afterwards, so
        // later drawing keeps the caller's mix.
        ps->state.mix = FM_INVERT;
        const RECTL area = to;
        renderPrimitive(*ps, 0, FM_INVERT, [&](cairo_t* maskCr) {
            cairo_set_antialias(maskCr, CAIRO_ANTIALIAS_NONE);
            cairo_rectangle(maskCr, ps->sx(area.xLeft), ps->sy(area.yTop), toWidth, toHeight);
            cairo_fill(maskCr);
        });
        ps->state.mix = savedMix;
    }
    return true;
}
