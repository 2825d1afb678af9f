/*
 * Converts text between the single-byte code page and Unicode. Bytes below 0x80 map to themselves,
 * and the upper 128 bytes are looked up in kHigh by their offset from 0x80. The reverse lookup
 * scans the same table. cp437ToUtf8 encodes each byte's character with appendUtf8. utf8ToCp437
 * decodes one UTF-8 sequence at a time and puts '?' in place of anything malformed or unmapped.
 */
#include "platform/wincodepage.h"

#include <cstdint>

namespace kvwin {
namespace {

// Indexed by the byte value minus 0x80.
const char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Picks the length by range: under 0x80 one byte, under 0x800 two, under 0x10000 three, otherwise
// four. For example, 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

} // namespace

char32_t cp437ToUnicode(unsigned char c) {
    return c < 0x80 ? c : kHigh[c - 0x80];
}

int unicodeToCp437(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    // A linear scan, where the first matching entry wins.
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    if (u == 0x2211) return 0xE4; // n-ary sum looks like the capital sigma
    if (u == 0x03BC) return 0xE6; // Greek mu as the micro sign
    return -1;
}

std::string cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) appendUtf8(out, cp437ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp437(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // The lead byte sets the length: 110xxxxx means two, 1110xxxx three and 11110xxx four. A
        // stray continuation byte or 11111xxx gives 0.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t u = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        // A sequence cut off by the end of the text is malformed. Only one byte is skipped, so the
        // bytes after it are tried again as new sequences.
        bool ok = len > 0 && i + static_cast<size_t>(len) <= text.size();
        for (int k = 1; ok && k < len; ++k) {
            auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            ok = (c & 0xC0) == 0x80;
            u = (u << 6) | (c & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        int cp = unicodeToCp437(u);
        out += cp < 0 ? '?' : static_cast<char>(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

} // namespace kvwin
