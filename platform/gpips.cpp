// Presentation spaces: their tables, targets, clipping, save and restore, and device contexts.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/gpihandles.h"
#include "platform/gpilayer.h"
#include "platform/gpistate.h"

using namespace gpi;

namespace {

HandleTable<PresentationSpace>& spaces() {
    static HandleTable<PresentationSpace> table(0x5053); // "PS"
    return table;
}

HandleTable<DeviceContext>& contexts() {
    static HandleTable<DeviceContext> table(0x4443); // "DC"
    return table;
}

std::mutex providerMutex;
WindowTargetProvider windowProvider;
// Counts changes of windows or provider. It starts at 1 and only grows, so a space that sets its
// own generation to 0 (GpiCreatePS, GpiAssociate, psRefreshTarget) never matches it and fetches
// its target at its next lookup.
std::atomic<uint64_t> targetGeneration{1};
std::atomic<LONG> screenWidth{1024};
std::atomic<LONG> screenHeight{768};

// Made on the first call and kept for the process, since DevCloseDC refuses to close it. Spaces
// made on a surface use it as their context, and GpiQueryDevice reports it for spaces that have
// none.
HDC screenDC() {
    static const HDC dc = contexts().add(std::make_unique<DeviceContext>());
    return dc;
}

} // namespace

namespace {
// Spaces draw on image surfaces only: mixes and one-pixel lines work on their pixels.
bool usableTarget(const PsTarget& target) {
    // A null surface passes, and such a space simply has no context to draw with. Any other
    // surface must be an image in a good state, because mask and applyMask read and write its
    // pixels directly.
    return !target.surface || (cairo_surface_get_type(target.surface) == CAIRO_SURFACE_TYPE_IMAGE &&
                               cairo_surface_status(target.surface) == CAIRO_STATUS_SUCCESS);
}
} // namespace

// ---- PresentationSpace ----------------------------------------------------------------------

gpi::PresentationSpace::PresentationSpace() = default;

gpi::PresentationSpace::~PresentationSpace() {
    clearTarget();
}

// Destroys the drawing context and the mask and forgets the target. clipDirty_ makes the next
// context get its clip applied on the next begin.
void gpi::PresentationSpace::clearTarget() {
    if (cr_) cairo_destroy(cr_);
    cr_ = nullptr;
    if (mask_) cairo_surface_destroy(mask_);
    mask_ = nullptr;
    target_ = PsTarget{};
    clipDirty_ = true;
}

// Clearing first destroys the old context before the new one is made. The lock is published only
// after cr_ is set, so that begin, which reads targetLock_ atomically, finds it.
void gpi::PresentationSpace::setTarget(const PsTarget& target) {
    clearTarget();
    target_ = target;
    // The context holds a reference to the surface for as long as the space draws on it.
    if (target_.surface) cr_ = cairo_create(target_.surface);
    targetLock_.store(target_.lock);
}

// The target, context and bitmap stay. Only attributes, the save stack, logical fonts and any path
// under construction are dropped.
void gpi::PresentationSpace::resetState() {
    state = GpiState{};
    saved.clear();
    fonts.clear();
    path.clear();
    inPath = false;
    pathReady = false;
    clipChanged();
}

// No value means nothing clips at all: the target lets everything through and the space has no
// clip of its own. For example, with surfaceHeight 600, origin (10, 20) and an 800 x 600 surface,
// top is 580 and the bounds are {-10, -20, 790, 580} in window coordinates.
std::optional<Region> gpi::PresentationSpace::effectiveClip() const {
    if (target_.clipAll && !state.clip) return std::nullopt;
    Region region = target_.clipAll ? Region::everything() : Region(target_.clip);
    if (state.clip) region.intersect(*state.clip);
    // Kept within the surface, so that no coordinate handed to Cairo is out of its range.
    if (target_.surface) {
        const LONG width = cairo_image_surface_get_width(target_.surface);
        const LONG height = cairo_image_surface_get_height(target_.surface);
        const LONG top = target_.surfaceHeight - target_.origin.y;
        region.intersect(
            Region({RECTL{-target_.origin.x, top - height, width - target_.origin.x, top}}));
    }
    return region;
}

// Rebuilds Cairo's clip from the region's rectangles. sy maps each top edge because Cairo's y
// grows downward. An empty region sets nothingVisible_ instead, so begin refuses to draw at all.
void gpi::PresentationSpace::applyClip(cairo_t* cr, double dx, double dy) {
    cairo_reset_clip(cr);
    nothingVisible_ = false;
    const std::optional<Region> clip = effectiveClip();
    if (!clip) return;
    if (clip->empty()) {
        nothingVisible_ = true;
        return;
    }
    cairo_new_path(cr);
    for (const RECTL& r : clip->rects())
        cairo_rectangle(cr, sx(r.xLeft) + dx, sy(r.yTop) + dy, r.xRight - r.xLeft,
                        r.yTop - r.yBottom);
    cairo_clip(cr);
}

// Answers the context with the target's lock held until end, or null (with nothing held) when
// there is no target or nothing is visible. When no target lock exists, the loop takes none.
// cairo_new_path drops any path left over from the previous call.
cairo_t* gpi::PresentationSpace::begin() {
    // The window manager may replace the target from another thread while holding the old
    // target's lock: the lock taken must still be the target's once it is held.
    while (std::recursive_mutex* held = targetLock_.load()) {
        lock_ = std::unique_lock(*held);
        if (held == targetLock_.load()) break;
        lock_ = {};
    }
    if (!cr_) {
        end();
        return nullptr;
    }
    // The clip is rebuilt only after it changed, not on every drawing call.
    if (clipDirty_) {
        applyClip(cr_, 0, 0);
        clipDirty_ = false;
    }
    if (nothingVisible_) {
        end();
        return nullptr;
    }
    if (target_.showLater) winDrewOutsidePaint(target_.window);
    cairo_new_path(cr_);
    return cr_;
}

// Assigning an empty unique_lock also drops the pointer to the old target's mutex.
void gpi::PresentationSpace::end() {
    if (lock_.owns_lock()) lock_.unlock();
    lock_ = {};
}

// A single-channel mask the size of the target, kept across calls and remade when the target's
// size changes. Callers draw coverage into it and applyMask merges it. Cairo creates image
// surfaces zeroed, and applyMask clears every pixel it visits.
cairo_surface_t* gpi::PresentationSpace::mask() {
    if (!target_.surface) return nullptr;
    const int width = cairo_image_surface_get_width(target_.surface);
    const int height = cairo_image_surface_get_height(target_.surface);
    if (mask_ && (cairo_image_surface_get_width(mask_) != width ||
                  cairo_image_surface_get_height(mask_) != height)) {
        cairo_surface_destroy(mask_);
        mask_ = nullptr;
    }
    if (!mask_) mask_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    return mask_;
}

// Applies a logical mix to every target pixel the mask covers at least half (128 or more). Partial
// coverage below that is cleared but not drawn, so mixes have no anti-aliasing. Mixes not listed
// in the switch leave the pixels alone.
void gpi::PresentationSpace::applyMask(LONG mix, uint32_t rgb) {
    if (!mask_ || !target_.surface) return;
    const cairo_format_t format = cairo_image_surface_get_format(target_.surface);
    cairo_surface_flush(mask_);
    // Cairo requires a flush before its pixel data is touched directly, and mark_dirty afterwards.
    cairo_surface_flush(target_.surface);
    unsigned char* maskData = cairo_image_surface_get_data(mask_);
    unsigned char* data = cairo_image_surface_get_data(target_.surface);
    const int maskStride = cairo_image_surface_get_stride(mask_);
    const int stride = cairo_image_surface_get_stride(target_.surface);
    // Only the part the clip lets through can have been drawn.
    int x0 = 0, y0 = 0, x1 = cairo_image_surface_get_width(mask_),
        y1 = cairo_image_surface_get_height(mask_);
    if (const std::optional<Region> clip = effectiveClip()) {
        const RECTL b = clip->bounds();
        x0 = std::max(x0, static_cast<int>(std::floor(sx(b.xLeft))));
        x1 = std::min(x1, static_cast<int>(std::ceil(sx(b.xRight))));
        // Since y is flipped, the region's top edge gives the first surface row and its bottom
        // edge the last.
        y0 = std::max(y0, static_cast<int>(std::floor(sy(b.yTop))));
        y1 = std::min(y1, static_cast<int>(std::ceil(sy(b.yBottom))));
    }
    const bool supported = format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24;
    int top = y1, bottom = -1;
    for (int y = y0; y < y1; ++y) {
        unsigned char* m = maskData + static_cast<size_t>(y) * maskStride;
        auto* p = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        bool touched = false;
        for (int x = x0; x < x1; ++x) {
            if (m[x] == 0) continue;
            // The mask is cleared even on surfaces of other formats, where nothing is drawn.
            const bool covered = m[x] >= 128;
            m[x] = 0;
            if (!covered || !supported) continue;
            touched = true;
            switch (mix) {
            case FM_INVERT:
                p[x] ^= 0x00FFFFFF;
                break;
            case FM_XOR:
                p[x] ^= rgb;
                break;
            case FM_OR:
                p[x] |= rgb;
                break;
            case FM_AND:
                // Keeps alpha. For example, 0xFF336699 AND rgb 0x00FF00 gives 0xFF006600.
                p[x] &= 0xFF000000 | rgb;
                break;
            default:
                break;
            }
        }
        if (touched) top = std::min(top, y), bottom = y;
    }
    cairo_surface_mark_dirty(mask_);
    // Only the span of rows actually changed is reported dirty, across the clip's column range.
    if (bottom >= top)
        cairo_surface_mark_dirty_rectangle(target_.surface, x0, top, x1 - x0, bottom - top + 1);
}

// ---- Lookup ---------------------------------------------------------------------------------

PresentationSpace* gpi::lookupPs(HPS hps) {
    // For a space on a window context, fetches the target again once windows have changed. A
    // missing or unusable target clears it, so drawing does nothing. The generation is recorded
    // even on failure, so an unshown window is asked again only after the next change.
    PresentationSpace* ps = spaces().find(hps);
    if (ps && ps->windowDC) {
        const uint64_t generation = windowTargetGeneration();
        if (ps->targetGeneration != generation) {
            PsTarget target;
            const DeviceContext* dc = lookupDc(ps->dc);
            if (dc && fetchWindowTarget(dc->window, target) && usableTarget(target))
                ps->setTarget(target);
            else
                ps->clearTarget();
            ps->targetGeneration = generation;
        }
    }
    return ps;
}

DeviceContext* gpi::lookupDc(HDC hdc) {
    return contexts().find(hdc);
}

bool gpi::fetchWindowTarget(HWND hwnd, PsTarget& target) {
    WindowTargetProvider provider;
    {
        // The provider is copied under the lock and called outside it, so providerMutex is never
        // held while the window manager runs.
        std::lock_guard guard(providerMutex);
        provider = windowProvider;
    }
    return provider && provider(hwnd, target);
}

uint64_t gpi::windowTargetGeneration() {
    // Acquire pairs with the acq_rel increments below.
    return targetGeneration.load(std::memory_order_acquire);
}

// ---- The seam with the window manager -------------------------------------------------------

HPS psCreateOnSurface(const PsTarget& target) {
    // Such a space has the screen context and windowDC false, so lookupPs never fetches for it.
    // Only psRetarget changes its target.
    if (!usableTarget(target)) return NULLHANDLE;
    auto ps = std::make_unique<PresentationSpace>();
    ps->setTarget(target);
    ps->dc = screenDC();
    return spaces().add(std::move(ps));
}

bool psRetarget(HPS hps, const PsTarget& target) {
    // find rather than lookupPs, so no fetch from the provider happens before the new target is
    // set.
    PresentationSpace* ps = spaces().find(hps);
    if (!ps || !usableTarget(target)) return false;
    // The space's own thread may be in a drawing call with the old context (a thread making or
    // destroying windows retargets every space): the context is replaced between drawing calls.
    std::unique_lock<std::recursive_mutex> drawing;
    // A drawing thread inside begin either holds this lock, so the swap waits for its end, or sees
    // targetLock_ change after acquiring it and retries with the new lock.
    if (std::recursive_mutex* old = ps->target().lock) drawing = std::unique_lock(*old);
    ps->setTarget(target);
    // A space on a window context keeps this target until windows change again.
    ps->targetGeneration = windowTargetGeneration();
    return true;
}

bool psRefreshTarget(HPS hps) {
    PresentationSpace* ps = spaces().find(hps);
    if (!ps || !ps->windowDC) return false;
    // 0 never equals the counter, which starts at 1.
    ps->targetGeneration = 0;
    return true;
}

bool psDestroy(HPS hps) {
    // Removed from the table first, so no other lookup finds it. The space itself, and through its
    // destructor its context and mask, are freed when ps leaves scope.
    std::unique_ptr<PresentationSpace> ps = spaces().remove(hps);
    if (!ps) return false;
    releaseRegionsOf(hps);
    releaseBitmapsOf(hps);
    return true;
}

// Unlike psDestroy, bitmaps and the target are kept.
bool psReset(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return false;
    ps->resetState();
    releaseRegionsOf(hps);
    return true;
}

bool psIsValid(HPS hps) {
    return spaces().find(hps) != nullptr;
}

void gpiSetWindowTargetProvider(WindowTargetProvider provider) {
    std::lock_guard guard(providerMutex);
    windowProvider = std::move(provider);
    // Every space on a window context then asks the new provider.
    targetGeneration.fetch_add(1, std::memory_order_acq_rel);
}

HDC gpiOpenWindowDC(HWND hwnd) {
    if (!hwnd) return NULLHANDLE;
    auto dc = std::make_unique<DeviceContext>();
    dc->type = OD_SCREEN;
    dc->window = hwnd;
    return contexts().add(std::move(dc));
}

HWND gpiWindowOfDC(HDC hdc) {
    const DeviceContext* dc = lookupDc(hdc);
    return dc ? dc->window : NULLHANDLE;
}

void gpiSetScreenSize(LONG cx, LONG cy) {
    // Non-positive sizes are ignored.
    if (cx > 0 && cy > 0) screenWidth = cx, screenHeight = cy;
}

void gpiWindowTargetsChanged() {
    targetGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// ---- Device contexts ------------------------------------------------------------------------

HDC DevOpenDC(HAB, LONG lType, PCSZ, LONG, PVOID, HDC) {
    auto dc = std::make_unique<DeviceContext>();
    // Any type other than OD_MEMORY becomes a screen context. Contexts opened here have no window.
    dc->type = lType == OD_MEMORY ? OD_MEMORY : OD_SCREEN;
    return contexts().add(std::move(dc));
}

HDC DevCloseDC(HDC hdc) {
    // Answers hdc itself for failure, for the screen context and for unknown handles alike, and
    // NULLHANDLE for success.
    if (hdc == screenDC() || !contexts().remove(hdc)) return hdc;
    // Spaces on the context stop drawing.
    spaces().forEach([hdc](LHANDLE, PresentationSpace& ps) {
        // With windowDC false and no context, lookupPs stops fetching targets for these spaces.
        if (ps.dc == hdc) ps.clearTarget(), ps.windowDC = false, ps.dc = NULLHANDLE;
    });
    return NULLHANDLE;
}

BOOL DevQueryCaps(HDC, LONG lStart, LONG lCount, LONG* alArray) {
    // lStart is the 1-based index of the first capability. Every requested slot is written, and
    // unknown capabilities read 0.
    if (lStart < 1 || lCount < 0 || (lCount > 0 && !alArray)) return FALSE;
    // Every context is on the display (or made for it): it answers the display's capabilities.
    const LONG width = screenWidth.load(), height = screenHeight.load();
    // Dots per inch to pels per metre, rounded half up. A DPI of 96, for example, gives (960000 +
    // 127) / 254 = 3780.
    constexpr LONG pelsPerMetre = (DEVICE_DPI * 10000 + 127) / 254;
    for (LONG i = 0; i < lCount; ++i) {
        LONG value = 0;
        switch (lStart + i) {
        case CAPS_WIDTH:
            value = width;
            break;
        case CAPS_HEIGHT:
            value = height;
            break;
        case CAPS_HORIZONTAL_RESOLUTION:
        case CAPS_VERTICAL_RESOLUTION:
            value = pelsPerMetre;
            break;
        case CAPS_CHAR_WIDTH:
            value = 8;
            break;
        case CAPS_CHAR_HEIGHT:
            value = 16;
            break;
        case CAPS_COLORS:
            value = 1 << 24;
            break;
        case CAPS_HORIZONTAL_FONT_RES:
        case CAPS_VERTICAL_FONT_RES:
            value = DEVICE_DPI;
            break;
        default:
            break;
        }
        alArray[i] = value;
    }
    return TRUE;
}

// ---- Presentation spaces --------------------------------------------------------------------

HPS GpiCreatePS(HAB, HDC hdc, SIZEL*, ULONG) {
    auto ps = std::make_unique<PresentationSpace>();
    // Without a context, the space has no target until one is given. An unknown handle fails. A
    // window context's target is fetched on first lookup.
    if (hdc) {
        const DeviceContext* dc = lookupDc(hdc);
        if (!dc) return NULLHANDLE;
        ps->dc = hdc;
        if (dc->window) {
            ps->windowDC = true;
            ps->targetGeneration = 0; // fetched on first use
        }
    }
    return spaces().add(std::move(ps));
}

BOOL GpiDestroyPS(HPS hps) {
    return psDestroy(hps) ? TRUE : FALSE;
}

// hdc 0 detaches the space. Either way, the old target and selected bitmap are dropped, and
// generation 0 forces a fetch when the new context is on a window.
BOOL GpiAssociate(HPS hps, HDC hdc) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return FALSE;
    if (hdc && !lookupDc(hdc)) return FALSE;
    ps->clearTarget();
    ps->bitmap = NULLHANDLE;
    ps->dc = hdc;
    const DeviceContext* dc = lookupDc(hdc);
    ps->windowDC = dc && dc->window;
    ps->targetGeneration = 0;
    return TRUE;
}

HDC GpiQueryDevice(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    // -1 marks an invalid space.
    if (!ps) return static_cast<HDC>(-1);
    return ps->dc ? ps->dc : screenDC();
}

BOOL GpiResetPS(HPS hps, ULONG flOptions) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return FALSE;
    // GRES_ALL takes precedence over GRES_ATTRS.
    if (flOptions & GRES_ALL) {
        ps->resetState();
        releaseRegionsOf(hps);
    } else if (flOptions & GRES_ATTRS) {
        // Only the colour table, clip, clip handle and current position survive. The save stack
        // and logical fonts are untouched.
        GpiState fresh;
        fresh.colors = ps->state.colors;
        fresh.clip = ps->state.clip;
        fresh.clipHandle = ps->state.clipHandle;
        fresh.position = ps->state.position;
        ps->state = std::move(fresh);
    }
    return TRUE;
}

BOOL GpiConvert(HPS hps, LONG lSrc, LONG lTarg, LONG lCount, POINTL* aptlPoints) {
    // Only checks its arguments, since no coordinates need changing.
    if (!lookupPs(hps) || lCount < 0 || (lCount > 0 && !aptlPoints)) return FALSE;
    if (lSrc < CVTC_WORLD || lSrc > CVTC_DEVICE || lTarg < CVTC_WORLD || lTarg > CVTC_DEVICE)
        return FALSE;
    return TRUE; // every space works in device pixels
}

LONG GpiSavePS(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return GPI_ERROR;
    ps->saved.push_back(ps->state);
    // Ids are 1-based stack depths: the first save answers 1.
    return static_cast<LONG>(ps->saved.size());
}

BOOL GpiRestorePS(HPS hps, LONG lPSid) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || lPSid == 0) return FALSE;
    const LONG depth = static_cast<LONG>(ps->saved.size());
    // Negative ids count back from the top. With depth 3, -1 gives 3, -3 gives 1, and -4 gives 0
    // and fails.
    const LONG level = lPSid > 0 ? lPSid : depth + lPSid + 1;
    if (level < 1 || level > depth) return FALSE;
    // The restored level and every one saved after it are dropped.
    ps->state = std::move(ps->saved[level - 1]);
    ps->saved.resize(level - 1);
    // The restored state may carry a different clip.
    ps->clipChanged();
    return TRUE;
}

// ---- Colours and mixes ----------------------------------------------------------------------

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                            const LONG* alTable) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return FALSE;
    // The table lives in the state, so save and restore cover it too.
    return ps->state.colors.create(flOptions, lFormat, lStart, lCount, alTable) ? TRUE : FALSE;
}

LONG GpiQueryLogColorTable(HPS hps, ULONG flOptions, LONG lStart, LONG lCount, LONG* alArray) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return QLCT_ERROR;
    return ps->state.colors.query(flOptions, lStart, lCount, alArray);
}

BOOL GpiQueryColorData(HPS hps, LONG lCount, LONG* alArray) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps || lCount < 0 || (lCount > 0 && !alArray)) return FALSE;
    const LogColorTable& table = ps->state.colors;
    // Format, 0, and the highest index: for example, 15 for a 16-entry table, or 0xFFFFFF in RGB
    // mode. Any further slots read 0.
    const LONG values[3] = {table.format(), 0,
                            table.rgbMode() ? 0xFFFFFF
                                            : static_cast<LONG>(table.entries().size()) - 1};
    for (LONG i = 0; i < lCount; ++i) alArray[i] = i < 3 ? values[i] : 0;
    return TRUE;
}

LONG GpiQueryRGBColor(HPS hps, ULONG, LONG lColorIndex) {
    PresentationSpace* ps = lookupPs(hps);
    uint32_t rgb = 0;
    if (!ps || !ps->state.colors.resolve(lColorIndex, false, rgb)) return -1;
    return static_cast<LONG>(rgb);
}

LONG GpiQueryColorIndex(HPS hps, ULONG, LONG lRgbColor) {
    PresentationSpace* ps = lookupPs(hps);
    // Negative values are not RGB colours and answer -1.
    if (!ps || lRgbColor < 0) return -1;
    return ps->state.colors.nearestIndex(static_cast<uint32_t>(lRgbColor));
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = lookupPs(hps);
    uint32_t rgb = 0;
    if (!ps || !ps->state.colors.resolve(lColor, false, rgb)) return FALSE;
    // The index is stored, not its RGB, so later table changes alter the colour drawn.
    ps->state.color = lColor;
    return TRUE;
}

LONG GpiQueryColor(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    return ps ? ps->state.color : -1;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = lookupPs(hps);
    uint32_t rgb = 0;
    if (!ps || !ps->state.colors.resolve(lColor, true, rgb)) return FALSE;
    ps->state.backColor = lColor;
    return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    return ps ? ps->state.backColor : -1;
}

BOOL GpiSetMix(HPS hps, LONG lMixMode) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return FALSE;
    switch (lMixMode) {
    case FM_DEFAULT:
        // The default is stored as overpaint, so GpiQueryMix never answers FM_DEFAULT.
        ps->state.mix = FM_OVERPAINT;
        return TRUE;
    case FM_OR:
    case FM_OVERPAINT:
    case FM_XOR:
    case FM_LEAVEALONE:
    case FM_AND:
    case FM_INVERT:
        ps->state.mix = lMixMode;
        return TRUE;
    default:
        return FALSE;
    }
}

LONG GpiQueryMix(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    return ps ? ps->state.mix : GPI_ALTERROR;
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode) {
    PresentationSpace* ps = lookupPs(hps);
    if (!ps) return FALSE;
    // The default is stored as leave-alone. Only overpaint and leave-alone are accepted.
    if (lMixMode == BM_DEFAULT) lMixMode = BM_LEAVEALONE;
    if (lMixMode != BM_OVERPAINT && lMixMode != BM_LEAVEALONE) return FALSE;
    ps->state.backMix = lMixMode;
    return TRUE;
}

LONG GpiQueryBackMix(HPS hps) {
    PresentationSpace* ps = lookupPs(hps);
    return ps ? ps->state.backMix : GPI_ALTERROR;
}
