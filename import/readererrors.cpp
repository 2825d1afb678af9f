#include "import/readererrors.h"

#include "core/coreui.h"

#include <mutex>
#include <utility>

namespace {

std::mutex handlerMutex;
ReaderErrorHandler installedHandler;

} // namespace

ReaderErrorHandler setReaderErrorHandler(ReaderErrorHandler handler) {
    std::lock_guard lock(handlerMutex);
    return std::exchange(installedHandler, std::move(handler));
}

void showReaderError(const char* text) {
    ReaderErrorHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = installedHandler;
    }
    if (handler) {
        handler(text);
    } else {
        coreUi().showError(text);
    }
}
