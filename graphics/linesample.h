#pragma once

#include "platform/pmdef.h"

// The line types of the line tool's rows, in row order (solid first).
inline constexpr int LineTypeRows = 8;
// The line type of a row: solid for row 0 and for any row outside 1 to 7.
LONG lineTypeOfRow(int row);
// The first row of the line type; 0 (solid) for a type not in the list.
int rowOfLineType(LONG lineType);

// Draws a line of the width the way the graphics library draws thick lines: the pen moves to
// `from`; width 0 draws nothing more, 1 and 2 a cosmetic normal or thick line, a larger width a
// stroked path of that geometric width.
void drawLineSample(HPS hps, const POINTL& from, const POINTL& to, int width);
