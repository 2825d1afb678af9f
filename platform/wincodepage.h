#pragma once

// The code page of the program's texts (single bytes) and its conversion to and from Unicode, for
// the places where texts meet the host: window titles, the keyboard, the clipboard.

#include <string>
#include <string_view>

namespace kvwin {

// The Unicode character of a code-page byte.
char32_t cp437ToUnicode(unsigned char c);
// The code-page byte of a Unicode character, or -1 when the code page lacks it.
int unicodeToCp437(char32_t u);
// A code-page string as UTF-8.
std::string cp437ToUtf8(std::string_view text);
// UTF-8 as a code-page string; characters the code page lacks (and malformed bytes) become '?'.
std::string utf8ToCp437(std::string_view text);

} // namespace kvwin
