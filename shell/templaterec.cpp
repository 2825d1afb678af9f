#include "shell/templaterec.h"

#include <algorithm>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"

TemplateRec::TemplateRec() : TemplateRec(0) {}

TemplateRec::TemplateRec(uint8_t sample)
    : sampleNumber(sample), name("", 12), wellText(""), wells(WellCount) {}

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

Str TemplateRec::wellId(int index) {
    Str id("");
    id.appendChar(static_cast<char>('A' + index / Columns));
    id.appendInt(index % Columns + 1);
    return id;
}

void TemplateRec::updateTexts(const WellShown& shown) {
    const int memberCount = wells.count();
    wellText = memberCount == 0 ? "No wells." : (memberCount == 1 ? "Well " : "Wells ");
    bool separatorPending = false;
    for (int pos = -1; wells.next(pos, true);) {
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
