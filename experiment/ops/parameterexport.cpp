/*
 * Takes the experiment's tab-separated parameter table and, for any other delimiter, rewrites each
 * line with changeDelimiter.
 */
#include "experiment/ops/parameterexport.h"

#include "core/fitcol.h"
#include "experiment/ops/delimiters.h"
#include "foundation/tabletext.h"

std::unique_ptr<TableText> delimitedParameterTable(const FitCol& experiment, bool withDetails,
                                                   bool withErrors, char delimiter) {
    std::unique_ptr<TableText> table(experiment.parameterTable(withDetails, withErrors));
    // Tab is the table's own separator, so the table goes back as built.
    if (!table || delimiter == '\t') return table;
    for (int i = 0; i < table->count(); ++i) {
        Str* line = table->strAt(i);
        if (line) line->assign(changeDelimiter(line->text(), '\t', delimiter).c_str());
    }
    // Run after all lines are rewritten, since the separators in them are no longer tabs.
    table->recomputeTabs();
    return table;
}
