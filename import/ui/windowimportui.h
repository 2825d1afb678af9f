#pragma once

#include "import/importui.h"

// The import's questions answered by the dialogs of the program's windows; the program installs
// it with setImportUi at start-up.
class WindowImportUi : public ImportUi {
public:
    // "Ascii-file Load Options" over the loader, run modally; true on OK.
    bool asciiOptions(AsciiLoader& loader) override;
};
