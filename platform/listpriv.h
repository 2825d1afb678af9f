#pragma once

// Inside: private messages between the combo box and its list box.

#include "platform/pmdef.h"

namespace kvwin::ctl {

// Make the box its drop-down list (no focus, no activation); handle a key the combo box passes on
// (answers TRUE when it used it).
constexpr ULONG kLmPopup = 0x016F;
constexpr ULONG kLmKey = 0x017F;
// The item under the point mp1 (MPFROM2SHORT(x, y)), or LIT_NONE when there is none there (the
// scroll strip, below the last item).
constexpr ULONG kLmItemAt = 0x017E;

} // namespace kvwin::ctl
