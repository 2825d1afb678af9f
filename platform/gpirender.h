#pragma once

// Inside the graphics calls: drawing a primitive with the space's colour and mix.

#include "platform/gpistate.h"

namespace gpi {

// Pixel (x, y) of the window, y up, covers the surface square whose lower-left corner is
// (sx(x), sy(y)) in surface terms: columns sx(x) .. sx(x) + 1, rows sy(y) - 1 .. sy(y).
struct PixelMap {
    const PresentationSpace& ps;
    double offset; // 0.5 for odd line widths (pixel centres), 1.0 for even ones (pixel edges)
    double x(LONG px) const { return ps.sx(px) + offset; }
    double y(LONG py) const { return ps.sy(py) - 1.0 + offset; }
};

inline PixelMap pixelMap(const PresentationSpace& ps, int lineWidth) {
    return {ps, lineWidth % 2 ? 0.5 : 1.0};
}

// Runs draw(cr) once with the colour rgb and the mix: directly for overpaint, through a coverage
// mask for the mixes that combine with the pixels underneath. Answers false when the space
// cannot draw (no target or nothing visible), which is not a failure of the call.
template <class Draw>
bool renderPrimitive(PresentationSpace& ps, uint32_t rgb, LONG mix, Draw&& draw) {
    if (mix == FM_LEAVEALONE) return false;
    cairo_t* cr = ps.begin();
    if (!cr) return false;
    if (mix == FM_OVERPAINT) {
        cairo_save(cr);
        cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                             (rgb & 0xFF) / 255.0);
        draw(cr);
        cairo_restore(cr);
    } else if (cairo_surface_t* mask = ps.mask()) {
        cairo_t* maskCr = cairo_create(mask);
        ps.applyClip(maskCr, 0, 0);
        cairo_set_source_rgba(maskCr, 0, 0, 0, 1);
        draw(maskCr);
        cairo_destroy(maskCr);
        ps.applyMask(mix, rgb);
    }
    ps.end();
    return true;
}

// The foreground colour of the space as RGB.
inline uint32_t foregroundRgb(const PresentationSpace& ps) {
    uint32_t rgb = 0;
    if (!ps.state.colors.resolve(ps.state.color, false, rgb)) rgb = 0;
    return rgb;
}

inline uint32_t backgroundRgb(const PresentationSpace& ps) {
    uint32_t rgb = 0xFFFFFF;
    if (!ps.state.colors.resolve(ps.state.backColor, true, rgb)) rgb = 0xFFFFFF;
    return rgb;
}

} // namespace gpi
