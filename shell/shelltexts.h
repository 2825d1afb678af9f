#pragma once

#include "foundation/str.h"

// The status line after Close All: "No experiments closed.", "One experiment closed." or the
// count and " experiments closed.".
Str closedCountText(int count);
// The status line after Save All, in the same form with "saved".
Str savedCountText(int count);
// The main window's default status line: "Datapath: " and the data path.
Str dataPathText(const char* dataPath);
