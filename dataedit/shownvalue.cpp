#include "dataedit/shownvalue.h"

#include "pmframe/charsetinputline.h"

namespace {

std::string textOf(FloatInputline& field) {
    Str text;
    field.getText(text);
    return text.text();
}

} // namespace

void ShownValue::show(FloatInputline& field, double value) {
    field.setValue(static_cast<float>(value));
    shown_ = textOf(field);
    exact_ = value;
    set_ = true;
}

bool ShownValue::read(FloatInputline& field, double& out) const {
    if (set_ && textOf(field) == shown_) {
        out = exact_;
        return true;
    }
    double value = 0;
    if (!field.getDouble(value)) return false;
    out = value;
    return true;
}
