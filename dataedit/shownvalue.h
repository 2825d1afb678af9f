#pragma once

#include <string>

class FloatInputline;

// A number a dialog put into a field from the data. The field shows it in single precision; while
// the user leaves the text as shown, reading gives back the exact value, so an untouched field
// never moves the data by the rounding of its text.
class ShownValue {
public:
    // Shows value in the field and remembers it with the text shown.
    void show(FloatInputline& field, double value);
    // The exact value when the field's text is as shown; otherwise the typed number (a text that
    // is no number reads as 0). False when the typed number lies outside the range of numbers.
    bool read(FloatInputline& field, double& out) const;

private:
    std::string shown_;
    double exact_ = 0;
    bool set_ = false;
};
