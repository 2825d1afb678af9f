#pragma once

// Experiments and fit lists for the fit tests.

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "core/tests/coretestsupport.h"

namespace fittest {

// Adds a dataset of those points holding the model (name and text) as its current one.
inline DataObject* addDataset(Experiment& e, const char* name, std::initializer_list<double> xs,
                              std::initializer_list<double> ys, const char* modelName,
                              const char* text) {
    DataObject* d = makeDataset(name, xs, ys);
    e.insert(d);
    d->models.selectOrAdd(modelName, text);
    return d;
}

// Selects every dataset of the experiment.
inline void selectAll(Experiment& e) {
    e.selection.setSize(e.count());
    for (int i = 0; i < e.count(); ++i) e.selection.set(i);
}

// The lines of a log.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

} // namespace fittest
