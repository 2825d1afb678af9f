#pragma once

// Test access to the stand-in presentation spaces of ps_stub_for_platcore.cpp.

#include <cstddef>

#include "platform/pssurface.h"

bool stubPsTarget(HPS ps, PsTarget* out);
size_t stubPsCount();
