#pragma once

#include <cstdint>

class DoubleArray;
class ObjStream;
class Stringcol;

// The binary record format of the files written before the object streams (experiment files
// ".EXP"). It is read, never written. Every record starts with a 16-bit tag that names its kind;
// the fields follow in the order only the reader of that kind knows. Values are little-endian
// without alignment: words (unsigned 16-bit: tags, counts, limits, growth steps), shorts, bytes,
// 4-byte floats, texts (a length byte n, then n characters without a terminating zero) and float
// arrays (a word count, then the floats). A list is a word count (collections add a word limit
// and a word growth step) followed by its member records.
//
// The readers go through the object stream's raw reads: once its status is not 0 they read
// nothing. A value that cannot be read counts as 0; data that end inside a value set status -2.

// Tags of the old records.
namespace OldTag {
constexpr uint16_t Experiment = 1005;
constexpr uint16_t OmittedRange = 1006;
constexpr uint16_t OmittedRangeList = 1007;
constexpr uint16_t Dataset = 1008;
constexpr uint16_t HeaderLines = 1011;
constexpr uint16_t Transform = 1012;
constexpr uint16_t ModelList = 1020;
constexpr uint16_t Parameter = 1021;
constexpr uint16_t ParameterAlt = 1030;
constexpr uint16_t Model = 1022;
constexpr uint16_t ModelFirstAlt = 1040;
constexpr uint16_t ModelLastAlt = 1046;
} // namespace OldTag

uint16_t readOldWord(ObjStream& s);
int16_t readOldShort(ObjStream& s);
uint8_t readOldByte(ObjStream& s);
// The same read as readOldByte, for flag bytes.
uint8_t readOldChar(ObjStream& s);
// The 4-byte float widened to double.
double readOldFloat(ObjStream& s);

// Reads a float array record into the array: a count of 0 empties it; otherwise it gets count
// elements, each float widened. A count whose floats cannot be in the data left sets status -2
// and leaves the array as it was. Returns the number of values read.
int readOldFloatArray(DoubleArray& array, ObjStream& s);

// A text record into a caller's buffer of at least 256 bytes, always terminated (empty when the
// record cannot be read whole). Returns buffer.
char* readOldText(char* buffer, ObjStream& s);

// Reads a record's tag and answers whether it is the expected one. With failOnMismatch a wrong
// tag also sets status -2 (the readers of datasets, ranges, parameters, model lists and
// transforms); without it the status is left as it is (the header-lines and experiment readers).
bool readOldTag(ObjStream& s, uint16_t expected, bool failOnMismatch);

// The header-lines record (tag 1011): tag, count, an unused word, the growth step (it replaces
// the lines' delta), count texts, and a byte that is not used. The lines are added to lines.
// False when the tag is another (status left as it is, lines unchanged); a text that cannot be
// read sets status -2 and answers false; otherwise true while the status is 0.
bool readOldHeaderLines(Stringcol& lines, ObjStream& s);
