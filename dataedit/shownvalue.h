#pragma once

#include <string>

class FloatInputline;
class PmDialog;

// A number a dialog put into a field from the data. The field shows it in single precision; while
// the user leaves the text as shown, reading gives back the exact value, so an untouched field
// never moves the data by the rounding of its text.
class ShownValue {
public:
    // Shows value in the field and remembers it with the text shown.
    void show(FloatInputline& field, double value);
    // The exact value when the field's text is as shown; otherwise the typed number. False, out
    // untouched, when the field holds no number (fieldNumber: empty, no number, out of range).
    bool read(FloatInputline& field, double& out) const;
    // read; when it fails, the dialog's refusal of the field (refuseField).
    bool readOrRefuse(PmDialog& dialog, FloatInputline& field, double& out) const;

private:
    std::string shown_;
    double exact_ = 0;
    bool set_ = false;
};
