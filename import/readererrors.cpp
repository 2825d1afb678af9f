/*
 * Keeps one reader-error handler behind a mutex. showReaderError copies the handler under the lock
 * and calls it after releasing the lock, so a handler may install another one without deadlock.
 */
#include "import/readererrors.h"

#include "core/coreui.h"

#include <mutex>
#include <utility>

namespace {

std::mutex errorHandlerMutex;
ReaderErrorHandler installedHandler;

} // namespace

ReaderErrorHandler setReaderErrorHandler(ReaderErrorHandler handler) {
    std::lock_guard lock(errorHandlerMutex);
    return std::exchange(installedHandler, std::move(handler));
}

void showReaderError(const char* text) {
    ReaderErrorHandler handler;
    {
        std::lock_guard lock(errorHandlerMutex);
        handler = installedHandler;
    }
    if (handler) {
        handler(text);
    } else {
        coreUi().showError(text);
    }
}
