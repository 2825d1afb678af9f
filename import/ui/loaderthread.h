#pragma once

#include <atomic>
#include <cstdint>

#include "platform/pmdef.h"
#include "pmframe/thread.h"

class DataLoader;

// The worker of the Data-Loader ("DataLoader"): analyses every file of the run, then reads them,
// taking turns with the dialog. After each step it posts a command code (WM_COMMAND) to the
// dialog and waits on the shared event semaphore until the dialog has answered by setting the
// command word and posting it. It only analyses and reads: options dialogs, questions and every
// window stay with the dialog. Its owner is the dialog; it posts no completion message.
class LoaderThread : public Thread {
public:
    static constexpr const char* Name = "DataLoader";

    // Over the dialog's run (not owned) and its shared semaphore, command word and file index.
    LoaderThread(DataLoader& run, HWND dialog, HEV semaphore, std::atomic<int32_t>& command,
                 std::atomic<int32_t>& index);

    // The analysis pass, the load pass, then UM_LOADER_DONE. Memory that runs out in either
    // ends the run there, with the log's line saying so (DataLoader::logOutOfMemory), and
    // UM_LOADER_DONE all the same.
    int32_t run() override;

    // The dialog that shows the error boxes of the readers running on the calling thread: the
    // dialog of the loader thread that calls, 0 on any other thread.
    static HWND errorWindowOfThisThread();

private:
    // The two passes over the run's files.
    void work(int files);
    // Posts the code to the dialog, waits for its answer and resets the semaphore.
    void handOver(USHORT code);

    DataLoader& run_;
    HWND dialog_;
    HEV semaphore_;
    std::atomic<int32_t>& command_;
    std::atomic<int32_t>& index_;
};
