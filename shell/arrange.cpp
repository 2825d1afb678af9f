/*
 * Plain arithmetic on a desktop rectangle with no shared state: cascadePlaces shrinks one box per
 * window, and tilePlan takes its grid from tileGrid and cuts the desktop into equal cells.
 */
#include "shell/arrange.h"

namespace {
constexpr int MinCascadeSize = 80;
constexpr int MaxTiled = 9;
} // namespace

std::vector<CascadePlace> cascadePlaces(int windowCount, const WindowRect& desktop, int step) {
    std::vector<CascadePlace> places;
    WindowRect box = desktop;
    for (int i = 0; i < windowCount; ++i) {
        const int32_t width = box.xRight - box.xLeft;
        const int32_t height = box.yTop - box.yBottom;
        CascadePlace place;
        place.rect = {box.xLeft, 0, box.xLeft + width, height};
        // With a 640 by 480 desktop and step 20, window 29 still has width 80; window 30 gets
        // width 60 and is minimised.
        place.minimise = width < MinCascadeSize || height < MinCascadeSize;
        places.push_back(place);
        box.xLeft += step;
        box.yTop -= step;
    }
    return places;
}

TileGrid tileGrid(int windowCount) {
    switch (windowCount) {
    case 1:
        return {1, 1};
    case 2:
        return {1, 2};
    case 3:
    case 4:
        return {2, 2};
    case 5:
    case 6:
        return {3, 2};
    case 7:
    case 8:
    case 9:
        return {3, 3};
    default:
        return {};
    }
}

TilePlan tilePlan(int windowCount, const WindowRect& desktop) {
    TilePlan plan;
    // This is checked before the empty case, so more than nine windows never reach tileGrid's 0 x
    // 0 grid, which would divide by zero below.
    if (windowCount > MaxTiled) {
        plan.outcome = TilePlan::Outcome::TooMany;
        return plan;
    }
    // Zero or a negative count keeps the default NoWindows outcome with no cells.
    if (windowCount <= 0) return plan;
    plan.outcome = TilePlan::Outcome::Placed;
    const TileGrid grid = tileGrid(windowCount);
    // Integer division drops the remainder: 1000 pixels over 3 columns gives cells 333 wide,
    // leaving 1 pixel unused.
    const int32_t cellWidth = (desktop.xRight - desktop.xLeft) / grid.columns;
    const int32_t cellHeight = (desktop.yTop - desktop.yBottom) / grid.rows;
    for (int k = 0; k < windowCount; ++k) {
        const int column = k % grid.columns;
        const int row = k / grid.columns;
        const int32_t x = column * cellWidth;
        // Row 0 is the top: with 2 rows of height 240 and yBottom 0, the first window lands at y
        // 240 and the third (two columns) at y 0.
        const int32_t y = (grid.rows - 1 - row) * cellHeight + desktop.yBottom;
        plan.cells.push_back({x, y, x + cellWidth, y + cellHeight});
    }
    return plan;
}
