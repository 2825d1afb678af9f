/*
 * Answers the main window's questions about its open experiments by scanning a vector of
 * experiment pointers and skipping null entries. It gives neighbour indices that wrap, looks up
 * names without regard to case, and builds new collections of the other experiments or their
 * datasets that the caller must delete.
 */
#include "shell/windowlistqueries.h"

#include <algorithm>
#include <memory>
#include <strings.h>

#include "core/dcolbase.h"
#include "core/experiment.h"
#include "foundation/stringcol.h"

int neighbourIndex(int index, int count, int step) {
    if (step == 0 || index < 0 || index >= count) return index;
    // Adding count before subtracting keeps the operand non-negative, so index 0 of 3 stepping
    // back gives (0+3-1)%3 = 2 rather than -1; only the sign of step matters, so step 5 still
    // moves one place.
    return step > 0 ? (index + 1) % count : (index + count - 1) % count;
}

bool isExperimentOpen(const ExperimentList& experiments, const char* name) {
    if (!name) return false;
    return std::any_of(experiments.begin(), experiments.end(), [&](const Experiment* e) {
        return e && strcasecmp(e->name.text(), name) == 0;
    });
}

Stringcol* otherExperimentNames(const ExperimentList& experiments, const Experiment* asking) {
    auto* names = new Stringcol(4, 4);
    for (const Experiment* e : experiments)
        if (e && e != asking) names->add(e->name.text());
    return names;
}

Collection* otherExperiments(const ExperimentList& experiments, const Experiment* asking) {
    auto* others = new Collection(std::max<int>(static_cast<int>(experiments.size()), 1), 5);
    // The collection only refers to the experiments, so deleting it (as otherDatasets does through
    // its unique_ptr) leaves them in place.
    others->setNotOwner(true);
    for (Experiment* e : experiments)
        if (e && e != asking) others->insert(e);
    return others;
}

TempDatacol* otherDatasets(const ExperimentList& experiments, const Experiment* asking) {
    std::unique_ptr<Collection> others(otherExperiments(experiments, asking));
    if (others->empty()) return nullptr;
    auto* view = new TempDatacol();
    others->forEach([&](BaseObj* item) {
        static_cast<Experiment*>(item)->forEach([&](BaseObj* dataset) { view->insert(dataset); });
    });
    return view;
}

bool isNameInList(const Stringcol* names, const char* path, bool namesOnly) {
    if (!names || !path) return false;
    // Both sides are reduced alike, so that a name with its extension still matches.
    const auto reduce = [namesOnly](const char* text) {
        return namesOnly ? Str(text).fileName() : Str(text).withoutExtension();
    };
    const Str wanted = reduce(path);
    for (int i = 0; i < names->count(); ++i) {
        const char* text = names->textAt(i);
        if (!text) continue;
        const Str candidate = reduce(text);
        if (strcasecmp(candidate.text(), wanted.text()) == 0) return true;
    }
    return false;
}
