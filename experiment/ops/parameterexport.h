#pragma once

#include <memory>
#include <string>

class FitCol;
class TableText;

// The parameter table of an experiment's current models with its columns separated by the
// delimiter (tab as built, or converted with changeDelimiter); null when the experiment has no
// datasets. The caller owns it.
std::unique_ptr<TableText> delimitedParameterTable(const FitCol& experiment, bool withDetails,
                                                   bool withErrors, char delimiter);
