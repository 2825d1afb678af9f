/*
 * Wraps a fixed-size cairo RGB24 image surface in a presentation space, so GPI calls in a test
 * draw into memory that the test can read back pixel by pixel. The constructor fills the surface
 * first. It then creates the HPS with psCreateOnSurface, passing the surface, its height, a
 * clip-all flag and a recursive mutex that the object owns. The destructor destroys the HPS before
 * the surface it draws on. Every helper that touches raw pixel data first flushes cairo, and marks
 * the surface dirty after writing, so direct pixel access and cairo drawing stay in step.
 */
#pragma once

// A presentation space over an image surface in memory, with pixel access in window coordinates
// (origin lower left, y up).

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/pmgpi.h"
#include "platform/pssurface.h"

namespace gpitest {

inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kBlack = 0x000000;

class TestSurface {
public:
    TestSurface(int width, int height, uint32_t fill = 0xFFFFFF) : width_(width), height_(height) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        this->fill(fill);
        PsTarget target;
        target.surface = surface_;
        target.surfaceHeight = height;
        target.clipAll = true;
        target.lock = &lock_;
        hps_ = psCreateOnSurface(target);
    }
    ~TestSurface() {
        psDestroy(hps_);
        cairo_surface_destroy(surface_);
    }
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    HPS hps() const { return hps_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void fill(uint32_t rgb) {
        cairo_surface_flush(surface_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) row(y)[x] = rgb;
        cairo_surface_mark_dirty(surface_);
    }
    // A pattern with every pixel different from its neighbours, to catch stray writes.
    void fillPattern() {
        cairo_surface_flush(surface_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                row(y)[x] = (static_cast<uint32_t>(x * 37 + y * 11) & 0xFF) << 16 |
                            (static_cast<uint32_t>(x * 5 + y * 73) & 0xFF) << 8 | ((x ^ y) & 0xFF);
        cairo_surface_mark_dirty(surface_);
    }
    // The pixel at window coordinates (x, y), as 0xRRGGBB.
    uint32_t at(int x, int y) const {
        cairo_surface_flush(surface_);
        // Window row y is surface row height - 1 - y, so in a 60-high surface y = 0 reads row 59.
        // The mask drops the unused top byte of an RGB24 pixel.
        return row(height_ - 1 - y)[x] & 0xFFFFFF;
    }
    std::vector<uint32_t> pixels() const {
        cairo_surface_flush(surface_);
        std::vector<uint32_t> out;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) out.push_back(row(y)[x] & 0xFFFFFF);
        return out;
    }
    // Compares against a fresh copy of the whole surface in surface row order, so it counts
    // matches over every pixel.
    int count(uint32_t rgb) const {
        int n = 0;
        for (uint32_t p : pixels()) n += p == rgb;
        return n;
    }

private:
    uint32_t* row(int surfaceRow) const {
        // Rows step by the stride cairo reports, which can be more than width * 4.
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_) +
                                           static_cast<size_t>(surfaceRow) *
                                               cairo_image_surface_get_stride(surface_));
    }
    int width_, height_;
    cairo_surface_t* surface_;
    std::recursive_mutex lock_;
    HPS hps_;
};

inline POINTL pt(LONG x, LONG y) {
    return {x, y};
}

} // namespace gpitest
