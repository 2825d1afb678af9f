#pragma once

#include <string>

class MicroPlTemplate;
class MPTemplates;

// How many copies of a template fit below it (rows) and to its right (columns); negative or 0
// when none does.
struct TemplateFits {
    int rowFits = 0;
    int colFits = 0;
};
TemplateFits fitsOf(const MicroPlTemplate& tmpl);

// The template definition's Generate on record start: a dilution series from value by factor,
// or the values from the sample numbers. The status text it shows.
std::string generateValues(MicroPlTemplate& tmpl, int start, float value, float factor,
                           bool backward, bool linear, bool fromSampleNumbers);

// The template definition's Replicate: n copies of template index row-wise (rows) or column-wise
// within the fits. The status text it shows ("Number of replicates is out of range." when n does
// not fit).
std::string replicateTemplate(MPTemplates& set, int index, int n, bool rowwise);
