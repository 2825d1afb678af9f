#include "experiment/dialogsupport.h"

#include "experiment/exportheading.h"
#include "experiment/ops/delimiters.h"
#include "experiment/ops/pathparts.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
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

bool readDelimiter(const PmWinBase& dialog, int choice, PmInputline& other, char& delimiter) {
    if (delimiterFor(choice, fieldText(other), delimiter)) return true;
    showMessage(NoDelimiterText, dialog.window());
    other.setFocus();
    return false;
}

bool readOutputPath(const PmWinBase& dialog, PmInputline& field, std::string_view experimentName,
                    std::string_view extension, std::string& path) {
    const std::string typed = fieldText(field);
    if (typed.empty()) {
        showMessage(ValidFilenameText, dialog.window());
        field.setFocus();
        return false;
    }
    path = resolveOutputPath(typed, experimentName, extension);
    if (confirmOverwrite(path.c_str(), dialog.window())) return true;
    path.clear();
    field.setText("");
    field.setFocus();
    return false;
}
