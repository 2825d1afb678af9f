/*
 * Builds a template's result table: an optional header of the columns the mask shows, then one
 * tab-separated line per record with the well text, the value and up to three statistics. Each
 * statistic is passed through the data treatment relative to the template's Control record.
 * applyTreatment does the arithmetic and error propagation, and appendStatisticCell fetches both
 * statistics and writes "---" wherever a step fails.
 */
#include "plate/resulttable.h"

#include <cmath>

#include "foundation/str.h"
#include "foundation/tabletext.h"
#include "plate/microtemplate.h"
#include "plate/platemodel.h"

const char* treatmentName(uint32_t treatment) {
    switch (treatment) {
    case Treatment::Difference:
        return "Sample - Control";
    case Treatment::Ratio:
        return "Sample / Control";
    case Treatment::OneMinusRatio:
        return "1 - (Sample/Control)";
    case Treatment::Percent:
        return "100 * [1 - (Sample/Control)]";
    default:
        return "";
    }
}

bool applyTreatment(double s, double sSd, double c, double cSd, uint32_t treatment, double& value,
                    double& sd) {
    switch (treatment) {
    case Treatment::None:
        value = s;
        sd = sSd;
        return true;
    case Treatment::Difference:
        value = s - c;
        // Independent errors add in quadrature: sample 10±3 and control 4±4 give 6 with SD 5.
        sd = std::sqrt(sSd * sSd + cSd * cSd);
        return true;
    case Treatment::Ratio:
    case Treatment::OneMinusRatio:
    case Treatment::Percent: {
        // A Control of exactly 0 fails all three ratio treatments, and the cell then shows ---.
        if (c == 0.0) return false;
        const double ratio = s / c;
        const double q = s / (c * c);
        // q is S/C², so the ratio's SD combines q·cSd with sSd/C; for sample 8±0 and control 4±1
        // the ratio is 2, q is 0.5 and the SD is 0.5, while Percent gives -100 with SD 50.
        const double ratioSd = std::sqrt(q * q * cSd * cSd + sSd * sSd / (c * c));
        value = treatment == Treatment::Ratio           ? ratio
                : treatment == Treatment::OneMinusRatio ? 1.0 - ratio
                                                        : 100.0 * (1.0 - ratio);
        sd = treatment == Treatment::Percent ? 100.0 * ratioSd : ratioSd;
        return true;
    }
    default:
        return false;
    }
}

void appendStatisticCell(const MicroPlTemplate& tmpl, Str& line, const TemplateRec* control,
                         const TemplateRec& record, int kind, uint32_t treatment, bool withSD) {
    double c = 0.0, cSd = 0.0, s = 0.0, sSd = 0.0, value = 0.0, sd = 0.0;
    // With no treatment the Control is never looked up, so a missing Control matters only when a
    // treatment is set.
    const bool controlOk =
        treatment == Treatment::None || (control && control->statistic(kind, tmpl.plate(), c, cSd));
    const bool sampleOk = record.statistic(kind, tmpl.plate(), s, sSd);
    if (controlOk && sampleOk && applyTreatment(s, sSd, c, cSd, treatment, value, sd)) {
        appendTabNumber(line, value);
        if (withSD) appendTabNumber(line, sd);
    } else {
        line.append("\t---");
        if (withSD) line.append("\t---");
    }
}

namespace {
struct Column {
    uint32_t flag;
    const char* header;
};
constexpr Column Columns[] = {
    {ResultColumn::WellId, "Well ID"}, {ResultColumn::WellValue, "Well Value"},
    {ResultColumn::MeanY, "Mean Y"},   {ResultColumn::YSD, "Y SD"},
    {ResultColumn::MeanX, "Mean X"},   {ResultColumn::XSD, "X SD"},
    {ResultColumn::Slope, "Slope"},    {ResultColumn::SlopeSD, "Slope SD"},
};

// An SD column is shown only beside its mean, in the header as in the rows.
bool shown(uint32_t mask, uint32_t flag) {
    // For example, the mask 4|32|64 (Mean Y, Y SD, X SD) shows Mean Y and Y SD but not X SD,
    // because Mean X is absent.
    if (!(mask & flag)) return false;
    if (flag == ResultColumn::YSD) return mask & ResultColumn::MeanY;
    if (flag == ResultColumn::XSD) return mask & ResultColumn::MeanX;
    if (flag == ResultColumn::SlopeSD) return mask & ResultColumn::Slope;
    return true;
}
} // namespace

TableText* MicroPlTemplate::resultTable(uint32_t mask, uint32_t treatment, bool withHeader) const {
    // An empty template gives no table at all, not an empty one; otherwise the caller owns the new
    // table.
    if (empty()) return nullptr;
    auto* table = new TableText(10, 10);
    if (withHeader) {
        Str header("");
        for (const Column& col : Columns) {
            if (!shown(mask, col.flag)) continue;
            header.append("\t");
            header.append(col.header);
        }
        if (!header.isEmpty()) {
            // Every header entry was preceded by a tab, so skipping the first character drops the
            // leading one.
            Str first(header.text() + 1);
            Str dashes(first);
            for (int i = 0; i < dashes.length(); ++i)
                if (first.text()[i] != '\t') dashes.writeAt(i, "-", 1);
            table->add(first.text());
            table->add(dashes.text());
        }
    }
    const TemplateRec* control =
        treatment != Treatment::None ? find(TemplateRec::ControlSample) : nullptr;
    for (int i = 0; i < count(); ++i) {
        TemplateRec& rec = *recordAt(i);
        // The record's texts are refreshed from the plate before wellText is read.
        rec.updateTexts(plate());
        Str line("");
        if (mask & ResultColumn::WellId) line.append(rec.wellText.text());
        if (mask & ResultColumn::WellValue) appendTabNumber(line, rec.value);
        if (mask & ResultColumn::MeanY)
            appendStatisticCell(*this, line, control, rec, TemplateRec::MeanY, treatment,
                                mask & ResultColumn::YSD);
        if (mask & ResultColumn::MeanX)
            appendStatisticCell(*this, line, control, rec, TemplateRec::MeanX, treatment,
                                mask & ResultColumn::XSD);
        if (mask & ResultColumn::Slope)
            appendStatisticCell(*this, line, control, rec, TemplateRec::Slope, treatment,
                                mask & ResultColumn::SlopeSD);
        // Without the Well ID column the first cell begins with a tab, which is dropped so every
        // line starts at its first column.
        table->add(line.text()[0] == '\t' ? line.text() + 1 : line.text());
    }
    return table;
}
