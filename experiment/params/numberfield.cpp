#include "experiment/params/numberfield.h"

#include "pmframe/fieldnumber.h"

#include <cmath>

namespace {

const char* const undeterminedText = "---";

} // namespace

void NumberField::showNumber(double value) {
    if (std::isnan(value)) {
        // Not determined (a deviation the fit could not give): reads back as it was.
        setText(undeterminedText);
        shown_.shown(value, undeterminedText);
        return;
    }
    setValue(static_cast<float>(value));
    Str text;
    getText(text);
    shown_.shown(value, text.text());
}

bool NumberField::readNumber(double& out) {
    Str text;
    getText(text);
    return shown_.read(text.text(), out);
}

bool NumberField::readOrRefuse(PmDialog& dialog, double& out) {
    if (readNumber(out)) return true;
    refuseField(dialog, *this);
    return false;
}
