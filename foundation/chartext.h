#pragma once

// Helpers on zero-terminated character buffers. Where a helper lengthens the text, the caller
// provides room for the longer text and its terminating zero.

// Cuts trailing blanks in place; returns a pointer to the first non-blank character (null stays
// null).
char* trimText(char* text);
// Blanks appended up to width characters.
char* padText(char* buf, int width);
// The text moved right within width characters, blanks in front.
char* rightJustify(char* buf, int width);
// (width - length) / 2 blanks in front, blanks behind up to width characters; unchanged when that
// count of blanks in front is not positive.
char* centreText(char* buf, int width);
// '0' characters put in front up to width characters.
char* zeroPad(char* buf, int width);
// Upper case in place (the "C" locale mapping: only a-z change).
char* upperText(char* text);
// The first occurrence of what removed in place; an empty or null what changes nothing.
char* removeText(const char* what, char* text);
// Every from replaced by to.
char* replaceCharIn(char* text, char from, char to);
// The index of the first occurrence of the character *c after pos (at pos + 1 or later), -1 if
// none or when pos lies outside the text.
int findCharAfter(const char* c, const char* text, int pos);

// The upper-case mapping of one byte in the "C" locale.
inline char upperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
