#pragma once

#include <cstdint>
#include <functional>

#include "foundation/baseobj.h"
#include "foundation/bitlist.h"
#include "foundation/str.h"

class Collection;
class TemplatePlate;

// One sample group of a microtitre-plate template (class id 3101): the sample number (1 to 99, or
// 100 for the Control), the wells that hold it (a well set of highest index 96: bit i is the well
// of index row * 12 + column), the value the user gave the sample, and two texts built from these.
//
// Stored record: sample number (1 byte), name and well text (Str records), the well set (Bitlist
// record), the value (float32).
class TemplateRec : public BaseObj {
public:
    static constexpr int32_t ClassId = 3101;
    static constexpr uint8_t ControlSample = 100;
    static constexpr int WellCount = 96;
    static constexpr int Columns = 12;

    uint8_t sampleNumber = 0;
    Str name;
    Str wellText;
    Bitlist wells;
    float value = 0.0f;

    // Sample number 0, empty texts, no wells, value 0.
    TemplateRec();
    explicit TemplateRec(uint8_t sample);
    TemplateRec(const TemplateRec&) = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new TemplateRec(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    // The stream factory of class id 3101.
    static BaseObj* newFromStream(ObjStream& s);

    // Whether the plate shows the well of this index (it has a well window and the well is not
    // marked deleted).
    using WellShown = std::function<bool(int index)>;
    // Rebuilds the well text ("No wells.", "Well " or "Wells " and the identifiers of the wells
    // shown, separated by ", "; a well not shown leaves the separator before it) and the name
    // ("Control", or "Sample " and the number).
    void updateTexts(const WellShown& shown);
    // The 1-based bounding rows and columns of the wells; false (outputs 8, 1, 12, 1) when empty.
    bool bounds(uint8_t& rowMin, uint8_t& rowMax, uint8_t& colMin, uint8_t& colMax) const;
    // The identifier of a well: its row letter A to H and its column number 1 to 12 ("B7").
    static Str wellId(int index);

    // updateTexts with the plate's wells: a well is shown when it is not marked deleted.
    void updateTexts(const TemplatePlate& plate);
    // Writes the record into the plate: every member well takes templateNumber, the sample number
    // and the value, and loses its deleted mark; nothing else of the well changes.
    void applyToWells(TemplatePlate& plate, uint8_t templateNumber) const;

    // The quantities of a well that statistic works on.
    static constexpr int MeanY = 4;
    static constexpr int MeanX = 8;
    static constexpr int Slope = 16;
    // The mean and sample standard deviation of one quantity (MeanY, MeanX or Slope) over the
    // member wells that are neither deleted nor empty. False (mean 0, SD 0) without such a well;
    // one well gives its value and SD 0. The SD is taken about the values (SpreadSums): equal
    // values give 0 at any level; an SD that is not a number is 0.
    bool statistic(int kind, const TemplatePlate& plate, double& mean, double& sd) const;
    // A copy of the record moved on the plate: direction 1 moves the wells step columns to the
    // right, direction 2 step rows down. Wells that would leave the plate are dropped (a column
    // move never wraps into the next row). The texts are rebuilt by the caller for its plate.
    TemplateRec* shiftedCopy(int direction, int step) const;
    // Clones the bound dataset of every member well that is not deleted into target, each with
    // the record's value as its value of the experimental variable (when it carries one); the
    // number of datasets inserted.
    int addDatasets(Collection& target, const TemplatePlate& plate) const;
};
