/*
 * Reads and writes one model parameter's record, both in the current stream format and in the old
 * binary one, clears and sums its fitted numbers, and keeps its value inside its constraint. read
 * takes the fields in the order write puts them, except for the confidence limit, which streams of
 * version 9 and earlier lack. applyConstraint moves an out-of-range value to the nearest allowed
 * point; for the strict types Greater and Less it moves limit 2 past limit 1.
 */
#include "core/eqnparam.h"

#include <cmath>

#include "foundation/classregistry.h"
#include "foundation/numbertext.h"
#include "foundation/objstream.h"
#include "foundation/oldformat.h"

EqnParam::EqnParam() = default;

EqnParam::EqnParam(const char* name, double value) : name(name), value(value) {}

// Name and rule come first as Str records, as write puts them, so the two functions must change
// together.
ObjStream& EqnParam::read(ObjStream& s) {
    name.read(s);
    rule.read(s);
    // The confidence limit came with format version 10.
    if (s.version > 9)
        s.getFields(value, sd, cl, fixed, constraintType, limit1, limit2, gridFrom, gridTo,
                    gridDivisions, gridLogarithmic);
    else
        s.getFields(value, sd, fixed, constraintType, limit1, limit2, gridFrom, gridTo,
                    gridDivisions, gridLogarithmic);
    return s;
}

ObjStream& EqnParam::write(ObjStream& s) const {
    name.write(s);
    rule.write(s);
    s.put(value);
    s.put(sd);
    s.put(cl);
    s.put(fixed);
    s.put(constraintType);
    s.put(limit1);
    s.put(limit2);
    s.put(gridFrom);
    s.put(gridTo);
    s.put(gridDivisions);
    s.put(gridLogarithmic);
    return s;
}

BaseObj* EqnParam::newFromStream(ObjStream& s) {
    return streamFactory<EqnParam>(s);
}

// A status that is not good before or after the tag word ends the read with nothing stored, and so
// does a wrong tag, which also sets ReadFailed.
bool EqnParam::readOld(ObjStream& s) {
    if (s.status != ObjStream::Good) return false;
    const uint16_t tag = readOldWord(s);
    if (s.status != ObjStream::Good) return false;
    if (tag != OldTag::Parameter && tag != OldTag::ParameterAlt) {
        s.status = ObjStream::ReadFailed;
        return false;
    }
    name.readOld(s);
    value = readOldFloat(s);
    readOldFloat(s); // two values the old format kept and nothing reads
    readOldFloat(s);
    fixed = readOldChar(s);
    constraintType = readOldByte(s);
    // The old record keeps limits and grid ends as floats; they are narrowed to the float fields.
    limit1 = static_cast<float>(readOldFloat(s));
    limit2 = static_cast<float>(readOldFloat(s));
    gridFrom = static_cast<float>(readOldFloat(s));
    gridTo = static_cast<float>(readOldFloat(s));
    gridDivisions = readOldShort(s);
    gridLogarithmic = readOldChar(s);
    return s.status == ObjStream::Good;
}

void EqnParam::reset() {
    value = 0.0;
    sd = 0.0;
    cl = 0.0;
}

// Only the three fitted numbers are summed; the name, rule, fixed flag, constraint and grid
// settings stay this parameter's own.
void EqnParam::accumulate(const EqnParam& other) {
    value += other.value;
    sd += other.sd;
    cl += other.cl;
}

void EqnParam::setConstraint(int type, double newLimit1, double newLimit2) {
    constraintType = static_cast<uint8_t>(type);
    limit1 = static_cast<float>(newLimit1);
    limit2 = static_cast<float>(newLimit2);
}

// Indexed by constraint type; because the between text ends in a blank, constraintText puts two
// blanks before limit 1.
const char* constraintOperator(int type) {
    static const char* const texts[] = {"", ">", "<", ">=", "<=", "between ", "outside"};
    return type >= 0 && type <= 6 ? texts[type] : "";
}

Str EqnParam::constraintText() const {
    if (constraintType == NoConstraint) return Str("");
    std::string text = std::string(name.text()) + " " + constraintOperator(constraintType) + " " +
                       numberString(limit1, 3);
    if (constraintType == Between || constraintType == Outside)
        text += " " + numberString(limit2, 3);
    return Str(text.c_str());
}

// Example: Greater with limit 1 = 2 and limit 2 = 0.0002 moves a value of 2 to 2.0002. Outside
// with limits 1 and 5 moves 3 to 5, because at equal distance the strict comparison picks limit 2.
void EqnParam::applyConstraint() {
    const double l1 = limit1;
    const double l2 = limit2;
    switch (constraintType) {
    case Greater:
        if (value <= l1) value = l1 + l2;
        break;
    case Less:
        if (value >= l1) value = l1 - l2;
        break;
    case AtLeast:
        if (value < l1) value = l1;
        break;
    case AtMost:
        if (value > l1) value = l1;
        break;
    case Between:
        if (value < l1)
            value = l1;
        else if (value > l2)
            value = l2;
        break;
    case Outside:
        if (l1 < value && value < l2)
            value = std::fabs(value - l1) < std::fabs(value - l2) ? l1 : l2;
        break;
    default:
        break;
    }
}
