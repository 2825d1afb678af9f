/*
 * Helpers behind the template editing dialogs: how many more copies of a template fit beside it,
 * dilution value generation, and replication checked against those fits. Each helper returns the
 * message text to show.
 */
#include "plate/templateedit.h"

#include "plate/microtemplate.h"
#include "plate/mptemplates.h"

TemplateFits fitsOf(const MicroPlTemplate& tmpl) {
    uint8_t rowMin, rowMax, colMin, colMax;
    tmpl.bounds(rowMin, rowMax, colMin, colMax);
    // Fits come from the space past the template's bounds divided by its size: rows 2..3 give
    // (8-3)/2 = 2, and columns 0..3 give (12-3)/4 = 2.
    return {(8 - rowMax) / (rowMax - rowMin + 1), (12 - colMax) / (colMax - colMin + 1)};
}

std::string generateValues(MicroPlTemplate& tmpl, int start, float value, float factor,
                           bool backward, bool linear, bool fromSampleNumbers) {
    if (fromSampleNumbers) {
        tmpl.valuesFromSampleNumbers();
        return "";
    }
    // A zero start value, or a zero factor when not linear, stops before dilute runs.
    if (value == 0.0f || (!linear && factor == 0.0f)) return "Cannot dilute from 0.";
    const int n = tmpl.dilute(start, value, factor, backward, linear);
    return std::to_string(n) + " sample dilutions evaluated.";
}

std::string replicateTemplate(MPTemplates& set, int index, int n, bool rowwise) {
    if (index < 0 || index >= set.count()) return "";
    const TemplateFits fits = fitsOf(*set.templateAt(index));
    // An n outside 1 to the fits in the chosen direction gives the message and adds no copies;
    // rowwise maps to direction 2 (rows).
    if (n < 1 || n > (rowwise ? fits.rowFits : fits.colFits))
        return "Number of replicates is out of range.";
    const int added = set.replicate(index, n, rowwise ? 2 : 1);
    return std::to_string(added) + " new templates created.";
}
