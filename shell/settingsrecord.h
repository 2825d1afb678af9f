#pragma once

#include "core/coreui.h"

class KalvInis;
class SystemObj;

// The application's settings record in the settings store (key 800).

// Fills the empty record from the store. When the key is missing or does not hold a whole
// settings record, the record keeps no windows and gets the default main-window rectangle for the
// desktop. True when the stored record was taken.
bool loadSettingsRecord(const SystemObj& store, KalvInis& record, const WindowRect& desktop);
// At the end of the run: the data directory becomes the record's data path, and the record is put
// into the store. False when the store refused it.
bool storeSettingsRecord(SystemObj& store, KalvInis& record, const char* dataDirectory);
