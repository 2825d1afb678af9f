/*
 * Maps the line tool's rows to graphics line types and back, and draws a sample line of a given
 * width.
 */
#include "graphics/linesample.h"

#include "platform/pmgpi.h"

namespace {

constexpr LONG rowTypes[LineTypeRows] = {
    LINETYPE_SOLID, LINETYPE_SHORTDASH,     LINETYPE_LONGDASH, LINETYPE_DOUBLEDOT,
    LINETYPE_DOT,   LINETYPE_DASHDOUBLEDOT, LINETYPE_DASHDOT,  LINETYPE_ALTERNATE,
};

} // namespace

LONG lineTypeOfRow(int row) {
    return row >= 1 && row < LineTypeRows ? rowTypes[row] : LINETYPE_SOLID;
}

int rowOfLineType(LONG lineType) {
    for (int row = 0; row < LineTypeRows; ++row)
        if (rowTypes[row] == lineType) return row;
    return 0;
}

void drawLineSample(HPS hps, const POINTL& from, const POINTL& to, int width) {
    GpiMove(hps, &from);
    if (width <= 0) return;
    if (width <= 2) {
        GpiSetLineWidth(hps, width == 1 ? LINEWIDTH_NORMAL : LINEWIDTH_THICK);
        GpiLine(hps, &to);
        return;
    }
    // A geometric width applies only to stroked paths, so a wider line is drawn as a one-segment
    // path and then stroked; the second move starts the path at from.
    GpiSetLineWidthGeom(hps, width);
    GpiBeginPath(hps, 1);
    GpiMove(hps, &from);
    GpiLine(hps, &to);
    GpiEndPath(hps);
    GpiStrokePath(hps, 1, 0);
}
