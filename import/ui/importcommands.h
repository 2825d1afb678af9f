#pragma once

#include "platform/pmwin.h"

#include <cstddef>
#include <cstdint>
#include <string>

class LoadTypes;
class LoaderDialog;
class Stringcol;

// The import commands: File > Define (a new experiment of the chosen data files) and Experiment >
// Import Files (the files' datasets added to an experiment window's experiment). The program
// installs its LoadTypes at start-up; the windows call the commands.

// A run's report of up to this many lines is shown whole.
inline constexpr std::size_t WholeReportLines = 20;
// The text of the box that reports a run in which a file or dataset was not loaded, from the
// run's lines: a run of up to WholeReportLines lines as they are; a longer one (one plate file
// alone gives 96, and a box of them all passed the screen) as how many datasets were loaded
// ("303 datasets loaded.", "1 dataset loaded.", "No dataset loaded.") and then the lines of what
// was not loaded, as they are, but for the datasets of one file none of which loaded, which take
// one line: "Unable to load 96 datasets:  plate to plate_95.".
std::string importFailureReport(const std::string& log);

// Installs the application's file-type record (not owned; null: none) and answers the previous.
LoadTypes* setImportFileTypes(LoadTypes* types);
// The installed record, or null.
LoadTypes* importFileTypes();

// The data-file selector on the record's data directory (which "Keep Directory" changes) with
// the enabled extensions of a freshly read table: the chosen full paths (the caller owns them),
// or null when the user cancelled. A table that is there but could not be read opens no
// selector: an error box says why (LoadTypes::enabledExtensions), and the answer is null.
Stringcol* chooseFiles(LoadTypes& types);
// chooseFiles on the installed record; null without one or when nothing was chosen.
Stringcol* chooseDataFiles();

// Runs of this many bytes or more are read by a Data-Loader dialog and its thread; smaller ones
// at once in the calling thread.
inline constexpr uint64_t LargeRunBytes = 70001;
// Whether a run of files totalling totalSize bytes is large (a total of -1, a file that cannot
// be opened, is).
bool isLargeRun(int64_t totalSize);

// File > Define: the chosen files read into a new experiment named after the first file (path
// without extension + ".expm"), sent to the owner with UM_OPEN_EXPERIMENT (mp2 1, so the user
// renames it first, when an open experiment or a file on disk has that name). Nothing loaded
// sends nothing; a failed or declined file is reported in one message box (importFailureReport).
// A large run is handed to a Data-Loader, which is returned: the owner keeps it, asks its
// canClose before closing and deletes it on its UM_CHILD_CLOSED (mp1 the dialog). Null otherwise.
LoaderDialog* defineExperiment(HWND owner);
// Experiment > Import Files: the chosen files' datasets sent to the owner experiment window with
// UM_IMPORT_DATASETS; reported and returned as Define is.
LoaderDialog* importDataFiles(HWND owner);
