#pragma once

#include <cstdint>

#include "foundation/baseobj.h"
#include "foundation/str.h"

// One named parameter of a model: its current value, the rule that estimates a starting value,
// the standard deviation and confidence limit of the last fit, whether a fit holds it fixed, an
// optional constraint on its value and the settings of a grid search over it. Persistent with
// class id 2350.
//
// Stored record, in this order: name, estimation rule (Str records), value, standard deviation
// (double), confidence limit (double; only in streams of format version 10 and later), fixed,
// constraint type (bytes), limit 1, limit 2, grid from, grid to (float), grid divisions (int32),
// grid logarithmic (byte).
class EqnParam : public BaseObj {
public:
    static constexpr int32_t ClassId = 2350;

    // Constraint types.
    enum Constraint : uint8_t {
        NoConstraint = 0,
        Greater = 1, // value > limit 1; limit 2 is the step past it
        Less = 2,    // value < limit 1; limit 2 is the step below it
        AtLeast = 3, // value >= limit 1
        AtMost = 4,  // value <= limit 1
        Between = 5, // limit 1 <= value <= limit 2
        Outside = 6, // value not strictly between limit 1 and limit 2
    };

    Str name;
    double value = 0.0; // the start value before a fit, the fitted value after it
    Str rule;           // estimation rule over the dataset statistics; empty for none
    double sd = 0.0;    // standard deviation of the last fit
    double cl = 0.0;    // confidence limit of the last fit
    uint8_t fixed = 0;  // non-zero: a fit keeps the value
    uint8_t constraintType = NoConstraint;
    float limit1 = 0.0f;
    float limit2 = 0.0f;
    float gridFrom = 0.0f;
    float gridTo = 0.0f;
    int32_t gridDivisions = 0;
    uint8_t gridLogarithmic = 0;
    // Set by the model's parse when its text no longer names the parameter, which a fit then
    // leaves alone; not stored.
    bool notInEquation = false;

    // Empty name, value 0, everything else empty or 0.
    EqnParam();
    // The name and value; everything else empty or 0.
    EqnParam(const char* name, double value);
    EqnParam(const EqnParam& other) = default;
    EqnParam& operator=(const EqnParam& other) = default;
    ~EqnParam() override = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new EqnParam(*this); }
    // Reads the record; the confidence limit only when the stream's version is above 9 (older
    // records lack it and the field keeps its value).
    ObjStream& read(ObjStream& s) override;
    // Writes the record, the confidence limit always.
    ObjStream& write(ObjStream& s) const override;
    // The stream factory of class id 2350.
    static BaseObj* newFromStream(ObjStream& s);

    // Reads the old binary record (tag 1021 or 1030; another tag sets status -2). The old record
    // has no rule, standard deviation or confidence limit. True when the status is 0 afterwards.
    bool readOld(ObjStream& s);

    // Value, standard deviation and confidence limit 0.
    void reset();
    // Adds the other's value, standard deviation and confidence limit to this one's.
    void accumulate(const EqnParam& other);
    // Stores the type and both limits (narrowed to float) without checking the type.
    void setConstraint(int type, double limit1, double limit2);
    bool hasConstraint() const { return constraintType != NoConstraint; }
    bool isFixed() const { return fixed != 0; }

    // Empty without a constraint; otherwise name, blank, operator text, blank and limit 1 with
    // three decimals, and for between and outside a blank and limit 2 ("k between  1.000 5.000":
    // the operator text of between ends in a blank). The model library reads this form back.
    Str constraintText() const;
    // Moves the value into the range the constraint allows.
    void applyConstraint();
};

// The operator text of a constraint type: "", ">", "<", ">=", "<=", "between ", "outside"; ""
// for any other type.
const char* constraintOperator(int type);
