/*
 * Formats a double in the "C" locale through a string stream.
 */
#include "experiment/fit/lognumber.h"

#include <locale>
#include <sstream>

std::string logNumber(double value) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << value;
    return s.str();
}
