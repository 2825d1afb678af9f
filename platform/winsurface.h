#pragma once

// What the graphics side needs of the window manager besides pssurface.h: long-lived
// presentation spaces on a window's device context (WinOpenWindowDC + GpiCreatePS), and the
// colours WinFillRect draws with.
//
// The window manager calls psCreateOnSurface, psRetarget and psDestroy with its own lock held; they
// must not call Win* functions.

#include "platform/pmdef.h"

// The window of a device context made by WinOpenWindowDC (0 when hdc is not one).
HWND winWindowOfDC(HDC hdc);
// Creates a space on the window of hdc (through psCreateOnSurface) that the window manager keeps
// on target while the window moves, resizes, shows or hides, and clips to the update region
// between WinBeginPaint and WinEndPaint when it is passed to WinBeginPaint. 0 on failure.
HPS winCreateDCPs(HDC hdc);
// Stops tracking a space made by winCreateDCPs; call it before psDestroy.
void winForgetPs(HPS hps);

// The target the window manager last gave a space it handed out (WinGetPS, WinBeginPaint,
// winCreateDCPs); false for any other space.
struct PsTarget;
bool winPsTarget(HPS hps, PsTarget* target);

// Turns a colour of a space's current colour table into 0xRRGGBB. The graphics side installs its
// own; until then colours are taken from the default table (CLR_ indexes -3..15), larger values as
// RGB.
using WinColorResolver = LONG (*)(HPS hps, LONG color);
void winSetColorResolver(WinColorResolver resolver);
