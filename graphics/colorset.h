#pragma once

#include <array>
#include <cstdint>
#include <string>

class ColorTable;

// The sixteen custom colours of the colour tool, 0x00RRGGBB each, cell i + 1 holding colour i.
//
// Colour-set file (".clr"): exactly 64 bytes, no header, the sixteen colours in cell order, each
// a 32-bit little-endian word (bytes blue, green, red, 0).
class ColorSet {
public:
    static constexpr int Count = 16;
    static constexpr int FileBytes = Count * 4;

    std::array<int32_t, Count> colors{};

    ColorSet() = default;
    // The first min(16, entries) colours of the table; the others 0.
    explicit ColorSet(const ColorTable& table);

    // Writes the 64 bytes to a new file replacing path whole (writeFileAtomically), so that a
    // save killed or failing midway leaves the old file as it was; false when the file cannot be
    // written.
    bool save(const char* path) const;
    // Reads the 64 bytes; false (nothing changed) when the file cannot be opened or is shorter,
    // when it is longer (no colour set: a file chosen by mistake is not read, however large), or
    // when a save cut short left it unfinished and it cannot be finished (openSavedFile finishes it
    // first). For the last two, *refusal (when given) gets the message to show. The unused top
    // byte of each word is dropped.
    bool load(const char* path, std::string* refusal = nullptr);
    // Copies the colours into the first min(16, entries) entries of the table.
    void storeTo(ColorTable& table) const;
};
