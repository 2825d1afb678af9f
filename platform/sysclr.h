#pragma once

// The system colours (SYSCLR_*) as RGB, for the calls that take them in place of a colour index:
// WinQuerySysColor, and the drawing calls (WinFillRect, WinDrawText, GpiSetColor and the others).

#include "platform/pmdef.h"

namespace kvwin {

// 0xRRGGBB of a system colour index; -1 when the value names no system colour.
LONG systemColorRgb(LONG sysclr);

} // namespace kvwin
