#include "import/ab2loader.h"

namespace {

// The text after the line's first ":" without blanks around it; false when the ":" is missing or
// the first character.
bool axisName(std::string_view line, Str& name) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    name = Str::fromText(trimBlanks(line.substr(colon + 1)));
    return true;
}

} // namespace

Ab2::Ab2() : AsciiLoader(16) {
    options.pairing = PAIR_ONE_X_MANY_Y;
    options.pointsDropped = 1;
}

void Ab2::analyse() {
    AsciiLoader::analyse();
    options.xLabel = "";
    options.yLabel = "";
    openStart();
    std::string_view line;
    while (stream()->next(line)) {
        if (line.find("X-Axis:") != std::string_view::npos)
            axisName(line, options.xLabel);
        else if (line.find("Y-Axis:") != std::string_view::npos)
            axisName(line, options.yLabel);
    }
    close();
    options.keepHeader = options.dataLine > 3;
    options.labelsLine = 0;
    options.pointsDropped = 1;
}
