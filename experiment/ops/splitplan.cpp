/*
 * Plans how an experiment's datasets are spread over new experiments, then carries the plan out. A
 * SplitPlan starts with every dataset staying and changes one step at a time through stepUp and
 * stepDown, with the names following the destinations. duplicateName and checkNewExperimentName
 * check the names. performSplit then builds one experiment per destination at a path from
 * splitTargetPath and, when moving, removes the moved datasets from the source.
 */
#include "experiment/ops/splitplan.h"

#include <algorithm>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "experiment/ops/pathparts.h"

SplitPlan::SplitPlan(int datasetCount, std::string baseName)
    : baseName_(std::move(baseName)),
      targets_(static_cast<std::size_t>(std::max(datasetCount, 0)), 0) {}

int SplitPlan::target(int i) const {
    return i >= 0 && i < datasetCount() ? targets_[static_cast<std::size_t>(i)] : 0;
}

int SplitPlan::highest() const {
    return targets_.empty() ? 0 : *std::max_element(targets_.begin(), targets_.end());
}

int SplitPlan::countIn(int destination) const {
    return static_cast<int>(std::count(targets_.begin(), targets_.end(), destination));
}

bool SplitPlan::stepUp(int i) {
    if (i < 0 || i >= datasetCount()) return false;
    int& d = targets_[static_cast<std::size_t>(i)];
    // Example: with targets 0, 0, 1, dataset 0 may go to 1 because another stays in 0, but dataset
    // 2, alone in 1, cannot go to 2.
    if (countIn(d) < 2) return false;
    ++d;
    // Names are added only for destinations that have none yet, numbered after the existing ones;
    // with base "part", the first step up adds "part1".
    while (static_cast<int>(names_.size()) < d)
        names_.push_back(baseName_ + std::to_string(names_.size() + 1));
    return true;
}

bool SplitPlan::stepDown(int i) {
    if (i < 0 || i >= datasetCount()) return false;
    int& d = targets_[static_cast<std::size_t>(i)];
    if (d <= 0) return false;
    const int left = d;
    --d;
    // The destination left behind is empty only when this dataset was its last.
    if (countIn(left) == 0) {
        // Close the gap: the higher destinations move down one, their names with them.
        for (int& t : targets_)
            if (t > left) --t;
        // Example: from targets 0, 0, 1, 2, stepping dataset 2 down empties destination 1. Dataset
        // 3 then moves from 2 to 1, and the second name becomes the first.
        names_.erase(names_.begin() + (left - 1));
    }
    names_.resize(static_cast<std::size_t>(highest()));
    return true;
}

void SplitPlan::rename(int destination, std::string name) {
    if (destination >= 1 && destination <= static_cast<int>(names_.size()))
        names_[static_cast<std::size_t>(destination - 1)] = std::move(name);
}

int SplitPlan::duplicateName() const {
    // Compares each name with every earlier one, starting from the last; for names a, b, a, b it
    // answers 3.
    for (int later = static_cast<int>(names_.size()) - 1; later > 0; --later)
        for (int earlier = later - 1; earlier >= 0; --earlier)
            if (names_[static_cast<std::size_t>(later)] ==
                names_[static_cast<std::size_t>(earlier)])
                return later;
    return -1;
}

std::string checkNewExperimentName(const std::string& name) {
    if (name.empty()) return "A file name is required.";
    // Only a slash is rejected; every other character passes.
    if (name.find('/') != std::string::npos) return "Enter a file name without directory: " + name;
    return {};
}

std::string splitTargetPath(const std::string& sourceName, const std::string& destinationName) {
    const std::string extension = extensionPart(sourceName);
    // Example: source "/x/run.dat" and name "part1" give "/x/part1.dat".
    return directoryPart(sourceName) + destinationName + (extension.empty() ? ".expm" : extension);
}

std::vector<std::unique_ptr<Experiment>> performSplit(Experiment& source, const SplitPlan& plan,
                                                      bool copy, int& removed) {
    removed = 0;
    std::vector<std::unique_ptr<Experiment>> made;
    const std::string sourceName = source.name.text();
    // Only datasets present both in the source and in the plan take part.
    const int datasets = std::min(source.count(), plan.datasetCount());
    for (int g = 1; g <= plan.highest(); ++g) {
        auto target = std::make_unique<Experiment>();
        target->name.assign(
            splitTargetPath(sourceName, plan.names()[static_cast<std::size_t>(g - 1)]).c_str());
        target->variableName.assign(source.variableName.text());
        target->modified = 1;
        for (int i = 0; i < datasets; ++i)
            if (plan.target(i) == g) target->insert(copy ? source.at(i)->clone() : source.at(i));
        // A destination whose datasets all lie beyond the source's count gives no experiment.
        if (target->count() > 0) made.push_back(std::move(target));
    }
    if (!copy)
        for (int i = datasets - 1; i >= 0; --i)
            if (plan.target(i) > 0) {
                source.atRemove(i);
                ++removed;
            }
    return made;
}
