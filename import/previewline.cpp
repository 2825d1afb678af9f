#include "import/previewline.h"

std::string previewLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    int column = 0;
    for (char c : line) {
        if (c == '\t') {
            const int blanks = PreviewTabStop - column % PreviewTabStop;
            out.append(static_cast<size_t>(blanks), ' ');
            column += blanks;
            continue;
        }
        out += c;
        // A UTF-8 continuation byte belongs to the column of the byte before it.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
    }
    return out;
}
