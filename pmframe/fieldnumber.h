#pragma once

class CharsetInputline;
class FloatInputline;
class LongInputline;
class PmDialog;

// The numbers a dialog reads from its entry fields. A field holds a number when its text begins
// with one (blanks before it aside) that lies within the field's range. An empty text, or one
// that begins with no number ("-", "e"), holds none, though the fields' own getters read it as 0:
// a dialog that took a cleared field for 0 would act on a value the user never gave. Such a field
// is refused as a bad number is: the dialog's validation box ("Invalid value: " and the first 9
// characters of the text) and the focus back to the field.

// The field's number; false, out untouched and nothing shown, when it holds none.
bool fieldNumber(FloatInputline& field, double& out);
bool fieldNumber(LongInputline& field, long& out);

// The refusal of a field: the dialog's validation box with the field's complaint, then the
// focus to the field.
void refuseField(PmDialog& dialog, CharsetInputline& field);

// fieldNumber, and the refusal when the field holds no number.
bool readFieldNumber(PmDialog& dialog, FloatInputline& field, double& out);
bool readFieldNumber(PmDialog& dialog, LongInputline& field, long& out);
