#include "experiment/fit/fitdialogtext.h"

#include <ostream>

#include "core/dataobject.h"
#include "experiment/fit/fitlist.h"
#include "experiment/fit/fitnlr.h"
#include "experiment/fit/nlrobj.h"
#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/unfinishednote.h"

const char* const invalidPValueText = "Error:  Invalid P-value.   Enter 0.0 < P-value < 1.0.";

std::string selectionStatusText(FitList& items, bool full) {
    const int selected = items.selectedCount();
    if (full || selected == 0) {
        const int fitted = items.count(0, true);
        const int unfitted = items.count(1, true);
        const int errors = items.count(2, true);
        if (items.count() == fitted)
            return "All equations are fitted within the current criterion.";
        if (items.count() == errors) return "No equations are fittable.  Use model editor to fix.";
        return "Fitted: " + std::to_string(fitted) + "  Unfitted: " + std::to_string(unfitted) +
               "  Errors: " + std::to_string(errors);
    }
    return std::to_string(selected) + " equation" + (selected > 1 ? "s" : "") + " selected  [" +
           std::to_string(items.count(1, false)) + " fittable]";
}

namespace {

std::string nameOf(const NLRObj& item) {
    return item.dataset()->displayName(false).text();
}

// The fit state of an item whose fit failed; null for any other item.
const FitNLR* failedFit(const NLRObj& item) {
    const FitNLR* fit = item.existingFitState();
    return fit && fit->publishedFailed() ? fit : nullptr;
}

// The fit state of an item whose fit stopped after failed cycles; null for any other item.
const FitNLR* stoppedFit(const NLRObj& item) {
    const FitNLR* fit = item.existingFitState();
    return fit && !fit->publishedFailed() && fit->publishedStopped() ? fit : nullptr;
}

} // namespace

std::string itemEndLine(const NLRObj& item) {
    if (const FitNLR* fit = failedFit(item))
        return "Fit of " + nameOf(item) + " failed:  " + fit->failure() + ".";
    if (const FitNLR* fit = stoppedFit(item))
        return "Fit of " + nameOf(item) + " stopped:  " + fit->stopReason() + ".";
    return "Fit of " + nameOf(item) + " completed.";
}

std::string runEndStatus(FitList& items) {
    const NLRObj* first = nullptr;
    int failed = 0, stopped = 0;
    for (const NLRObj* item = items.nextSelected(nullptr); item; item = items.nextSelected(item)) {
        const bool fails = failedFit(*item) != nullptr;
        const bool stops = stoppedFit(*item) != nullptr;
        if (!fails && !stops) continue;
        if (!first) first = item;
        failed += fails;
        stopped += stops;
    }
    if (!first) return "Fitting of selected datasets is completed.";
    const std::string head = "Fitting of " + nameOf(*first);
    if (failed + stopped == 1) {
        if (const FitNLR* fit = failedFit(*first))
            return head + " failed:  " + fit->failure() + ".";
        return head + " stopped:  " + stoppedFit(*first)->stopReason() + ".";
    }
    const int more = failed + stopped - 1;
    const char* how = stopped == 0 ? " failed" : failed == 0 ? " stopped" : " failed or stopped";
    return head + " and " + std::to_string(more) + " more " + (more == 1 ? "dataset" : "datasets") +
           how + ":  see the log.";
}

const char* const nothingKeptText =
    "No results were kept:  no fit did better than the results stored before.";

std::string keepResultsQuestion(FitList& items) {
    int fits = 0;
    bool allCompleted = true;
    for (int i = 0; i < items.count(); ++i) {
        const NLRObj* item = items.item(i);
        if (!item->hasResults(true)) continue;
        ++fits;
        // A fit that stopped short of epsilon, or was stopped, has not completed: its results are
        // the best it reached, still there to keep.
        if (!item->existingFitState()->publishedWithinEpsilon()) allCompleted = false;
    }
    const std::string head =
        fits == 1 ? "1 fit has been " : std::to_string(fits) + " fits have been ";
    return head + (allCompleted ? "completed" : "run") + ".  Keep these results?";
}

bool isValidPValue(double p) {
    return 0.0 < p && p < 1.0;
}

bool saveFitLog(const std::string& path, const std::string& experimentPath, const std::string& log,
                std::string& status) {
    std::string unfinishedCopy;
    const bool written = writeFileAtomically(
        path.c_str(),
        [&](ObjFStream& file) {
            file.stream() << "Log of Non-linear regression analysis applied to " << experimentPath
                          << "\n\n"
                          << log;
            return true;
        },
        &unfinishedCopy);
    if (!written) {
        status =
            "Error:  Cannot write the log file " + path + "." + unfinishedSaveNote(unfinishedCopy);
        return false;
    }
    status = "Log file saved.";
    return true;
}

const char* nothingKeptReason(FitList& items, bool all) {
    if (!all && items.selectedCount() == 0) return "No results were kept:  no fit was selected.";
    // Of the datasets Done was to keep (selectedCount has read the selection), whether any was
    // fitted at all, and whether every fit that ran failed.
    const Bitlist& selected = items.selection();
    bool ran = false, onlyFailed = true;
    for (int i = 0; i < items.count(); ++i) {
        if (!all && !(static_cast<uint32_t>(i) < selected.highest() && selected.test(i))) continue;
        // (The dialog makes an item's fit state as soon as it shows the item: only a cycle or a
        // failure says that it ran.)
        const NLRObj* item = items.item(i);
        if (!item->hasResults(true) && !item->fitFailed()) continue;
        ran = true;
        if (!item->fitFailed()) onlyFailed = false;
    }
    if (!ran) return "No results were kept:  no fit was run.";
    if (onlyFailed) return "No results were kept:  every fit failed.";
    return nothingKeptText;
}
