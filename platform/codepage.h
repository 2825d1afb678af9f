#pragma once

// Code page 437, the single-byte character set of the program's texts, and its conversion to and
// from UTF-8. Bytes below 0x80 are ASCII (control codes included); 0x80-0xFF map to the code
// page's letters, box-drawing and mathematical characters (0xEE epsilon, 0xF9 bullet, 0xFB check
// mark).

#include <string>
#include <string_view>

// The Unicode character of a code-page byte.
char32_t cp437ToUnicode(unsigned char byte);
// The character shown for a byte when text is drawn: as cp437ToUnicode, but the control codes
// 0x01-0x1F and 0x7F show the code page's symbols (0x03 a heart, 0x10 a right-pointing
// triangle), and 0x00 a blank.
char32_t cp437GlyphToUnicode(unsigned char byte);
// The code-page byte of a Unicode character, or -1 when the code page lacks it.
int unicodeToCp437(char32_t ch);

// Every byte converted to UTF-8.
std::string cp437ToUtf8(std::string_view text);
// UTF-8 to code page 437. Characters the code page lacks (and malformed sequences) become
// replacement; *lossless, when given, tells whether none did.
std::string utf8ToCp437(std::string_view utf8, char replacement = '?', bool* lossless = nullptr);

// True when text is valid UTF-8 and holds at least one multi-byte sequence (a Linux file name,
// say), as opposed to plain ASCII or code-page text.
bool isMultiByteUtf8(std::string_view text);
// The UTF-8 to show for a text of the program: the text itself when isMultiByteUtf8, else its
// code-page conversion (control codes kept).
std::string displayText(std::string_view text);

// Decodes one UTF-8 sequence at text[pos]; answers its length (0 when malformed) and the character.
size_t decodeUtf8(std::string_view text, size_t pos, char32_t& ch);
// Appends the UTF-8 form of ch.
void appendUtf8(std::string& out, char32_t ch);
