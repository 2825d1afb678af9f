#include "import/ui/loaderthread.h"

#include <new>

#include "import/dataloader.h"
#include "import/xyloader.h"
#include "platform/pmsem.h"
#include "platform/pmwin.h"
#include "resources/importuiloader.h"

namespace {

// Set while a loader thread runs: its readers' error boxes go to this dialog.
thread_local HWND errorWindow = 0;

} // namespace

LoaderThread::LoaderThread(DataLoader& run, HWND dialog, HEV semaphore,
                           std::atomic<int32_t>& command, std::atomic<int32_t>& index)
    : Thread(Name, dialog, 0, nullptr, nullptr), run_(run), dialog_(dialog), semaphore_(semaphore),
      command_(command), index_(index) {}

HWND LoaderThread::errorWindowOfThisThread() {
    return errorWindow;
}

void LoaderThread::handOver(USHORT code) {
    WinPostMsg(dialog_, WM_COMMAND, MPFROMSHORT(code), nullptr);
    DosWaitEventSem(semaphore_, SEM_INDEFINITE_WAIT);
    ULONG posts = 0;
    DosResetEventSem(semaphore_, &posts);
}

int32_t LoaderThread::run() {
    errorWindow = dialog_;
    // The dialog's first release (its UM_LOADER_BEGIN) is taken before anything is handed over:
    // reset blind, it was lost or left standing depending on which thread came first, and when
    // left standing the first hand-over went on at once, analysing a file again while the dialog
    // configured it.
    DosWaitEventSem(semaphore_, SEM_INDEFINITE_WAIT);
    ULONG posts = 0;
    DosResetEventSem(semaphore_, &posts);
    index_.store(0);
    const int files = run_.count();
    // Memory that runs out in the work ends the run with a line of its log, and the dialog ends
    // the run as any other: left to the thread's end, the dialog would wait for it for ever.
    try {
        work(files);
    } catch (const std::bad_alloc&) {
        try {
            run_.logOutOfMemory(index_.load());
        } catch (const std::bad_alloc&) {
        }
    }
    errorWindow = 0;
    WinPostMsg(dialog_, WM_COMMAND, MPFROMSHORT(UM_LOADER_DONE), nullptr);
    return 0;
}

void LoaderThread::work(int files) {
    // Analysis: the dialog configures each file and advances the index.
    while (index_.load() < files && command_.load() > 0) {
        const LoaderObj& obj = *run_.file(index_.load());
        XYLoader& loader = *obj.loader;
        // A file that shares a loader not set for all files gets a loader of its own from the
        // dialog, which analyses it there: analysing the shared one would overwrite the options
        // an earlier file of that loader is to be read with.
        if (obj.ownsLoader || loader.allFilesSame()) {
            loader.setFile(obj.file ? obj.file->text() : "");
            if (!(loader.ready() && loader.allFilesSame())) loader.analyse();
        }
        handOver(UM_LOADER_CONFIGURE);
    }
    if (command_.load() > 0) {
        handOver(UM_LOADER_LOAD);
        // The dialog set the index to 0 before it answered.
        while (index_.load() < files && command_.load() > 0) {
            run_.loadFile(index_.load());
            if (command_.load() > 0) handOver(UM_LOADER_FILE_DONE);
        }
    }
}
