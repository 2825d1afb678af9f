#pragma once

#include <memory>
#include <string>
#include <vector>

class Experiment;

// The file of the copy that "Me~rge into copy of" makes: this experiment's directory, the file-name
// part of the typed name and ".expm".
std::string mergeCopyPath(const std::string& experimentName, const std::string& typedName);

// A copy of the experiment under the new name, modified, with no window.
std::unique_ptr<Experiment> mergeCopy(const Experiment& experiment, const std::string& path);

// Adds the datasets of each source to the target through its insert rule: copies, or with move
// the datasets themselves, the source being emptied without deleting them. Answers the number of
// datasets added.
int mergeDatasets(Experiment& target, const std::vector<Experiment*>& sources, bool move);
