// The per-thread last error.

#include "platform/winmgr.h"

namespace kvwin {
namespace {
// Each thread keeps its own last error, and 0 means none is recorded.
thread_local ERRORID lastError = 0;
}

void setError(USHORT code, ULONG severity) {
    // The severity goes in the high 16 bits and the code in the low 16: severity 2 with code
    // 0x1001 gives 0x21001.
    lastError = (severity << 16) | code;
}

} // namespace kvwin

ERRORID WinGetLastError(HAB) {
    ERRORID e = kvwin::lastError;
    // Reading clears the error, so a second call returns 0 until setError runs again on this
    // thread.
    kvwin::lastError = 0;
    return e;
}
