#pragma once

#include <string>

#include "platform/pmdef.h"

class Experiment;

// Whether an experiment made from source (a replot, residuals) may take the path as its name.
// Not when the source or another open experiment has it (asked of the main window with
// UM_IS_NAME_FREE; without main window only the source counts): "Experiment name <path> is in
// use.  Please select another name." is shown. An existing file only when the user agrees to
// overwrite it, since saving the new experiment replaces it.
bool acceptNewExperimentName(const std::string& path, const Experiment& source, HWND mainClient,
                             HWND owner);
