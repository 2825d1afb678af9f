/*
 * Builds the experiment that a merge into a copy writes to, and fills a target with datasets from
 * other experiments. mergeCopyPath names the copy from the experiment's directory and the typed
 * base name. mergeCopy then makes an unsaved copy with no window. mergeDatasets copies or moves
 * datasets into that copy or into any other target.
 */
#include "experiment/ops/mergeops.h"

#include "core/experiment.h"
#include "experiment/ops/pathparts.h"

std::string mergeCopyPath(const std::string& experimentName, const std::string& typedName) {
    // Example: experiment "/x/a.expm" and typed "b.txt" give "/x/b.expm".
    return directoryPart(experimentName) + baseNamePart(typedName) + ".expm";
}

std::unique_ptr<Experiment> mergeCopy(const Experiment& experiment, const std::string& path) {
    auto copy = std::make_unique<Experiment>(experiment);
    copy->name.assign(path.c_str());
    // Cleared so that the copy does not refer to the original experiment's window.
    copy->window = nullptr;
    copy->readOnly = 0;
    copy->modified = 1;
    return copy;
}

int mergeDatasets(Experiment& target, const std::vector<Experiment*>& sources, bool move) {
    int added = 0;
    for (Experiment* source : sources) {
        // The target as its own source is skipped; in move mode it would take out and put back its
        // own datasets.
        if (!source || source == &target) continue;
        if (move) {
            while (source->count() > 0) {
                BaseObj* dataset = source->at(0);
                // Index 0 is read each time because removing shifts the rest down. Taking the
                // dataset out before inserting it leaves the source empty, with nothing deleted.
                source->atRemove(0);
                target.insert(dataset);
                ++added;
            }
        } else {
            for (int i = 0; i < source->count(); ++i) {
                target.insert(source->at(i)->clone());
                ++added;
            }
        }
    }
    return added;
}
