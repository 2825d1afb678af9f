#pragma once

// Input from a backend into the window manager. Mouse messages go to the capture window, or to
// the window under the pointer when it and its ancestors are enabled; keys go to the focus window
// (the active window when nothing has the focus). Each message is queued for the thread owning the
// target, with the given time and the pointer position.

#include "platform/pmwin.h"

namespace kvwin {

// The pointer moved to pt (screen, lower-left origin). kc: KC_SHIFT, KC_CTRL, KC_ALT.
void inputMouseMove(POINTL pt, ULONG time, USHORT kc);
// Button 1, 2 or 3 went down or up at pt. Button 1 dragged gives WM_BEGINSELECT/WM_ENDSELECT,
// button 2 (the drag button) WM_BEGINDRAG/WM_ENDDRAG; a release without a drag gives
// WM_BUTTONnCLICK, and button 2's click also WM_CONTEXTMENU. A second press soon after the first
// gives WM_BUTTONnDBLCLK.
void inputMouseButton(int button, bool down, POINTL pt, ULONG time, USHORT kc);
// A WM_CHAR: flags, the code-page character, the virtual key and the scan code.
void inputChar(USHORT kc, USHORT ch, USHORT vk, UCHAR scan, ULONG time);

} // namespace kvwin
