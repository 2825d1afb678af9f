#pragma once

// Inside the graphics calls: one-pixel cosmetic lines set pixel by pixel, as the old system drew
// them: one pixel per step along the major axis, both ends included, the dash pattern counted in
// pixels and continued across the vertices of a polyline.

#include <vector>

#include "platform/gpistate.h"

namespace gpi {

// Pattern of on (1) and off (0) pixels for a line type; empty for solid.
std::vector<unsigned char> pixelPattern(LONG lineType);

// Draws the polyline from start through the points with the space's colour, mix and line type;
// closed: the last point is the start again, which is set only once. Answers false when it
// cannot (a surface format it does not handle); the caller then draws the line another way.
bool drawThinPolyline(PresentationSpace& ps, const POINTL& start, const POINTL* points, LONG count,
                      uint32_t rgb, bool closed = false);

} // namespace gpi
