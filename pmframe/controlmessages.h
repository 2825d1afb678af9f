#pragma once

#include "platform/pmdef.h"

// The error box the controls show when a window of their own cannot be made: a beep, then the
// text followed directly by "Error code: " and the window manager's last error code, under the
// caption "Error:". It stands in for the framework's error box until the controls use that one.
void controlErrorBox(HWND owner, const char* text);
