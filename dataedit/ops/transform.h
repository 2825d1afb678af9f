#pragma once

#include <string>
#include <vector>

#include "foundation/str.h"

class UndoSession;
class XYBas;

// Splits "target = expression": isX when an x (either case) stands before the first "=", so that
// "x = ..." and "X = ..." replace x and everything else replaces y. With a "=" text becomes the
// part after it.
void splitTarget(Str& text, bool& isX);

// The auxiliary list of a transform: the experiment's datasets in order, then (when given) the
// datasets of the other open experiments, numbered on; position n is what x(n) and y(n) read.
std::vector<XYBas*> auxiliaryList(const UndoSession& session, const std::vector<XYBas*>& others);

// The name of a new dataset made from one named name: the suffix goes after the file name, before
// its extension ("dir/a.dat" with "_t" gives "dir/a_t.dat"), so that the lists, which show names
// without extension, tell the new dataset from its source.
Str transformedName(const char* name, const char* suffix);

// Parses the text (after splitTarget) against the list as the transform will. The parser's
// trace, then "Parsing successful." or "Parsing failed." and "Error: " + the error text, go to
// output, one line each. True when it parsed.
bool parseTransform(const char* text, const std::vector<XYBas*>& list, std::string& output);

// Replaces x or y (by splitTarget) of the datasets at the given experiment positions by the
// expression's value at each point, reading x, y of that dataset and x(n), y(n) of the list.
// With toNew the result goes instead into a new dataset appended to the experiment: a copy of the
// source as the in-place transform would leave it, named the source's name + suffix (before the
// name's extension, as transformedName does). A dataset
// whose evaluation fails at some point is left as it was; "\nError:  " + the error text is
// appended to output and errors counts it (the caller beeps). Returns the number transformed.
int transformDatasets(UndoSession& session, const std::vector<int>& positions, const char* text,
                      const std::vector<XYBas*>& list, bool toNew, const char* suffix,
                      std::string& output, int& errors);
