#include "import/tutsimloader.h"

#include <string>

TutsimLdr::TutsimLdr() : AsciiLoader(13) {}

void TutsimLdr::analyse() {
    options.delimiter = 'x';
    options.choice = DELIM_OTHER;
    options.columns = 0;
    typeCode_ = 13;
    options.labelsLine = 0;
    options.pairing = PAIR_ONE_X_MANY_Y;
    options.keepHeader = true;
    ready_ = true;
    titles_.freeAll();

    openStart();
    TextLineReader& in = *stream();
    int32_t lines = 0;
    int titleLines = 0;
    std::string_view line;
    while (in.next(line)) {
        ++lines;
        if (line.empty() || line.front() != '=') break;
        if (line.find("=Horz:") != std::string_view::npos ||
            line.find("=  Y") != std::string_view::npos)
            addTitle(line, titleLines++);
    }
    options.dataLine = lines + 1;
    if (in.next(line)) scanDelimiter(line, options.delimiter, options.choice, options.columns);
    close();
}

void TutsimLdr::addTitle(std::string_view line, int n) {
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos || semicolon == 0) return;
    Str title = Str::fromText(trimBlanks(line.substr(semicolon + 1)));
    if (title.isEmpty()) {
        title = n == 0 ? "X" : "Y";
        title.appendInt(n);
    }
    titles_.addStr(new Str(std::move(title)));
}

bool TutsimLdr::finishRead() {
    if (!AsciiLoader::finishRead()) return false;
    for (int i = 0; i < count() && i < titles_.count(); ++i) column(i)->setName(titles_.textAt(i));
    return true;
}
