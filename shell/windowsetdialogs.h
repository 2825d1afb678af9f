#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/pmdef.h"

class Experiment;
class ExpLoadWork;

// File > Save Set and File > Load Set: the file dialogs over the window-set files (".kvset"),
// starting in the data directory.

// The name with ".kvset" added unless it ends so already (in any case of letters), so that a
// set saved under a typed name shows among the sets Load Set lists.
std::string withSetExtension(const char* name);

// The name chosen in the dialog "Save Window Set" (withSetExtension), then the set written
// (windowset.h). False
// without experiment (no dialog), when cancelled, or when the file could not be written.
bool askAndSaveWindowSet(const char* dataDirectory,
                         const std::vector<const Experiment*>& experiments, HWND owner);
// The file chosen in the dialog "Load Window Set" and the loading work for its windows; null
// when cancelled or when the file gives no window. A file that a save cut short left and that
// cannot be finished is refused in an error box saying why.
std::unique_ptr<ExpLoadWork> askAndLoadWindowSet(const char* dataDirectory, HWND owner);
