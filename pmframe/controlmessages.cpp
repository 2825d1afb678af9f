/*
 * Reports a control window that could not be made: a beep of 1800 Hz for 100 ms, then the text
 * with the desktop anchor block's last error code appended.
 */
#include "pmframe/controlmessages.h"

#include <string>

#include "platform/pmdos.h"
#include "platform/pmframe.h"
#include "platform/pmwin.h"

void controlErrorBox(HWND owner, const char* text) {
    const ERRORID error = WinGetLastError(WinQueryAnchorBlock(HWND_DESKTOP));
    const std::string message =
        std::string(text ? text : "") + "Error code: " + std::to_string(ERRORIDERROR(error));
    DosBeep(1800, 100);
    WinMessageBox(HWND_DESKTOP, owner, message.c_str(), "Error:", 0, MB_OK | MB_INFORMATION);
}
