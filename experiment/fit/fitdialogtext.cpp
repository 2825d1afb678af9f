#include "experiment/fit/fitdialogtext.h"

#include <ostream>

#include "experiment/fit/fitlist.h"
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

std::string keepResultsQuestion(int n) {
    return std::to_string(n) + " fits have been completed.  Keep these results?";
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
