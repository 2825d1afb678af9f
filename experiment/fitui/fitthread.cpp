#include "experiment/fitui/fitthread.h"

#include "experiment/fit/fithandshake.h"

FitThread::FitThread(FitHandshake* handshake, HWND dialog)
    : Thread("MQNLR", dialog, 0, nullptr, nullptr), handshake_(handshake) {}

int32_t FitThread::run() {
    handshake_->serve();
    return 0;
}

void FitThread::finish() {
    markDone();
}
