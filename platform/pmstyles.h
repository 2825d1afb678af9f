#pragma once

// The control, frame, menu, dialog and presentation-parameter constants (BS_, ES_, LS_, SS_, DT_,
// CBS_, SPBS_, MLS_, SLS_, VS_, FCF_, MIS_, MIA_, PP_, DID_ and the others of the resource table),
// declared from the resource compiler's table so that scripts and code share one set of values;
// and the system window classes as their "#n" names (WC_FRAME, WC_BUTTON, ...).

#include "platform/pmdef.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"
#include "platform/resstyles.h"

#define KALVOR_DECLARE_STYLE(name, value) inline constexpr ULONG name = static_cast<ULONG>(value);
KALVOR_RES_STYLES_OWN(KALVOR_DECLARE_STYLE)
#undef KALVOR_DECLARE_STYLE

#define KALVOR_DECLARE_CLASS(name, value) inline constexpr PCSZ name = value;
KALVOR_RES_CLASSES(KALVOR_DECLARE_CLASS)
#undef KALVOR_DECLARE_CLASS
