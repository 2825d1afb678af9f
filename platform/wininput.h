#pragma once

// Input from a backend into the window manager. Mouse messages go to the capture window, or to
// the window under the pointer when it and its ancestors are enabled; keys go to the focus window
// (the active window when nothing has the focus). Each message is queued for the thread owning the
// target, with the given time and the pointer position. The window is chosen again when a thread
// takes the message from its queue, by the capture, the windows and the focus as the input before
// it left them: a click that follows a press at once reaches its own window, not the window that
// held the capture until that press's release was handled, and keys typed ahead go where the keys
// before them moved the focus.

#include "platform/pmwin.h"

namespace kvwin {

// The pointer moved to pt (screen, lower-left origin). kc: KC_SHIFT, KC_CTRL, KC_ALT.
void inputMouseMove(POINTL pt, ULONG time, USHORT kc);
// Button 1, 2 or 3 went down or up at pt. Button 1 dragged gives WM_BEGINSELECT/WM_ENDSELECT,
// button 2 (the drag button) WM_BEGINDRAG/WM_ENDDRAG; a release without a drag gives
// WM_BUTTONnCLICK, and button 2's click also WM_CONTEXTMENU. A second press soon after the first
// gives WM_BUTTONnDBLCLK.
void inputMouseButton(int button, bool down, POINTL pt, ULONG time, USHORT kc);
// A WM_CHAR: flags, the code-page character, the virtual key and the scan code. A key going down
// whose scan code (or, without one, virtual key) is down already is a repeat: it arrives with
// KC_PREVDOWN. Each WM_CHAR has a repeat count of 1 (the controls read one key per message).
// Shift+F10 and the Menu key (VK_MENUKEY) going down give no WM_CHAR but ask the focus window for
// its pop-up menu: WM_CONTEXTMENU with mp1 0 and mp2 MPFROM2SHORT(0, TRUE) (from the keyboard),
// once while the key is held.
void inputChar(USHORT kc, USHORT ch, USHORT vk, UCHAR scan, ULONG time);
// The mouse wheel turned by notches at pt (screen): positive away from the user (up; right for the
// horizontal wheel). Each notch becomes WM_VSCROLL SB_LINEUP or SB_LINEDOWN (WM_HSCROLL
// SB_LINELEFT or SB_LINERIGHT), sent as a scroll bar would send it: to the owner of the scroll bar
// of that direction that belongs to the window under the pointer (the capture window) or to the
// nearest of its ancestors within the top-level window (the window is that bar, or the bar is a
// child of it), with the bar's id and position; without such a bar to the window itself, with id
// 0. A disabled window or scroll bar takes no turn.
void inputWheel(POINTL pt, int notches, bool horizontal);
// Forgets what earlier input left behind: buttons and keys held down, a drag under way, and the
// presses a next press would pair with into a double-click. The pointer stays where it is. For a
// backend that starts afresh, and for tests, each of which starts from an idle keyboard and mouse.
void resetInputState();

} // namespace kvwin
