#pragma once

#include <functional>

// The error boxes of the instrument-file readers. The readers never touch a window: each message
// goes to the handler installed here (a test installs a recorder), or without one to the analysis
// core's window interface (coreUi().showError, the "Kalvor Error" box).
using ReaderErrorHandler = std::function<void(const char* text)>;

// Installs handler (an empty one restores the default) and answers the previous one.
ReaderErrorHandler setReaderErrorHandler(ReaderErrorHandler handler);
// Shows text through the installed handler.
void showReaderError(const char* text);
