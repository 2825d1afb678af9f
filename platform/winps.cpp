// Presentation spaces handed out by the window manager: their targets follow the windows, and
// WinFillRect and WinDrawBorder draw through them.

#include <cairo.h>

#include <mutex>
#include <set>

#include "platform/pssurface.h"
#include "platform/sysclr.h"
#include "platform/winmgr.h"
#include "platform/winsurface.h"

namespace kvwin {
namespace {

// Cached spaces come from WinGetPS and end in WinReleasePS; Paint spaces come from WinBeginPaint
// and end in WinEndPaint; DeviceContext spaces come from winCreateDCPs.
enum class PsKind { Cached, Paint, DeviceContext };

struct PsRecord {
    HWND hwnd = 0;
    PsKind kind = PsKind::Cached;
    // Holds a reference to the top-level surface, or to the scratch one, so the raw cairo surface
    // and lock in target stay valid while the record lives.
    std::shared_ptr<TopSurface> surface;
    // Set when WinBeginPaint is given an existing space. WinEndPaint clears it, and the space then
    // draws outside WM_PAINT again.
    bool inPaint = false;
    RectRegion paintRegion; // window coordinates, while inPaint or for a Paint space
    PsTarget target;
};

// Every space handed out, keyed by its handle; the shown code reads and changes it only under
// wmMutex.
std::map<HPS, PsRecord>& records() {
    static std::map<HPS, PsRecord> r;
    return r;
}

// At most one context per window: WinOpenWindowDC returns an existing entry before it makes a new
// one.
std::map<HDC, HWND>& deviceContexts() {
    static std::map<HDC, HWND> d;
    return d;
}
// Pre-incremented, so the first context handed out is 0x7001.
HDC nextDC = 0x7000;

// -3 gives the table's first entry, -2 white and -1 black. 0 to 15 index the table, and a system
// colour gives its RGB. Anything else counts as RGB in its low 24 bits: 0x01336699, if
// systemColorRgb answers negative, gives 0x336699.
LONG defaultColor(HPS, LONG color) {
    static const LONG table[16] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF,
                                   0xFFFF00, 0x000000, 0x808080, 0x000080, 0x800000, 0x800080,
                                   0x008000, 0x008080, 0x808000, 0xCCCCCC};
    if (color == -3) return table[0];
    if (color == -2) return 0xFFFFFF;
    if (color == -1) return 0x000000;
    if (color >= 0 && color < 16) return table[color];
    // A system colour (SYSCLR_*): owners draw their items in the system's colours with them.
    if (const LONG system = systemColorRgb(color); system >= 0) return system;
    return color & 0xFFFFFF;
}
// fillOnPs calls this under wmMutex; winSetColorResolver replaces it.
WinColorResolver colorResolver = defaultColor;

} // namespace

// Always the default mapping, whatever resolver is installed.
LONG defaultColorRgb(LONG index) {
    return defaultColor(0, index);
}

namespace {

// A 1x1 surface for spaces on windows that are not on the screen (the desktop, object windows).
std::shared_ptr<TopSurface> scratchSurface() {
    // Built once on first use and shared by every space whose window has no surface of its own.
    static std::shared_ptr<TopSurface> s = [] {
        auto t = std::make_shared<TopSurface>();
        t->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        t->cx = t->cy = 1;
        return t;
    }();
    return s;
}

// The target of a space on w, clipped further to limit when given.
PsTarget targetLocked(Window* w, const RectRegion* limit, std::shared_ptr<TopSurface>* keep) {
    PsTarget t;
    t.window = w->hwnd;
    Window* top = topLevelOf(w);
    if (!top || !isTopLevel(top) || !top->surface) {
        *keep = scratchSurface();
        t.surface = (*keep)->surface;
        t.lock = &(*keep)->lock;
        t.surfaceHeight = 1;
        return t; // empty clip: nothing shows
    }
    *keep = top->surface;
    t.surface = top->surface->surface;
    t.lock = &top->surface->lock;
    t.surfaceHeight = top->surface->cy;
    t.origin = originInTopLocked(w);
    // While painting is suppressed, the clip stays empty and drawing shows nothing.
    if (!paintSuppressedLocked(w)) {
        RectRegion vis = visibleRegionLocked(w, true);
        if (limit) vis.intersect(*limit);
        t.clip = vis.rects();
    }
    return t;
}

// Spaces handed out for drawing outside WM_PAINT (WinGetPS, window contexts) show what they draw
// when released or, for spaces kept longer, when the thread next reads its queue.
bool drawsOutsidePaint(const PsRecord& r) {
    // True for Cached and DeviceContext spaces except while inside WinBeginPaint/WinEndPaint.
    return r.kind != PsKind::Paint && !r.inPaint;
}

// Rebuilds the target after the window moved, resized, restacked or went away, and hands it to the
// drawing layer. A space on a vanished window keeps its old surface but clips to nothing.
void retargetLocked(HPS hps, PsRecord& r) {
    Window* w = findLocked(r.hwnd);
    if (!w) {
        r.target.clip.clear(); // the window is gone: drawing goes nowhere
        r.target.clipAll = false;
    } else {
        r.target = targetLocked(w, r.inPaint || r.kind == PsKind::Paint ? &r.paintRegion : nullptr,
                                &r.surface);
    }
    // Recomputed on every retarget because inPaint may have changed since the last one.
    r.target.showLater = drawsOutsidePaint(r);
    psRetarget(hps, r.target);
}

// The windows drawn on outside WM_PAINT and not shown since.
struct DrawnWindows {
    // A lock of its own, apart from wmMutex, because fillOnPs records drawing through
    // winDrewOutsidePaint after it has let wmMutex go.
    std::mutex lock;
    std::set<HWND> windows;
};
DrawnWindows& drawnWindows() {
    static DrawnWindows d;
    return d;
}

// The record is stored only when psCreateOnSurface succeeds; otherwise the result is 0 with
// PMERR_INVALID_HPS.
HPS makePsLocked(Window* w, PsKind kind, const RectRegion* paint) {
    PsRecord r;
    r.hwnd = w->hwnd;
    r.kind = kind;
    if (paint) r.paintRegion = *paint;
    r.target = targetLocked(w, paint, &r.surface);
    r.target.showLater = drawsOutsidePaint(r);
    HPS hps = psCreateOnSurface(r.target);
    if (!hps) {
        setError(PMERR_INVALID_HPS);
        return 0;
    }
    records()[hps] = std::move(r);
    return hps;
}

} // namespace

// WinSetWindowPos calls this after any change, so the clip of every open space follows the new
// geometry and stacking.
void retargetAllLocked() {
    for (auto& [hps, r] : records()) retargetLocked(hps, r);
}

void presentDrawnLocked() {
    std::set<HWND> drawn;
    {
        DrawnWindows& d = drawnWindows();
        std::lock_guard<std::mutex> g(d.lock);
        if (d.windows.empty()) return;
        // The set is swapped out under its own lock and presented afterwards, so drawing that
        // arrives meanwhile goes into a fresh set. Windows destroyed since are skipped.
        drawn.swap(d.windows);
    }
    for (HWND h : drawn)
        if (Window* w = findLocked(h)) presentLocked(w, RectRegion(RECTL{0, 0, w->cx, w->cy}));
}

// Drops only the window's device contexts; its spaces stay and retarget to an empty clip.
void forgetWindowPsLocked(HWND hwnd) {
    std::erase_if(deviceContexts(), [&](const auto& kv) { return kv.second == hwnd; });
}

// Copies the target, a surface reference and the resolved colour under wmMutex, then draws without
// it, holding only the surface lock. The PM y axis points up and cairo's points down. With
// surfaceHeight 100, origin.y 10 and a rect from yBottom 0 to yTop 20, the fill starts at cairo
// row 70 and is 20 high.
bool fillOnPs(HPS hps, const RectRegion& rgn, LONG color) {
    PsTarget t;
    LONG rgb;
    std::shared_ptr<TopSurface> keep;
    {
        Lock lk(wmMutex());
        auto it = records().find(hps);
        if (it == records().end()) {
            setError(PMERR_INVALID_HPS);
            return false;
        }
        t = it->second.target;
        keep = it->second.surface;
        rgb = colorResolver(hps, color);
    }
    // Marked before the empty checks, so even an empty fill queues the window for presenting.
    if (t.showLater) winDrewOutsidePaint(t.window);
    RectRegion area = rgn;
    if (area.empty() || !t.surface) return true;
    // clipAll means the whole surface is open, so the area is not cut.
    if (!t.clipAll) {
        RectRegion clip;
        for (const RECTL& c : t.clip) clip.add(c);
        area.intersect(clip);
    }
    // Locks through keep, which stays alive even if the window's surface is replaced meanwhile.
    std::lock_guard<std::recursive_mutex> g(keep->lock);
    cairo_t* cr = cairo_create(t.surface);
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
    for (const RECTL& r : area.rects()) {
        double x = t.origin.x + r.xLeft;
        double top = t.surfaceHeight - (t.origin.y + r.yTop);
        cairo_rectangle(cr, x, top, r.xRight - r.xLeft, r.yTop - r.yBottom);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    return true;
}

} // namespace kvwin

using namespace kvwin;

void winDrewOutsidePaint(HWND hwnd) {
    if (!hwnd) return;
    DrawnWindows& d = drawnWindows();
    std::lock_guard<std::mutex> g(d.lock);
    d.windows.insert(hwnd);
}

// ---- Presentation spaces ----

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return 0;
    }
    // The pending update region moves into the paint region. The window's own region starts empty,
    // so invalidations during painting gather anew.
    RectRegion paint = std::move(w->update);
    w->update.clear();
    if (prclPaint) *prclPaint = paint.bounds();
    cursorPaintBeginLocked(w);
    if (hps) {
        auto it = records().find(hps);
        if (it == records().end()) {
            setError(PMERR_INVALID_HPS);
            return 0;
        }
        // The space now clips to the paint region until WinEndPaint.
        it->second.inPaint = true;
        it->second.paintRegion = std::move(paint);
        retargetLocked(hps, it->second);
        return hps;
    }
    return makePsLocked(w, PsKind::Paint, &paint);
}

BOOL WinEndPaint(HPS hps) {
    Lock lk(wmMutex());
    auto it = records().find(hps);
    if (it == records().end()) {
        setError(PMERR_INVALID_HPS);
        return FALSE;
    }
    PsRecord& r = it->second;
    // Shows the painted region; this is skipped when the window is gone.
    if (Window* w = findLocked(r.hwnd)) {
        cursorPaintEndLocked(w);
        presentLocked(w, r.paintRegion);
    }
    // A Paint space ends here; a reused space goes back to clipping to its whole visible area.
    if (r.kind == PsKind::Paint) {
        psDestroy(hps);
        records().erase(it);
        return TRUE;
    }
    r.inPaint = false;
    r.paintRegion.clear();
    retargetLocked(hps, r);
    return TRUE;
}

HPS WinGetPS(HWND hwnd) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd ? hwnd : HWND_DESKTOP);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return 0;
    }
    return makePsLocked(w, PsKind::Cached, nullptr);
}

HPS WinGetClipPS(HWND hwnd, HWND, ULONG) {
    return WinGetPS(hwnd);
}

// Only Cached spaces can be released. The whole window is presented, and it leaves the drawn set
// so presentDrawnLocked does not show it twice.
BOOL WinReleasePS(HPS hps) {
    Lock lk(wmMutex());
    auto it = records().find(hps);
    if (it == records().end() || it->second.kind != PsKind::Cached) {
        setError(PMERR_INVALID_HPS);
        return FALSE;
    }
    if (Window* w = findLocked(it->second.hwnd)) {
        presentLocked(w, RectRegion(RECTL{0, 0, w->cx, w->cy}));
        DrawnWindows& d = drawnWindows();
        std::lock_guard<std::mutex> g(d.lock);
        d.windows.erase(w->hwnd); // shown just now
    }
    psDestroy(hps);
    records().erase(it);
    return TRUE;
}

HDC WinOpenWindowDC(HWND hwnd) {
    Lock lk(wmMutex());
    if (!findLocked(hwnd)) {
        setError(PMERR_INVALID_HWND);
        return 0;
    }
    for (auto& [hdc, h] : deviceContexts())
        if (h == hwnd) return hdc;
    HDC hdc = ++nextDC;
    deviceContexts()[hdc] = hwnd;
    return hdc;
}

HWND winWindowOfDC(HDC hdc) {
    Lock lk(wmMutex());
    auto it = deviceContexts().find(hdc);
    return it == deviceContexts().end() ? 0 : it->second;
}

// An unknown context, or one whose window is gone, yields 0 with PMERR_INVALID_HWND.
HPS winCreateDCPs(HDC hdc) {
    Lock lk(wmMutex());
    auto it = deviceContexts().find(hdc);
    Window* w = it == deviceContexts().end() ? nullptr : findLocked(it->second);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return 0;
    }
    return makePsLocked(w, PsKind::DeviceContext, nullptr);
}

bool winPsTarget(HPS hps, PsTarget* target) {
    Lock lk(wmMutex());
    auto it = records().find(hps);
    if (it == records().end() || !target) return false;
    *target = it->second.target;
    return true;
}

// Removes the record only; psDestroy is not called here.
void winForgetPs(HPS hps) {
    Lock lk(wmMutex());
    records().erase(hps);
}

void winSetColorResolver(WinColorResolver resolver) {
    Lock lk(wmMutex());
    // A null resolver puts the default mapping back.
    colorResolver = resolver ? resolver : defaultColor;
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
    if (!prcl) {
        setError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    return fillOnPs(hps, RectRegion(*prcl), lColor);
}

BOOL WinDrawBorder(HPS hps, const RECTL* prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack,
                   ULONG flCmd) {
    if (!prcl) {
        setError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    // The border is the rect minus an inner rect inset by cx and cy: (0,0,10,10) with cx = cy = 2
    // leaves the inner rect (2,2,8,8) and a frame 2 wide. The inner rect is filled only with
    // DB_INTERIOR and when it is not empty.
    RECTL inner{prcl->xLeft + cx, prcl->yBottom + cy, prcl->xRight - cx, prcl->yTop - cy};
    RectRegion border(*prcl);
    border.subtract(inner);
    if (!fillOnPs(hps, border, clrFore)) return FALSE;
    if ((flCmd & DB_INTERIOR) && !rectEmpty(inner))
        return fillOnPs(hps, RectRegion(inner), clrBack);
    return TRUE;
}
