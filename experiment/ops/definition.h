#pragma once

#include <string>

class Collection;
class EqnCollection;
class Equation;
class Experiment;

// The file an "Experiment Definition" names: the file-name part of the name field (directory and
// extension dropped) in the directory part of the path field (a path without a final "/" loses
// its last component), or in the starting name's directory when the path field is empty, with
// ".expm", taken from the current directory when that is relative. Empty when the name is empty.
std::string definedExperimentPath(const std::string& nameField, const std::string& pathField,
                                  const std::string& startName);

// The message when a name is in use by another open experiment.
std::string nameInUseText(const std::string& fullName);

// The notes as stored: every line feed becomes a blank, carriage returns go.
std::string notesForStorage(const std::string& notes);

// Takes the model at index out of the working list into deleted; false with one model left or an
// index outside the list. The current index then stands at the same position, or one up when the
// last was taken.
bool deleteWorkingModel(EqnCollection& models, Collection& deleted, int index);

// True when the model has not been fitted (no iterations, or a relative change of 1.0 or more):
// "~Overwrite model" is then on.
bool modelUnfitted(const Equation& model);

// The library model into the working list: a model of the same name and text takes over its
// content when overwriteExisting says so and becomes current; otherwise with overwriteCurrent the
// current model takes it over, else a copy is inserted and becomes current. exists receives
// whether a model of that name and text was already listed.
void takeLibraryModel(EqnCollection& models, const Equation& chosen, bool overwriteCurrent,
                      bool overwriteExisting, bool& exists);

// OK of the definition, after the name was accepted: name, notes and variable into the
// experiment; the deleted models dropped from every dataset; the working list merged into every
// dataset and its current model made every dataset's current model.
void applyDefinition(Experiment& experiment, const std::string& fullName, const std::string& notes,
                     const std::string& variable, const EqnCollection& models,
                     const Collection& deleted);
