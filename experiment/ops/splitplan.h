#pragma once

#include <memory>
#include <string>
#include <vector>

class Experiment;

// The destinations of a split: each dataset's destination number (0 stays, 1, 2, ... go to new
// experiments) and one name per destination in use, the name at position g - 1 belonging to
// destination g. Destinations in use always run from 0 without a gap: a dataset steps up from d
// to d + 1 only while another dataset stays in d, and when a step down empties a destination the
// higher ones move down one number with their names, so names and numbers stay in step.
class SplitPlan {
public:
    // All datasets in destination 0; new destinations are named baseName followed by their number.
    SplitPlan(int datasetCount, std::string baseName);

    int datasetCount() const { return static_cast<int>(targets_.size()); }
    // Destination of dataset i; 0 outside the datasets.
    int target(int i) const;
    const std::vector<std::string>& names() const { return names_; }
    // The highest destination in use.
    int highest() const;
    // True when some dataset leaves the experiment.
    bool anyMoved() const { return highest() > 0; }

    // Steps dataset i up or down; false when nothing changed (an only dataset of its destination
    // stepped up, a dataset of destination 0 stepped down, an index outside the datasets).
    bool stepUp(int i);
    bool stepDown(int i);
    // Renames destination g (1-based); nothing outside the destinations.
    void rename(int destination, std::string name);
    // The position of the later name of the first equal pair found scanning from the end; -1 when
    // every name is unique (exact comparison).
    int duplicateName() const;

private:
    int countIn(int destination) const;

    std::string baseName_;
    std::vector<int> targets_;
    std::vector<std::string> names_;
};

// What a destination name must be: a plain file name, not empty and without directory. Empty
// when it is one; otherwise the message to show.
std::string checkNewExperimentName(const std::string& name);

// The experiment file of a destination: the source's directory, the name and the source's
// extension (".expm" when it has none).
std::string splitTargetPath(const std::string& sourceName, const std::string& destinationName);

// Builds the new experiments of the plan (one per destination in use, in destination order, each
// named from splitTargetPath, modified, with the source's variable name); with copy the datasets
// are copies and the source is unchanged, else they are moved out of the source, whose datasets
// removed counts. A destination that received no dataset gives no experiment.
std::vector<std::unique_ptr<Experiment>> performSplit(Experiment& source, const SplitPlan& plan,
                                                      bool copy, int& removed);
