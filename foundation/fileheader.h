#pragma once

#include <cstdint>

class ObjStream;

// The file header at the head of experiment and plate-template files: the six letters "Kalvor"
// (no terminating zero), then the version text "1.0" and its zero; the tagged objects follow at
// offset 10. Files written before the header existed start directly with their first object.

// The format version that writeFileHeader sets.
constexpr int32_t currentFileVersion() {
    return 10;
}

// Writes the 10 header bytes and sets the stream's version to 10.
void writeFileHeader(ObjStream& stream);

// Goes to the start of the data. Where the header is, reads it and sets the stream's version to
// its version text's number, held as a 32-bit float, times 10 and truncated toward zero ("1.0"
// gives 10, "1.3" gives 12); otherwise goes back to the start and sets 0. Returns the version.
// A header cut short inside its version text sets status -2.
int32_t readFileHeader(ObjStream& stream);
