#pragma once

// Inside the graphics calls: the presentation space object, its attribute state and the tables
// that give handles their meaning. Not for use outside the graphics files.

#include <cairo.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gpicolortable.h"
#include "platform/gpiregion.h"
#include "platform/pmgpi.h"
#include "platform/pssurface.h"

namespace gpi {

// A logical font as GpiCreateLogFont defined it.
struct LogicalFont {
    std::string family; // the installed family
    bool bold = false;
    bool italic = false;
    USHORT selection = 0; // FATTR_SEL_* (underscore, strikeout, outline drawn by the layer)
    double fixedEm = 0;   // > 0: a fixed size that ignores the character box
    std::string requestedFace;
    USHORT codePage = 0;
};

// Everything GpiSavePS keeps.
struct GpiState {
    LONG color = CLR_DEFAULT;
    LONG backColor = CLR_DEFAULT;
    LONG mix = FM_OVERPAINT;
    LONG backMix = BM_LEAVEALONE;
    LONG lineType = LINETYPE_SOLID;
    FIXED lineWidth = LINEWIDTH_NORMAL;
    LONG lineWidthGeom = 1;
    LONG lineEnd = LINEEND_FLAT;
    LONG lineJoin = LINEJOIN_MITRE;
    LONG pattern = PATSYM_SOLID;
    LONG marker = MARKSYM_CROSS;
    SIZEF markerBox{DEFAULT_MARKER_BOX << 16, DEFAULT_MARKER_BOX << 16};
    SIZEF charBox{DEFAULT_FONT_EM << 16, DEFAULT_FONT_EM << 16};
    GRADIENTL charAngle{1, 0};
    LONG alignHoriz = TA_NORMAL_HORIZ;
    LONG alignVert = TA_NORMAL_VERT;
    LONG charSet = LCID_DEFAULT;
    POINTL position{0, 0};
    LogColorTable colors;
    std::optional<Region> clip; // none: no clip region (everything)
    HRGN clipHandle = NULLHANDLE;
};

// The path being built between GpiBeginPath and GpiEndPath.
struct PathFigure {
    std::vector<POINTL> points;
    bool closed = false;
};

class PresentationSpace {
public:
    PresentationSpace();
    ~PresentationSpace();
    PresentationSpace(const PresentationSpace&) = delete;
    PresentationSpace& operator=(const PresentationSpace&) = delete;

    // Target handling.
    void setTarget(const PsTarget& target);
    void clearTarget();
    const PsTarget& target() const { return target_; }
    bool hasTarget() const { return target_.surface != nullptr; }
    HDC dc = NULLHANDLE;         // the device context it was created on
    HBITMAP bitmap = NULLHANDLE; // selected into a memory space
    bool windowDC = false;       // fetches its target from the window manager
    uint64_t targetGeneration = 0;

    GpiState state;
    std::vector<GpiState> saved;
    std::map<LONG, LogicalFont> fonts;
    bool inPath = false;
    bool pathReady = false;
    std::vector<PathFigure> path;

    // Drawing support. begin() takes the surface lock and readies the context with the current
    // clip; it answers null when nothing can be drawn.
    cairo_t* begin();
    void end();
    // The effective clip in window coordinates; none when everything is visible.
    void clipChanged() { clipDirty_ = true; }
    std::optional<Region> effectiveClip() const;
    // Surface mapping.
    double sx(double x) const { return target_.origin.x + x; }
    double sy(double y) const { return target_.surfaceHeight - target_.origin.y - y; }
    // An A8 mask the size of the surface, cleared, for drawing with a mix other than overpaint.
    cairo_surface_t* mask();
    // Applies the mix to the target pixels wherever the mask is set, then clears the mask.
    void applyMask(LONG mix, uint32_t rgb);
    void resetState();
    // Clips cr like the space's own context (for a mask drawn alongside it).
    void applyClip(cairo_t* cr, double dx, double dy);

private:
    PsTarget target_;
    cairo_t* cr_ = nullptr;
    cairo_surface_t* mask_ = nullptr;
    // Set by the space's own thread (clip calls) and by a thread that replaces its target.
    std::atomic<bool> clipDirty_{true};
    bool nothingVisible_ = false;
    std::unique_lock<std::recursive_mutex> lock_;
    // The target's lock, published last when the window manager replaces the target from another
    // thread: a drawing call reads it without holding any lock.
    std::atomic<std::recursive_mutex*> targetLock_{nullptr};
};

// The space behind a handle, null when the handle is not live. Refreshes a window space's target.
PresentationSpace* lookupPs(HPS hps);

// The device context table.
struct DeviceContext {
    LONG type = OD_SCREEN;
    HWND window = NULLHANDLE;
};
DeviceContext* lookupDc(HDC hdc);
bool fetchWindowTarget(HWND hwnd, PsTarget& target);
uint64_t windowTargetGeneration();

// Regions selected as clip regions of a space that goes away become free again.
void releaseRegionsOf(HPS hps);
// Likewise bitmaps selected into it.
void releaseBitmapsOf(HPS hps);

} // namespace gpi
