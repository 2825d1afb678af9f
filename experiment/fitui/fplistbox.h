#pragma once

#include <string>
#include <vector>

#include "foundation/typedarrays.h"
#include "pmframe/pmlistbox.h"

class Equation;

// The fit dialog's list of the current model's parameters, owner drawn on dark blue: the name in
// white, the current value in white and, beside it, the value the parameter had when the model
// was set (its start value) in red. The model is never owned: setting another one leaves the
// previous one alone. The dialog shows the fit's values after each cycle (showValues).
class FPListBox : public PmListBox {
public:
    // The list of the dialog's item itemId; with a model, its values as start and current values.
    FPListBox(int itemId, Equation* model);

    // The model shown (null: an empty list); its values become the start and current values.
    void setEquation(Equation* model);
    // Names and column widths from the model (none without one), start and current values anew.
    void measureColumns();
    // Owner drawing on a dark blue background, then the list box's attach.
    void attach() override;
    MRESULT measureItem(int index, int itemId) override;
    bool drawItem(OWNERITEM* item) override;
    // The row's name text: the parameter's name and ":  ".
    bool itemText(int index, Str& text) override;
    int itemCount() const override { return count_; }

    // values (one per parameter of the model) become the current values; the list is redrawn.
    void showValues(const DoubleArray& values);
    // The start or current value of parameter index with 3 digits: scientific when |x| > 10000 or
    // |x| < 0.01 (0 too), fixed otherwise.
    std::string valueText(int index, bool start) const;
    static std::string valueText(double x);

    Equation* model() const { return model_; }
    const DoubleArray& startValues() const { return start_; }
    const DoubleArray& currentValues() const { return current_; }
    int nameWidth() const { return nameWidth_; }

    static constexpr int ValueWidth = 60;
    static constexpr int Gap = 30;

private:
    void loadValues();

    Equation* model_;
    int rowHeight_;
    int count_ = 0;
    int nameWidth_ = 0;
    int valueWidth_ = ValueWidth;
    DoubleArray start_, current_;
    std::vector<std::string> names_;
};
