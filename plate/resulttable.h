#pragma once

#include <cstdint>

class MicroPlTemplate;
class Str;
class TemplateRec;

// Columns of result tables and exports (a set's export mask), in table order:
// Well ID, Well Value, Mean Y, Y SD, Mean X, X SD, Slope, Slope SD.
namespace ResultColumn {
inline constexpr uint32_t WellId = 1, WellValue = 2, MeanY = 4, MeanX = 8, Slope = 16, YSD = 32,
                          XSD = 64, SlopeSD = 128;
}

// Data treatments relating a sample's statistic S (SD s) to the Control's C (SD c).
namespace Treatment {
inline constexpr uint32_t None = 0, Difference = 1, Ratio = 2, OneMinusRatio = 3, Percent = 4;
}

// The name of a treatment as the table's first line shows it ("" for none or unknown).
const char* treatmentName(uint32_t treatment);

// The treated value and its propagated SD: S - C; S / C; 1 - S / C; 100 (1 - S / C). False when
// the treatment is unknown, or divides by a Control of 0.
bool applyTreatment(double s, double sSd, double c, double cSd, uint32_t treatment, double& value,
                    double& sd);

// Appends a tab and the treated statistic of the record, and with withSD a tab and its SD
// (three-digit cells), or "---" for each when the record, or the Control a treatment needs, has no
// usable statistic or the treatment fails.
void appendStatisticCell(const MicroPlTemplate& tmpl, Str& line, const TemplateRec* control,
                         const TemplateRec& record, int kind, uint32_t treatment, bool withSD);
