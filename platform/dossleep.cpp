#include <chrono>
#include <thread>

#include "platform/pmdos.h"

// Zero only yields the processor; any other value sleeps that many milliseconds.
APIRET DosSleep(ULONG ms) {
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return NO_ERROR;
}
