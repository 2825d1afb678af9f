#include "experiment/params/numberfield.h"

#include "pmframe/fieldnumber.h"

void NumberField::showNumber(double value) {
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
