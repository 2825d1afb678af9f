#include "experiment/ops/definition.h"

#include "core/dataobject.h"
#include "core/eqncollection.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "experiment/ops/pathparts.h"
#include "platform/hostpath.h"

std::string definedExperimentPath(const std::string& nameField, const std::string& pathField,
                                  const std::string& startName) {
    const std::string name = baseNamePart(nameField);
    if (name.empty()) return {};
    const std::string directory =
        pathField.empty() ? directoryPart(startName) : directoryPart(pathField);
    const std::string full = directory + name + ".expm";
    // A name is recorded whole: a path typed relative (or none, under a starting name without
    // one) would name another file once the program runs from another directory.
    return full.starts_with('/') ? full : absoluteHostPath(full);
}

std::string nameInUseText(const std::string& fullName) {
    return "Experiment name " + fullName + " is in use.  Please select another name.";
}

std::string notesForStorage(const std::string& notes) {
    std::string out;
    for (char c : notes) {
        if (c == '\r') continue;
        out += c == '\n' ? ' ' : c;
    }
    return out;
}

bool deleteWorkingModel(EqnCollection& models, Collection& deleted, int index) {
    if (models.count() <= 1 || index < 0 || index >= models.count()) return false;
    BaseObj* model = models.at(index);
    models.atRemove(index);
    deleted.insert(model);
    models.setCurrentIndex(index < models.count() ? index : models.count() - 1);
    return true;
}

bool modelUnfitted(const Equation& model) {
    return model.iterations == 0 || model.relativeChange >= 1.0;
}

void takeLibraryModel(EqnCollection& models, const Equation& chosen, bool overwriteCurrent,
                      bool overwriteExisting, bool& exists) {
    int index = -1;
    Equation* present = models.find(chosen.name.text(), chosen.text.text(), index);
    exists = present != nullptr;
    if (present) {
        if (overwriteExisting) present->assign(chosen);
        models.setCurrentIndex(index);
        return;
    }
    if (overwriteCurrent && models.count() > 0) {
        // The current model takes the library model's content and keeps its place in the order
        // only if its name stays; reinsert it so the list stays sorted by name and text.
        Equation* current = models.current();
        const int at = models.currentIndex();
        models.atRemove(at);
        current->assign(chosen);
        models.insert(current);
        models.find(chosen.name.text(), chosen.text.text(), index);
        if (index < 0) {
            // Refused as a duplicate (cannot happen: no model had that name and text).
            delete current;
            index = 0;
        }
        models.setCurrentIndex(index);
        return;
    }
    models.selectModel(&chosen);
}

void applyDefinition(Experiment& experiment, const std::string& fullName, const std::string& notes,
                     const std::string& variable, const EqnCollection& models,
                     const Collection& deleted) {
    experiment.name.assign(fullName.c_str());
    experiment.description.assign(notesForStorage(notes).c_str());
    experiment.variableName.assign(variable.c_str());
    if (experiment.count() == 0) return;
    if (deleted.count() > 0) experiment.removeModels(deleted);
    experiment.mergeModels(models, true, false);
    if (models.count() > 0) experiment.selectModel(models.current());
}
