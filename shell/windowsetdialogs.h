#pragma once

#include <memory>
#include <vector>

#include "platform/pmdef.h"

class Experiment;
class ExpLoadWork;

// File > Save Set and File > Load Set: the file dialogs over the window-set files (".kvset"),
// starting in the data directory.

// The name chosen in the dialog "Save Window Set", then the set written (windowset.h). False
// without experiment (no dialog), when cancelled, or when the file could not be written.
bool askAndSaveWindowSet(const char* dataDirectory,
                         const std::vector<const Experiment*>& experiments, HWND owner);
// The file chosen in the dialog "Load Window Set" and the loading work for its windows; null
// when cancelled or when the file gives no window.
std::unique_ptr<ExpLoadWork> askAndLoadWindowSet(const char* dataDirectory, HWND owner);
