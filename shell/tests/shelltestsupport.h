#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "foundation/classregistry.h"
#include "shell/shellclasses.h"

// The class registrations the application makes at start-up.
inline void ensureShellStartup() {
    ensureCoreStartup();
    if (!findClass(2121) || !findClass(2122) || !findClass(3101)) registerShellClasses();
}

// A small experiment named after the path, with one dataset; saved when save is true.
inline std::unique_ptr<Experiment> makeExperiment(const std::string& path, bool save) {
    ensureShellStartup();
    auto e = std::make_unique<Experiment>();
    e->name = path.c_str();
    e->insert(makeDataset("run1", {0, 1, 2}, {1, 2, 4}));
    e->windowRect = {1, 2, 301, 202};
    if (save && !e->save()) return nullptr;
    return e;
}

inline std::vector<const Experiment*> pointers(const std::vector<std::unique_ptr<Experiment>>& v) {
    std::vector<const Experiment*> out;
    for (const auto& e : v) out.push_back(e.get());
    return out;
}
