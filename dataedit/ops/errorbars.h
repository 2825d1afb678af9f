#pragma once

#include <string>

#include "core/expressiontree.h"
#include "foundation/str.h"

class UndoSession;
class XYBas;

// An error expression on one dataset: x, y and i read the dataset at pointIndex.
class ErrorTree : public ExpressionTree {
public:
    explicit ErrorTree(XYBas* dataset) : dataset_(dataset) {}
    int pointIndex = 0;

protected:
    // Parses with the dataset's symbols, the trace going to the tree's trace stream.
    void parse() override;

private:
    XYBas* dataset_;
};

// Display-flag bits of the error bars of one kind.
constexpr unsigned XERROR_BARS = 0x600;
constexpr unsigned YERROR_BARS = 0x180;

// "<name>: " + "x errors assigned;  " or "no x errors;  " + "y errors assigned." or
// "no y errors; ".
Str errorStatusText(const XYBas& target);

// The name of the dataset errorsToDataset makes: "XErrors_" or "YErrors_" + the target's
// display name.
Str errorDatasetName(const XYBas& target, bool isX);
// Whether no dataset of the experiment has that name yet (case-sensitive).
bool canExportErrors(const UndoSession& session, const XYBas& target, bool isX);

// A new dataset of the target's kind with the target's x and its errors of the kind as y, named
// by errorDatasetName, appended to the experiment; with move the target loses those errors.
// False (nothing done) when the target has no such errors or the name is taken.
bool errorsToDataset(UndoSession& session, XYBas& target, bool isX, bool move);

// The target's x or y errors become a copy of source's y values; with move source is removed.
// Different point counts: false with error = "Target and source datasets are not the same size.".
bool errorsFromDataset(UndoSession& session, XYBas& target, XYBas* source, bool isX, bool move,
                       Str& error);

// What a failed error expression shows: "Error:  " + the tree's message, and the parser's output.
struct ExpressionFailure {
    Str message;
    std::string parserOutput;
};

// The expression (the part after a "=") evaluated at every point becomes the target's x or y
// errors. An empty text: false with message "Please enter an expression." and no parser output.
// A parse failure, an invalid tree or an evaluation error: false with the failure; nothing is
// changed.
bool errorsFromExpression(UndoSession& session, XYBas& target, const char* text, bool isX,
                          ExpressionFailure& failure);

// Sets or clears the error-bar bits of the kind in the target's display flags.
void showErrorBars(UndoSession& session, XYBas& target, bool isX, bool on);
