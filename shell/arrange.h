#pragma once

#include <vector>

#include "core/coreui.h"

// The window arrangements of the Window menu, as rectangles in desktop pixels; the main window
// applies them to its experiment windows and their tools, in list order.

// Cascade: each window gets the box's width and height with its lower-left corner at (box left,
// 0); the box starts as the desktop and after each window its left edge moves right and its top
// edge down by step. A window whose width or height would fall below 80 pixels is minimised.
struct CascadePlace {
    WindowRect rect;
    bool minimise = false;
};
std::vector<CascadePlace> cascadePlaces(int windowCount, const WindowRect& desktop, int step);

// Tile: the columns and rows for n windows (1: 1 x 1, 2: 1 x 2, 3-4: 2 x 2, 5-6: 3 x 2, 7-9: 3 x
// 3); 0 x 0 for none and for more than nine.
struct TileGrid {
    int columns = 0;
    int rows = 0;
};
TileGrid tileGrid(int windowCount);

// The result of a tile: too many windows (more than nine: the error box "Too many windows.
// Cannot tile." and nothing moves), none (a beep), or the cells, row by row from the top, left
// to right; cells are the desktop divided by the grid in whole pixels.
struct TilePlan {
    enum class Outcome { Placed, NoWindows, TooMany };
    Outcome outcome = Outcome::NoWindows;
    std::vector<WindowRect> cells;
};
TilePlan tilePlan(int windowCount, const WindowRect& desktop);

// The error text of a tile with too many windows.
constexpr const char* TooManyToTileText = "Too many windows.  Cannot tile.";
