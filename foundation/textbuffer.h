#pragma once

#include <string>

// The text buffer that repeatChar, intText, numberText, scientificText and directoryOf return.
// Each thread has its own, so worker threads may format numbers and paths at the same time; within
// one thread each call overwrites the text the previous one left there, so a caller copies the
// text out before it calls another of these helpers. The buffer grows as far as a text needs.

// Puts the text into the calling thread's buffer and returns the buffer.
const char* setTextBuffer(std::string text);

// n copies of c (none for n of 0 or less).
const char* repeatChar(char c, int n);
// The decimal text of n.
const char* intText(int n);
// The formatNumber text of x.
const char* numberText(double x, int precision);
// The formatScientific text of x.
const char* scientificText(double x, int precision);
