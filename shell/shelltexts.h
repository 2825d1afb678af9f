#pragma once

#include "foundation/str.h"

// Whether the arguments (the program's own path included) hold the switch "-nqt", in any letter
// case and as a whole argument: background work then runs at once in the user-interface thread.
bool askedForNoThreads(int argc, const char* const* argv);

// The status line after Close All: "No experiments closed.", "One experiment closed." or the
// count and " experiments closed.".
Str closedCountText(int count);
// The status line after Save All, in the same form with "saved".
Str savedCountText(int count);
// The main window's default status line: "Datapath: " and the data path.
Str dataPathText(const char* dataPath);
