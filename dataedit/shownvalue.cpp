#include "dataedit/shownvalue.h"

#include "pmframe/charsetinputline.h"
#include "pmframe/fieldnumber.h"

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
    return fieldNumber(field, out);
}

bool ShownValue::readOrRefuse(PmDialog& dialog, FloatInputline& field, double& out) const {
    if (read(field, out)) return true;
    refuseField(dialog, field);
    return false;
}
