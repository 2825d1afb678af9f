#pragma once

#include <string>
#include <vector>

#include "experiment/paramslistbox.h" // paramLine
#include "foundation/str.h"

class Equation;
class EqnParam;

// The window-free work of the model parameter dialogs: reading the numbers typed into their
// fields, storing a parameter's and a model's edits, copying parameter settings between models,
// and the checks of the constraint and grid settings.

// The refusals the dialogs show.
inline constexpr const char* NoRectangleText = "No rectangle has been selected.";
inline constexpr const char* ZeroDeltaText = "Delta cannot be zero for constraints '>' and '<'.";
inline constexpr const char* EmptyGridText = "Error:  A non-zero grid range must be entered.";

// The whole text (blanks around it aside) read as one finite number; false for an empty text,
// a text with anything after the number, and a number outside the range of doubles (overflow or
// underflow).
bool parseWholeNumber(const std::string& text, double& out);

// A number a dialog put into an entry field. Fields show numbers rounded to a few digits; while
// the user leaves the text as it was shown, reading gives back the exact number, so merely
// showing a value never changes it.
class ShownNumber {
public:
    // Remembers the number and the text the field shows for it.
    void shown(double exact, const std::string& text);
    // Forgets what was shown: every text then counts as typed.
    void forget() { set_ = false; }
    // The exact number when text is the text shown; otherwise the typed number
    // (parseWholeNumber). False when a typed text is no number.
    bool read(const std::string& text, double& out) const;

private:
    std::string text_;
    double exact_ = 0;
    bool set_ = false;
};

// Stores a parameter's shown value and fixed flag; true when either differed.
bool storeParamEdits(EqnParam& p, double value, bool fixed);
// Forgets the figures of the model's last fit: chi-square and iterations 0, every parameter's
// standard deviation and confidence limit 0, the values kept. A model whose parameters or window
// were edited shows no figures of a fit made at other values.
void forgetFitFigures(Equation& m);
// Stores a model's x window (narrowed to float as the model keeps it); true when it changed.
// The ends shown for it (Equation::shownWindow) change nothing, so that a window nobody narrowed
// stays so; 0 to 0 is the window not set, which holds every read.
bool storeWindowEdits(Equation& m, double xFrom, double xTo);

// Whether some parameter of the model has an estimation rule.
bool hasEstimationRule(const Equation& m);

// What copyParams copies, as check-box bits.
enum CopyField : int {
    CopyValues = 1,
    CopyFixes = 2,
    CopyConstraints = 4,
    CopyGrids = 8,
};

// For every selected parameter index that the target also has (by position, not by name), the
// fields of the mask from the source's parameter: values; fixed flags; constraint type and both
// limits; grid from, to, divisions and logarithmic flag. False, nothing copied, when the mask is
// 0 or nothing is selected.
bool copyParams(const Equation& source, const std::vector<int>& selected, int mask,
                Equation& target);

// The label of a constraint's second field: "Delta:" for > and < (1, 2), "Limit 2:" for between
// and outside (5, 6); null for the types that do not use the field.
const char* secondLimitLabel(int type);

// Stores the constraint: between and outside with their limits in increasing order; > and <
// refuse a zero delta (limit 2) with ZeroDeltaText in refusal, the parameter unchanged. The limits
// are kept in single precision.
bool storeConstraint(EqnParam& p, int type, double limit1, double limit2, std::string& refusal);

// Stores the grid range (in increasing order), divisions and logarithmic flag; an empty range
// (from equal to to in single precision) is refused with EmptyGridText, the parameter unchanged.
bool storeGrid(EqnParam& p, double from, double to, int divisions, bool logarithmic,
               std::string& refusal);
