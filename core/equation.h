#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "core/pointrange.h"
#include "foundation/collection.h"
#include "foundation/str.h"

class DoubleArray;
class EqnParam;
class EqnTree;
class Stringcol;
class XYBas;
struct EqnStats;

// A model: a named formula in x with named parameters ("Linear Regression", "m*x + b"), the x
// window it applies to, the results of its last fit, the dataset it is bound to and, on demand,
// the parsed form of its text. The collection part holds the parameters (EqnParam, owned) in the
// order in which the text first names them. Persistent with class id 2351.
//
// Parsing checks the text and creates its parameters: every name that is not x, y, i, a built-in
// constant or a function becomes a parameter (names matched without regard to letter case).
// Parsing never removes a parameter: one that the text no longer names stays in the model (its
// settings are the user's), but is marked and left out of every fit until the text names it again.
//
// Stored record, in this order: name, text (Str records), x from, x to (float), iterations
// (int32), chi-square, relative change (double), flags (uint32), then the Collection record of
// the parameters as tagged EqnParam objects. The dataset, point index, error and tree are not
// stored.
class Equation : public Collection {
public:
    static constexpr int32_t ClassId = 2351;

    // Flag bits.
    static constexpr uint32_t Fitted = 0x1;
    static constexpr uint32_t Validated = 0x2; // the text parsed against the bound dataset
    static constexpr uint32_t Weighted = 0x4;  // fit weighted by the y errors
    static constexpr uint32_t ParseWithoutDataset = 0x1000; // set while the library validates

    Str name;
    Str text;
    float xFrom = 0.0f; // the x window; 0 and 0 mean "not set" (isWindowUnset)
    float xTo = 0.0f;
    int32_t iterations = 0;      // fit cycles done by the last fit
    double chiSquare = 0.0;      // of the last fit
    double relativeChange = 1.0; // of chi-square in the last fit cycle; 1.0: not fitted
    XYBas* dataset = nullptr;    // the dataset the model belongs to; not owned
    int32_t pointIndex = 0;      // the point at which the tree is evaluated
    uint32_t modelFlags = 0;
    int32_t errorCode = 0; // of the last parse: an expression error code, or 20
    Str errorText;

    // Empty name and text, no parameters, not fitted.
    Equation();
    Equation(const char* name, const char* text);
    // Every field, the dataset and point index included; the parameters cloned; no tree.
    Equation(const Equation& other);
    ~Equation() override;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Equation(*this); }
    // Reads the record onto a model without parameters. Items other than parameters are refused
    // (status -2).
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    bool acceptsItem(const BaseObj& item) const override;
    // The stream factory of class id 2351.
    static BaseObj* newFromStream(ObjStream& s);
    // Reads the old binary record (tag 1022 or 1040 to 1046; another tag sets status -2). A
    // parameter record that fails is dropped and the status set to -2. True when the status is 0.
    bool readOld(ObjStream& s);

    // Sets the parameters that have an estimation rule to the rule's value over the bound
    // dataset's statistics, then marks the model not fitted.
    virtual void estimate();
    // Evaluates the model at every point of its x window into values (sized to the window);
    // first and last receive the window. False when the model is not validated, the window is
    // not valid, or an evaluation fails (values then end at the failing point, which is 0.0).
    virtual bool evaluateWindow(DoubleArray& values, int& first, int& last);

    // This model becomes a copy of other: name, x window, fit results, flags, error and cloned
    // parameters; other's text is then parsed against this model's own dataset.
    void assign(const Equation& other);

    // --- validation

    // Stores text as the model's text and parses it, which validates the model when it parses
    // and names x. Without a bound dataset (and without ParseWithoutDataset) the text is only
    // stored. Trace lines go to trace when given. False for a null or empty text.
    bool parse(const char* newText, std::ostream* trace);
    // With reparse, parse of the model's own text first; answers the Validated flag.
    bool isValid(bool reparse, std::ostream* trace);
    // The tree, created when there is none; with reparse its text is set from the model's.
    EqnTree* tree(bool reparse);
    void deleteTree();

    // --- parameters

    int paramCount() const { return count(); }
    EqnParam* param(int i) const;
    // The first parameter of exactly that name; null when none.
    EqnParam* findParam(const char* paramName) const;
    // The first parameter whose name equals paramName without regard to ASCII letter case; a
    // new parameter (value 0) appended when none.
    EqnParam* findOrAddParam(const char* paramName);
    // A new list of the parameter names in order; the caller owns it.
    Stringcol* paramNames() const;
    // A new list of the names of the parameters the text no longer names (left out of fits);
    // the caller owns it. Known after a successful parse; empty before one.
    Stringcol* unnamedParams() const;
    int fixedCount() const;
    // Clears every fixed flag; answers how many were set.
    int unfixAll();
    int longestParamName() const;
    // Whether a fit varies the parameter: not fixed, and named by the text.
    static bool isFree(const EqnParam& p);
    int freeCount() const;
    // out becomes a non-owning list (count 0, flags NotOwner) of the free parameters.
    void freeParams(Collection& out) const;
    // out sized to all (or the free) parameters and filled with their values in order.
    void paramValues(DoubleArray& out, bool freeOnly) const;
    void paramValuesAndCL(DoubleArray& values, DoubleArray& limits, bool freeOnly) const;
    // Sets the values in order when the count matches; otherwise nothing.
    void setParamValues(const DoubleArray& values, bool freeOnly);
    // Sets value, standard deviation and confidence limit in order when the count of values
    // matches; with freeOnly the parameters a fit does not vary get 0 for both errors.
    void setParamResults(const DoubleArray& values, const DoubleArray& sds,
                         const DoubleArray& limits, bool freeOnly);
    // Iterations 0; every parameter's value, standard deviation and confidence limit 0.
    void resetFit();
    // Moves the value of every parameter that is not fixed into its constraint's range.
    void applyConstraints();

    // --- fit state

    // true sets Fitted; false clears it and sets the relative change to 1.0.
    void setFitted(bool fitted);
    bool isFitted() const { return (modelFlags & Fitted) != 0; }
    // "Fitted", "Partially fitted" or "Not fitted".
    Str fitStatus() const;

    // --- x window and evaluation

    // Whether the window is 0 and 0, "not set": the window nobody narrowed, which holds every read
    // of the dataset whose x is a number, whatever the x are now. It stays so whatever changes the
    // x (no ends are found for it until they are shown), and is stored so.
    bool isWindowUnset() const { return XWindow::unset(xFrom, xTo); }
    // The ends that hold every read of the bound dataset whose x is a number: its smallest and
    // largest x, given from the end its points start at (for x in order its first and last x).
    // False, from and to untouched, without a dataset or without such a read.
    bool wholeWindow(float& from, float& to) const;
    // The ends shown for the window: its own, or for a window not set those of wholeWindow (0 and
    // 0 when there are none).
    void shownWindow(float& from, float& to) const;
    // True when the window is not set, or has the ends wholeWindow gives: a window that holds
    // every read, as a file of earlier versions stored the window nobody narrowed.
    bool hasWholeWindow() const;
    // Binds the model to another dataset (null unbinds). A window that held every read of the
    // dataset it was bound to becomes the window not set, so that a model handed from one dataset
    // to the next covers each one's own points; a narrowed window is kept as it is.
    void bindTo(XYBas* target);
    // After the bound dataset's x moved by one offset (each x' = x - offset), given which reads
    // the window held before (held[i] for read i): a narrowed window's ends move with the x, and
    // where their single precision would take another set of reads, they become the smallest
    // and largest x of the reads held. A window not set stays so.
    void followShift(double offset, const std::vector<char>& held);
    // The points of the window in the dataset: exactly those whose x lies between its ends
    // (XYBas::pointsWithin), whatever the ends equal; for a window not set every point whose x is
    // a number. Empty without a dataset.
    PointRange windowPoints() const;
    // The same over a given dataset (the one the model belongs to, bound or not).
    PointRange windowPointsIn(const XYBas& d) const;
    // The x values the window takes (XWindow::between its two ends; every number for a window not
    // set): what a walk over a windowPoints range that is not whole asks of each point.
    XWindow windowEnds() const;
    // windowPoints as the indexes of its first and last; false without a dataset or with fewer
    // than two points, which no fit can take.
    bool windowIndices(int& first, int& last) const;
    int windowCount() const;
    // The square root of the sum of squared differences between the dataset's y and the model
    // over the window; 0.0 without a dataset.
    double residualNorm();
    // Straight lines through the first eleven points of the window (with outlier rejection) and
    // the last eleven up to the window's end. False without a dataset or an x window, or over x
    // out of order.
    bool endRates(double& slope1, double& intercept1, double& slope2, double& intercept2) const;

    // --- estimation statistics (see eqnestimator.h)

    // Fills out (a new record when null, owned by the caller) for the bound dataset; null
    // without a dataset.
    EqnStats* computeStats(EqnStats* out) const;

    // --- texts

    // A new list of four lines describing parameters, fit, constraints, rules and parse state.
    Stringcol* description() const;
    // The header and dash lines of a tab-separated parameter table.
    void parameterHeader(Str& names, Str& dashes, bool withFit, bool withErrors) const;
    // This model's row of that table; empty without a dataset. A deviation or limit that is not
    // a number (the fit did not determine it) reads "---".
    void parameterRow(Str& out, bool withFit, bool withErrors) const;
    // Same name, same text and the same parameter names in the same order.
    bool sameAs(const Equation& other) const;

private:
    // Called by the tree's parser for every name the text binds to a parameter.
    friend class EqnEvaluator;
    friend class EqnTree;
    void startNaming();
    void noteNamed(EqnParam& p);
    void finishNaming(bool parsed, std::ostream* trace);

    std::unique_ptr<EqnTree> tree_;
    XYBas* treeDataset_ = nullptr; // the dataset the tree reads
};

// The built-in default model: "Linear Regression", "m*x + b", with m = 1 (rule "slope0") and
// b = 0 (rule "intercept0"); not parsed. The caller owns it.
Equation* builtinLinearModel();

// Appends a tab and x with 3 digits: the mantissa-exponent form when |x| > 10000 or |x| < 0.01,
// otherwise the fixed form.
void appendNumberCell(Str& line, double x);
