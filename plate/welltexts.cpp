/*
 * Builds what a well shows: data lines and status text from the plate's content flags and the
 * well's statistics, and the fill and text colours of template view. Quantities drives both text
 * builders in the same order, so the status line takes the first flagged entry. figure() prints a
 * value only when the well's point count for that quantity reaches the entry's minimum.
 */
#include "plate/welltexts.h"

#include "foundation/numbertext.h"
#include "plate/platemodel.h"
#include "shell/templaterec.h"

namespace {

std::string number(const PlateModel& plate, double x) {
    char buffer[64];
    return plate.scientific ? formatScientific(buffer, x, plate.digits)
                            : formatNumber(buffer, x, plate.digits);
}

struct Quantity {
    int32_t flag;
    int32_t sdFlag;
    const char* label;
    double PlateWell::*value;
    double PlateWell::*sd;
    int32_t PlateWell::*points; // what it was taken over
    int32_t fewest;             // the points it needs to be a figure
};
// The order here is the line order of wellDataLines and the order of preference for
// wellStatusText; a slope needs two points, a mean one.
constexpr Quantity Quantities[] = {
    {PlateModel::ShowMeanY, PlateModel::ShowYSD, "Y: ", &PlateWell::meanY, &PlateWell::sdY,
     &PlateWell::yPoints, 1},
    {PlateModel::ShowMeanX, PlateModel::ShowXSD, "X: ", &PlateWell::meanX, &PlateWell::sdX,
     &PlateWell::xPoints, 1},
    {PlateModel::ShowSlope, PlateModel::ShowSlopeSD, "Slp: ", &PlateWell::slope,
     &PlateWell::sdSlope, &PlateWell::linePoints, 2},
};

// A quantity's value or SD as shown: "---", as in the result table, where it has no points.
std::string figure(const PlateModel& plate, const PlateWell& w, const Quantity& q,
                   double PlateWell::*value) {
    return w.*q.points >= q.fewest ? number(plate, w.*value) : "---";
}

std::string markup(const PlateWell& w) {
    std::string m = "  Experiment: " + std::to_string(w.templateNumber) + "  Sample: ";
    // Every sample number at or above the control number reads as control, and 0 means none is
    // set.
    if (w.sampleNumber >= TemplateRec::ControlSample)
        m += "control";
    else if (w.sampleNumber != 0)
        m += std::to_string(w.sampleNumber);
    else
        m += "undefined";
    return m;
}

} // namespace

std::vector<std::string> wellDataLines(const PlateModel& plate, int index) {
    std::vector<std::string> lines;
    const PlateWell* w = plate.well(index);
    // An index with no well gives no lines.
    if (!w) return lines;
    const int32_t c = plate.contents;
    if (c & PlateModel::ShowWellId) lines.push_back(TemplateRec::wellId(index).text());
    if (w->dataset) {
        for (const Quantity& q : Quantities) {
            if (!(c & q.flag)) continue;
            lines.push_back(q.label + figure(plate, *w, q, q.value));
            if (c & q.sdFlag) lines.push_back("SD: " + figure(plate, *w, q, q.sd));
        }
    }
    if (c & PlateModel::ShowWellValue) lines.push_back("V: " + number(plate, w->value));
    return lines;
}

std::string wellStatusText(const PlateModel& plate, int index) {
    const PlateWell* w = plate.well(index);
    if (!w) return "";
    const std::string id = TemplateRec::wellId(index).text();
    // Template view shows only the markup part, without any statistics.
    if (plate.templateView) return "Well " + id + ": " + markup(*w);
    std::string text = "Well " + id;
    if (w->dataset) {
        for (const Quantity& q : Quantities) {
            if (!(plate.contents & q.flag)) continue;
            text += "  " + (q.label + figure(plate, *w, q, q.value)) +
                    "  SD: " + figure(plate, *w, q, q.sd);
            break;
        }
    }
    return text + "    ||     " + markup(*w);
}

uint32_t templateFill(int templateNumber, int sampleNumber) {
    static constexpr uint32_t Base[] = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000,
                                        0xFFFF00, 0xFF00FF, 0x00FFFF};
    const uint32_t base = templateNumber >= 0 && templateNumber < 7 ? Base[templateNumber] : 0;
    // For example, sample 3 gives f = 0.75, so a 0xFF component becomes 191; sample 12 gives 0,
    // and anything above it also gives black.
    const double f = sampleNumber <= 12 ? 1.0 - sampleNumber / 12.0 : 0.0;
    uint32_t fill = 0;
    for (int shift : {16, 8, 0}) {
        const auto component = static_cast<uint32_t>(((base >> shift) & 0xFF) * f);
        fill |= component << shift;
    }
    return fill;
}

uint32_t templateTextColour(uint32_t fill) {
    uint32_t text = 0;
    for (int shift : {16, 8, 0})
        if (((fill >> shift) & 0xFF) <= 170) text |= 0xFFu << shift;
    return text;
}
