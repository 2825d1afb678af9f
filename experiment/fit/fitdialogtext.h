#pragma once

#include <string>

class FitList;
class NLRObj;

// The fit dialog's texts and file, apart from its window.

// The status line over the items: with full, or when no dataset is selected, the counts of all
// items ("Fitted: a  Unfitted: b  Errors: c", or the all-fitted and none-fittable texts);
// otherwise "n equation(s) selected  [m fittable]".
std::string selectionStatusText(FitList& items, bool full);

// The log line that ends an item's fit in a run: "Fit of " + the dataset's name + " completed.",
// or, for a fit that failed, " failed:  " and why (FitNLR::failure) with a full stop, or for one
// that stopped short of epsilon (failed cycles, a parameter without influence, the maximum
// cycles), " stopped:  " and why (FitNLR::stopReason).
std::string itemEndLine(const NLRObj& item);

// The status line at the end of a run: "Fitting of selected datasets is completed." when every
// selected item's fit completed; "Fitting of " + its name + " failed:  " (or " stopped:  ") and
// why for one that did not; for more, the first one's name and how many more, pointing to the
// log.
std::string runEndStatus(FitList& items);

// Done's report when it kept no result: no fit lowered the relative change the model had.
extern const char* const nothingKeptText;

// The close question over the items that cycled (FitList::count mode 3, of all items): "1 fit
// has been completed.  Keep these results?" ("2 fits have been completed.") when each of them
// completed within the target epsilon, otherwise "1 fit has been run.  Keep these results?" ("2
// fits have been run."): a fit that stopped, failed or was left partially fitted is not called
// completed.
std::string keepResultsQuestion(FitList& items);

// Whether p can be a P-value (0 < p < 1), and the error shown when it cannot.
bool isValidPValue(double p);
extern const char* const invalidPValueText;

// Writes the log file, replacing path whole (writeFileAtomically): "Log of Non-linear regression
// analysis applied to " + the experiment's path, an empty line, then the whole log. status gets
// "Log file saved." or, when the file cannot be written, the error to show; false then, with the
// old file untouched, or, for a save that failed after marking the file, the error saying where
// the new log is kept for the next open to finish (unfinishedSaveNote).
bool saveFitLog(const std::string& path, const std::string& experimentPath, const std::string& log,
                std::string& status);

// Done's report when it kept no result: with only the selected fits to keep and no dataset
// selected, "No results were kept:  no fit was selected."; where none of the datasets to keep was
// fitted, "... no fit was run."; where every fit among them failed, "... every fit failed.";
// otherwise (fits that did no better than the results stored before) nothingKeptText.
const char* nothingKeptReason(FitList& items, bool all);
