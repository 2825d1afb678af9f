/*
 * Reads numbers from a dialog's entry fields, refusing a field that holds none instead of taking
 * its getter's 0. fieldNumber only reads, and readFieldNumber adds refuseField's message and
 * refocus on failure.
 */
#include "pmframe/fieldnumber.h"

#include "pmframe/charsetinputline.h"
#include "pmframe/pmdialog.h"

bool fieldNumber(FloatInputline& field, double& out) {
    double value = 0;
    // holdsNumber is checked first, because the getters alone would report success with 0 for an
    // empty field.
    if (!field.holdsNumber() || !field.getDouble(value)) return false;
    out = value;
    return true;
}

bool fieldNumber(LongInputline& field, long& out) {
    long value = 0;
    if (!field.holdsNumber() || !field.getLong(value)) return false;
    out = value;
    return true;
}

void refuseField(PmDialog& dialog, CharsetInputline& field) {
    dialog.showValidationError(field.invalidValueMessage());
    // The focus moves after the message, so it lands on the field the user must correct.
    field.setFocus();
}

bool readFieldNumber(PmDialog& dialog, FloatInputline& field, double& out) {
    if (fieldNumber(field, out)) return true;
    refuseField(dialog, field);
    return false;
}

bool readFieldNumber(PmDialog& dialog, LongInputline& field, long& out) {
    if (fieldNumber(field, out)) return true;
    refuseField(dialog, field);
    return false;
}
