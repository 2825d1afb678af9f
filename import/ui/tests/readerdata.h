#pragma once

#include <string>

// A fixture file of the import readers' tests, which the dialogs' tests read too.
inline std::string readerDataFile(const char* name) {
    return std::string(KALVOR_IMPORT_DATA_DIR) + "/" + name;
}
