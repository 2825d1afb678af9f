/*
 * Answers the Ascii-options question with the modal dialog.
 */
#include "import/ui/windowimportui.h"

#include "import/ui/asciidlg.h"

bool WindowImportUi::asciiOptions(AsciiLoader& loader) {
    AsciiDlg dialog(loader);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}
