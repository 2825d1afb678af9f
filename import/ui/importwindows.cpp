#include "import/ui/importwindows.h"

#include "import/ascentloader.h"
#include "import/readererrors.h"
#include "import/ui/ascentdlg.h"
#include "import/ui/loaderdlg.h"
#include "import/ui/loaderthread.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"

void showImportError(const char* text) {
    if (const HWND dialog = LoaderThread::errorWindowOfThisThread()) {
        WinSendMsg(dialog, LoaderDialog::UM_LOADER_ERROR, MPFROMP(const_cast<char*>(text)),
                   nullptr);
        return;
    }
    showError(text, 0);
}

bool askPlateOptions(AscentLdr& loader) {
    AscentDlg dialog(loader);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

void installImportWindows() {
    setReaderErrorHandler(showImportError);
    setPlateOptionsHandler(askPlateOptions);
}

void removeImportWindows() {
    setReaderErrorHandler({});
    setPlateOptionsHandler({});
}
