#pragma once

#include "core/coreui.h"

// The desktop's rectangle, where the main window and the settings place windows.
WindowRect desktopRect();
