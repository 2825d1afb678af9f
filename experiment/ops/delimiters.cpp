/*
 * Turns a delimiter radio-button choice into one character and rewrites a line split at one
 * separator so that it uses another. delimiterFor reports false when "~Other:" has no usable
 * character. changeDelimiter handles double quotes apart from other separators: it wraps fields
 * rather than joining them.
 */
#include "experiment/ops/delimiters.h"

bool delimiterFor(int choice, std::string_view otherText, char& delimiter) {
    switch (choice) {
    case DelimSpace:
        delimiter = ' ';
        return true;
    case DelimQuoted:
        delimiter = '"';
        return true;
    case DelimOther:
        // An empty "~Other:" field, or one whose first byte is zero, leaves delimiter as it was.
        if (otherText.empty() || otherText[0] == '\0') return false;
        delimiter = otherText[0];
        return true;
    default:
        // Any index outside 1 to 3, including -1 for no choice, falls back to tab.
        delimiter = '\t';
        return true;
    }
}

std::string changeDelimiter(std::string_view line, char from, char to) {
    if (from == to) return std::string(line);
    std::string out;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const auto cut = line.find(from, start);
        const std::string_view field = line.substr(
            start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
        // Quoting wraps every field and writes no separator, so a<tab>b becomes "a""b".
        if (to == '"') {
            out += '"';
            out += field;
            out += '"';
        } else {
            if (!first) out += to;
            out += field;
        }
        first = false;
        // A trailing separator gives a last empty field: a<tab> with to ';' gives a; and with to
        // '"' gives "a""".
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    return out;
}
