#pragma once

#include "experiment/params/paramedits.h"
#include "pmframe/charsetinputline.h"

class PmDialog;

// A number field of the parameter dialogs. A number shown from a model reads back exactly while
// the user leaves its text alone (the field rounds what it shows); a typed text must be one whole
// number, which is read in double precision.
class NumberField : public FloatInputline {
public:
    explicit NumberField(int itemId) : FloatInputline(itemId) {}

    // Shows the value and remembers it with its text; a value that is not a number shows as
    // "---" (not determined).
    void showNumber(double value);
    // The shown number, or the typed one; false when the typed text is no number.
    bool readNumber(double& out);
    // readNumber; when it fails, the dialog's "Validation Error" box with the field's complaint
    // ("Invalid value: " and the text) and the focus to the field.
    bool readOrRefuse(PmDialog& dialog, double& out);

private:
    ShownNumber shown_;
};
