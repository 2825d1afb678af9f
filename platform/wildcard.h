#pragma once

#include <string_view>

// True when name matches pattern under the old platform's wildcard rules, ignoring the case of
// ASCII letters:
// - '*' matches any run of characters, dots included ("*.*" matches every name);
// - '?' matches one character, or none at the end of the name or just before a '.' (so "*.exp?"
//   matches both "A.EXP" and "a.expm");
// - '.' matches a dot, or the end of a name without one when nothing but '*' and '?' follow it in
//   the pattern ("name.*" matches "name");
// - a pattern ending in '.' matches only names without a dot ("*." lists the names without an
//   extension, the old idiom for directories).
// Every other character matches itself. An empty pattern matches nothing.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// True when the text holds a '*' or '?'.
bool hasWildcards(std::string_view text);
