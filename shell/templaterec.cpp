/*
 * Keeps one sample group of a plate template as a well bit set and writes it into a plate model.
 * Its texts, bounds, shifted copies, statistics and dataset copies all walk the set bits in index
 * order with next. They reach the wells only through TemplatePlate.
 */
#include "shell/templaterec.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/dataobject.h"
#include "core/spreadsums.h"
#include "foundation/collection.h"
#include "shell/templateplate.h"

#include "foundation/classregistry.h"
#include "foundation/objstream.h"

TemplateRec::TemplateRec() : TemplateRec(0) {}

TemplateRec::TemplateRec(uint8_t sample)
    : sampleNumber(sample), name("", 12), wellText(""), wells(WellCount) {}

// The fields come in the order write puts them, so changing one side breaks stored records.
ObjStream& TemplateRec::read(ObjStream& s) {
    s.get(sampleNumber);
    name.read(s);
    wellText.read(s);
    wells.read(s);
    s.get(value);
    return s;
}

ObjStream& TemplateRec::write(ObjStream& s) const {
    s.put(sampleNumber);
    name.write(s);
    wellText.write(s);
    wells.write(s);
    s.put(value);
    return s;
}

BaseObj* TemplateRec::newFromStream(ObjStream& s) {
    return streamFactory<TemplateRec>(s);
}

// Index 18 gives row 18 / 12 = 1, letter B, and column 18 % 12 + 1 = 7: "B7".
Str TemplateRec::wellId(int index) {
    Str id("");
    id.appendChar(static_cast<char>('A' + index / Columns));
    id.appendInt(index % Columns + 1);
    return id;
}

void TemplateRec::updateTexts(const WellShown& shown) {
    const int memberCount = wells.count();
    // The prefix counts every member well, shown or not.
    wellText = memberCount == 0 ? "No wells." : (memberCount == 1 ? "Well " : "Wells ");
    bool separatorPending = false;
    // Traced for wells A1, A2 and A3 with A2 hidden: A1 is written and sets the pending separator,
    // A2 writes the separator and clears it, and A3 follows, giving "Wells A1, A3". A hidden last
    // well leaves a trailing ", ".
    for (int pos = -1; wells.next(pos, true);) {
        // Bits from 96 on name no well and end the walk.
        if (pos >= WellCount) break;
        if (separatorPending) wellText.append(", ");
        separatorPending = false;
        if (shown && !shown(pos)) continue;
        wellText.append(wellId(pos).text());
        separatorPending = true;
    }
    if (sampleNumber == ControlSample) {
        name = "Control";
    } else {
        name = "Sample ";
        name.appendInt(sampleNumber);
    }
}

bool TemplateRec::bounds(uint8_t& rowMin, uint8_t& rowMax, uint8_t& colMin, uint8_t& colMax) const {
    // The start values are crossed, so an empty set keeps rowMin above rowMax and answers false.
    // Wells 13 and 26 give rows 2 to 3 and columns 2 to 3.
    rowMin = 8;
    rowMax = 1;
    colMin = 12;
    colMax = 1;
    for (int pos = -1; wells.next(pos, true);) {
        if (pos >= WellCount) break;
        const auto row = static_cast<uint8_t>(pos / Columns + 1);
        const auto column = static_cast<uint8_t>(pos % Columns + 1);
        rowMin = std::min(rowMin, row);
        rowMax = std::max(rowMax, row);
        colMin = std::min(colMin, column);
        colMax = std::max(colMax, column);
    }
    return rowMin <= rowMax && colMin <= colMax;
}

void TemplateRec::updateTexts(const TemplatePlate& plate) {
    updateTexts([&plate](int index) {
        const PlateWell* w = plate.well(index);
        return w && !w->deleted;
    });
}

void TemplateRec::applyToWells(TemplatePlate& plate, uint8_t templateNumber) const {
    for (int pos = -1; wells.next(pos, true);) {
        // A bit outside the plate finds no well and is skipped.
        PlateWell* w = plate.well(pos);
        if (!w) continue;
        w->templateNumber = templateNumber;
        w->sampleNumber = sampleNumber;
        w->value = value;
        w->deleted = false;
    }
}

bool TemplateRec::statistic(int kind, const TemplatePlate& plate, double& mean, double& sd) const {
    mean = 0.0;
    sd = 0.0;
    // The wells' values, in well order; an empty well has no data to average: it is left out like
    // a deleted one, and so is a well whose mean has no point or whose line has fewer than two.
    std::vector<double> values;
    for (int pos = -1; wells.next(pos, true);) {
        const PlateWell* w = plate.well(pos);
        if (!w || w->deleted || !w->dataset) continue;
        // Any kind other than MeanX or Slope reads the y mean.
        if (kind == MeanX ? w->xPoints < 1 : (kind == Slope ? w->linePoints < 2 : w->yPoints < 1))
            continue;
        values.push_back(kind == MeanX ? w->meanX : (kind == Slope ? w->slope : w->meanY));
    }
    if (values.empty()) return false;
    double sum = 0.0;
    for (double q : values) sum += q;
    mean = sum / static_cast<double>(values.size());
    // The spread about the first value, not from sums of squares, which a level far above it
    // swamps: the wells of a group share their x values, and equal means got an SD from rounding.
    SpreadSums spread;
    spread.start(values.front());
    sumsAbout(spread, [&values](auto& s) {
        for (double q : values) s.add(q);
    });
    const double v = spread.sd();
    // An SD that is not a number fails the comparison and becomes 0.
    sd = v > 0.0 ? v : 0.0;
    return true;
}

TemplateRec* TemplateRec::shiftedCopy(int direction, int step) const {
    // The copy keeps the original's name and well text; only its well set is rebuilt.
    auto* copy = new TemplateRec(*this);
    copy->wells.clearAll();
    for (int pos = -1; wells.next(pos, true);) {
        if (pos >= WellCount) break;
        int target = -1;
        // Well 10 moved 2 columns right would reach column 12, so it is dropped rather than
        // wrapped to B1. Any direction but 1 moves rows, so well 90 moved 1 row down reaches 102
        // and is dropped.
        if (direction == 1) {
            const int column = pos % Columns + step;
            if (column >= 0 && column < Columns) target = pos + step;
        } else {
            target = pos + Columns * step;
        }
        if (target >= 0 && target < WellCount) copy->wells.set(static_cast<uint32_t>(target));
    }
    return copy;
}

int TemplateRec::addDatasets(Collection& target, const TemplatePlate& plate) const {
    int added = 0;
    for (int pos = -1; wells.next(pos, true);) {
        const PlateWell* w = plate.well(pos);
        if (!w || w->deleted || !w->dataset) continue;
        // The clone goes into target, not the well's dataset, and only a DataObject clone takes
        // the value.
        BaseObj* copy = w->dataset->clone();
        if (auto* d = dynamic_cast<DataObject*>(copy)) d->variable = value;
        target.insert(copy);
        ++added;
    }
    return added;
}
