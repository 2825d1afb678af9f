/*
 * Implements the wildcard rules declared in wildcard.h. wildcardMatch applies the trailing-dot
 * rule itself, then hands the pattern to matchFrom, which fills a table of suffix matches from the
 * ends backwards, folding case for ASCII letters only. hasWildcards just looks for '*' or '?'.
 */
#include "platform/wildcard.h"

#include <vector>

namespace {

// Folds ASCII letters only; other bytes compare exactly.
char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Also true for an empty rest, so a final '.' matches the end of a name.
bool onlyJokers(std::string_view rest) {
    return rest.find_first_not_of("*?") == std::string_view::npos;
}

// Matches by dynamic programming over (pattern position, name position), so patterns with many
// stars stay linear in the product of the lengths instead of backtracking exponentially.
bool matchFrom(std::string_view pattern, std::string_view name) {
    const size_t np = pattern.size();
    const size_t nn = name.size();
    // reach[p * (nn + 1) + n]: pattern[p..] matches name[n..].
    std::vector<char> reach((np + 1) * (nn + 1), 0);
    auto at = [&](size_t p, size_t n) -> char& { return reach[p * (nn + 1) + n]; };
    // An empty pattern suffix matches only the empty name suffix; every other entry of row np
    // stays 0.
    at(np, nn) = 1;
    // Rows are filled from the pattern's end and columns from the name's end, so at(p + 1, ·) and
    // at(p, n + 1) are ready when read.
    for (size_t p = np; p-- > 0;) {
        const char pc = pattern[p];
        for (size_t n = nn + 1; n-- > 0;) {
            const bool atEnd = n == nn;
            bool ok = false;
            switch (pc) {
            case '*':
                // A star matches nothing, or eats one character and stays in place.
                ok = at(p + 1, n) || (!atEnd && at(p, n + 1));
                break;
            case '?':
                // A '?' eats any one character, or nothing at the name's end or before a dot:
                // "*.exp?" on "a.exp" lets the '?' take nothing at the end.
                ok = (!atEnd && at(p + 1, n + 1)) || ((atEnd || name[n] == '.') && at(p + 1, n));
                break;
            case '.':
                ok = (!atEnd && name[n] == '.' && at(p + 1, n + 1)) ||
                     (atEnd && onlyJokers(pattern.substr(p + 1)));
                break;
            default:
                ok = !atEnd && foldCase(name[n]) == foldCase(pc) && at(p + 1, n + 1);
                break;
            }
            at(p, n) = ok ? 1 : 0;
        }
    }
    return at(0, 0) != 0;
}

} // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return false;
    // Patterns made only of dots, such as "." and "..", skip this rule and are matched literally.
    if (pattern.size() > 1 && pattern.back() == '.' &&
        pattern.find_first_not_of('.') != std::string_view::npos) {
        // "xyz." : names without an extension only.
        if (name.find('.') != std::string_view::npos) return false;
        // "*." becomes "*" once the name is known to have no dot.
        pattern.remove_suffix(1);
    }
    return matchFrom(pattern, name);
}

bool hasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}
