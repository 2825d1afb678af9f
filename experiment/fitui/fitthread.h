#pragma once

#include "pmframe/thread.h"

class FitHandshake;

// The fit dialog's worker "MQNLR": serves the dialog's handshake (cycles of the current item on
// each release, a command code posted back after each) until the dialog sets Terminate. The
// dialog starts it itself (threads are never run in place for it) and deletes it after it ended;
// the thread posts no completion message.
class FitThread : public Thread {
public:
    // The handshake is the dialog's and outlives the thread.
    FitThread(FitHandshake* handshake, HWND dialog);
    ~FitThread() override = default;

    // FitHandshake::serve; 0.
    int32_t run() override;
    // Only the done flag: the dialog owns and deletes the thread.
    void finish() override;

private:
    FitHandshake* handshake_;
};
