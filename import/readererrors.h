#pragma once

#include <functional>

// The error boxes of the instrument-file readers. The readers never touch a window: each message
// goes to the handler installed here, which the window layer points at its error box ("Kalvor
// Error") and a test points at a recorder. Without a handler the text goes to the standard error
// stream.
using ReaderErrorHandler = std::function<void(const char* text)>;

// Installs handler (an empty one restores the default) and answers the previous one.
ReaderErrorHandler setReaderErrorHandler(ReaderErrorHandler handler);
// Shows text through the installed handler.
void showReaderError(const char* text);
