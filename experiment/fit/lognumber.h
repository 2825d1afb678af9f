#pragma once

#include <string>

// A number as a default-formatted stream writes it (6 significant digits, shortest of fixed and
// scientific) in the "C" locale, whatever the global locale or the log stream's flags.
std::string logNumber(double value);
