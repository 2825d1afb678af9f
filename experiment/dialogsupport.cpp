#include "experiment/dialogsupport.h"

#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/pmtext.h"

void focusItem(const PmWinBase& dialog, int itemId) {
    const HWND item = WinWindowFromID(dialog.window(), static_cast<ULONG>(itemId));
    if (item) WinSetFocus(HWND_DESKTOP, item);
}

std::string fieldText(PmInputline& field) {
    Str text;
    field.getText(text);
    return text.text();
}

HWND experimentClient(uintptr_t frame) {
    if (!frame) return 0;
    const HWND client = WinWindowFromID(static_cast<HWND>(frame), FID_CLIENT);
    return client ? client : static_cast<HWND>(frame);
}

void refusalBeep() {
    DosBeep(2400, 50);
}
