/*
 * Converts the sixteen custom colours to and from a colour table and a 64-byte file. `save` packs
 * each colour into four little-endian bytes and writes them through writeFileAtomically. `load`
 * goes through openSavedFile and unpacks three bytes per colour.
 */
#include "graphics/colorset.h"

#include <algorithm>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/savedfileopen.h"
#include "graphics/colortable.h"

namespace {

// A colour set is its sixteen colours and nothing more.
constexpr SavedFileKind ColorSetKind{ColorSet::FileBytes, "a colorset"};

} // namespace

ColorSet::ColorSet(const ColorTable& table) {
    const int n = std::min<int>(Count, table.used);
    for (int i = 0; i < n; ++i) colors[static_cast<std::size_t>(i)] = table.rgbAt(i);
}

bool ColorSet::save(const char* path) const {
    char bytes[FileBytes];
    for (int i = 0; i < Count; ++i) {
        // The top byte is masked off, so byte 3 of every word is written as 0; for example,
        // 0x00FF8040 becomes the bytes 40 80 FF 00.
        const auto v = static_cast<uint32_t>(colors[static_cast<std::size_t>(i)]) & 0xFFFFFFu;
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    }
    return writeFileAtomically(path, [&bytes](ObjFStream& file) {
        file.stream().write(bytes, FileBytes);
        return true;
    });
}

bool ColorSet::load(const char* path, std::string* refusal) {
    // A save cut short is finished first; the marked bytes of one that cannot be are no colours.
    if (!path) return false;
    const SavedFileOpen opened = openSavedFile(path, ColorSetKind);
    if (!opened.readable && refusal) *refusal = opened.refusal;
    // A file that opened but yielded no read or fewer than 64 bytes is refused with the colours
    // untouched.
    if (!opened.readable || !opened.read ||
        opened.bytes.size() < static_cast<std::size_t>(FileBytes))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(opened.bytes.data());
    for (int i = 0; i < Count; ++i) {
        // Only bytes 0 to 2 are read and byte 3 is ignored, so every loaded colour fits in 24
        // bits.
        const uint32_t v = bytes[i * 4] | (bytes[i * 4 + 1] << 8) | (bytes[i * 4 + 2] << 16);
        colors[static_cast<std::size_t>(i)] = static_cast<int32_t>(v);
    }
    return true;
}

void ColorSet::storeTo(ColorTable& table) const {
    const int n = std::min<int>(Count, table.used);
    for (int i = 0; i < n; ++i) table[i] = colors[static_cast<std::size_t>(i)];
}
