#include "platform/gpithinline.h"

#include <algorithm>
#include <cstdlib>

namespace gpi {

namespace {

__extension__ using Wide = __int128;

// The minor-axis offset of step k: k * minor / major rounded to the nearest (halves away from the
// start). Wide arithmetic only for segments so long that the product could overflow.
int64_t minorOffset(int64_t k, int64_t minor, int64_t major) {
    if (major == 0) return 0;
    if (major < (int64_t{1} << 30)) return (2 * k * minor + major) / (2 * major);
    return static_cast<int64_t>((Wide{2} * k * minor + major) / (Wide{2} * major));
}

struct Box {
    int64_t x0, y0, x1, y1; // surface pixels, x1 and y1 excluded
};

} // namespace

std::vector<unsigned char> pixelPattern(LONG lineType) {
    std::vector<int> lengths;
    switch (lineType) {
    case LINETYPE_DOT:
        lengths = {1, 2};
        break;
    case LINETYPE_SHORTDASH:
        lengths = {4, 4};
        break;
    case LINETYPE_DASHDOT:
        lengths = {8, 3, 1, 3};
        break;
    case LINETYPE_DOUBLEDOT:
        lengths = {1, 2, 1, 5};
        break;
    case LINETYPE_LONGDASH:
        lengths = {10, 4};
        break;
    case LINETYPE_DASHDOUBLEDOT:
        lengths = {8, 3, 1, 2, 1, 3};
        break;
    case LINETYPE_ALTERNATE:
        lengths = {1, 1};
        break;
    default:
        break;
    }
    std::vector<unsigned char> pattern;
    for (size_t i = 0; i < lengths.size(); ++i)
        pattern.insert(pattern.end(), lengths[i], i % 2 == 0 ? 1 : 0);
    return pattern;
}

bool drawThinPolyline(PresentationSpace& ps, const POINTL& start, const POINTL* points, LONG count,
                      uint32_t rgb, bool closed) {
    const LONG mix = ps.state.mix;
    if (mix == FM_LEAVEALONE) return true;
    if (!ps.begin()) return true; // nothing visible; begin() also takes the surface lock
    // The target is read only under the surface lock: a thread making or destroying windows may
    // replace it between two drawing calls.
    cairo_surface_t* surface = ps.target().surface;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        ps.end();
        return false;
    }
    const PsTarget& target = ps.target();
    auto col = [&](LONG x) { return int64_t{target.origin.x} + x; };
    auto row = [&](LONG y) { return int64_t{target.surfaceHeight} - 1 - target.origin.y - y; };

    const int64_t width = cairo_image_surface_get_width(surface);
    const int64_t height = cairo_image_surface_get_height(surface);
    std::vector<Box> clip;
    if (const std::optional<Region> region = ps.effectiveClip()) {
        for (const RECTL& r : region->rects()) {
            Box b{std::max<int64_t>(0, col(r.xLeft)), std::max<int64_t>(0, row(r.yTop - 1)),
                  std::min<int64_t>(width, col(r.xRight)),
                  std::min<int64_t>(height, row(r.yBottom - 1))};
            if (b.x0 < b.x1 && b.y0 < b.y1) clip.push_back(b);
        }
    } else {
        clip.push_back({0, 0, width, height});
    }
    if (clip.empty()) {
        ps.end();
        return true;
    }
    Box bounds = clip[0];
    for (const Box& b : clip)
        bounds = {std::min(bounds.x0, b.x0), std::min(bounds.y0, b.y0), std::max(bounds.x1, b.x1),
                  std::max(bounds.y1, b.y1)};

    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int64_t stride = cairo_image_surface_get_stride(surface);
    const std::vector<unsigned char> pattern = pixelPattern(ps.state.lineType);
    const uint32_t opaque = 0xFF000000 | rgb;
    Box dirty{width, height, -1, -1};

    auto plot = [&](int64_t x, int64_t y) {
        if (clip.size() > 1) {
            bool inside = false;
            for (const Box& b : clip)
                if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) {
                    inside = true;
                    break;
                }
            if (!inside) return;
        } else if (y < bounds.y0 || y >= bounds.y1) {
            return;
        }
        auto* p = reinterpret_cast<uint32_t*>(data + y * stride) + x;
        switch (mix) {
        case FM_INVERT:
            *p ^= 0x00FFFFFF;
            break;
        case FM_XOR:
            *p ^= rgb;
            break;
        case FM_OR:
            *p |= rgb;
            break;
        case FM_AND:
            *p &= 0xFF000000 | rgb;
            break;
        default:
            *p = opaque;
            break;
        }
        dirty = {std::min(dirty.x0, x), std::min(dirty.y0, y), std::max(dirty.x1, x + 1),
                 std::max(dirty.y1, y + 1)};
    };

    // Pixel k of a segment lies k steps along its major axis; the minor axis follows by rounding
    // (midpoint rule), so any step can be found without walking the ones before it.
    int64_t phase = 0;
    int64_t x0 = col(start.x), y0 = row(start.y);
    for (LONG i = 0; i < count; ++i) {
        const int64_t x1 = col(points[i].x), y1 = row(points[i].y);
        const int64_t dx = x1 - x0, dy = y1 - y0;
        const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
        const int64_t stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
        const bool xMajor = adx >= ady;
        const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
        // The first pixel of every segment but the first is the previous one's last.
        int64_t kLow = i == 0 ? 0 : 1, kHigh = closed && i == count - 1 ? major - 1 : major;
        // Only steps whose major coordinate lies inside the clip's bounds can show.
        const int64_t origin = xMajor ? x0 : y0, step = xMajor ? stepX : stepY;
        const int64_t low = xMajor ? bounds.x0 : bounds.y0,
                      high = (xMajor ? bounds.x1 : bounds.y1) - 1;
        if (step > 0)
            kLow = std::max(kLow, low - origin), kHigh = std::min(kHigh, high - origin);
        else
            kLow = std::max(kLow, origin - high), kHigh = std::min(kHigh, origin - low);
        for (int64_t k = kLow; k <= kHigh; ++k) {
            if (!pattern.empty() &&
                !pattern[static_cast<size_t>((phase + k) % static_cast<int64_t>(pattern.size()))])
                continue;
            const int64_t m = minorOffset(k, minor, major);
            const int64_t x = xMajor ? x0 + stepX * k : x0 + stepX * m;
            const int64_t y = xMajor ? y0 + stepY * m : y0 + stepY * k;
            if (x >= bounds.x0 && x < bounds.x1) plot(x, y);
        }
        phase += major;
        x0 = x1, y0 = y1;
    }
    if (dirty.x1 > dirty.x0)
        cairo_surface_mark_dirty_rectangle(
            surface, static_cast<int>(dirty.x0), static_cast<int>(dirty.y0),
            static_cast<int>(dirty.x1 - dirty.x0), static_cast<int>(dirty.y1 - dirty.y0));
    ps.end();
    return true;
}

} // namespace gpi
