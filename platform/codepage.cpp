/*
 * Converts between the single-byte code page and Unicode or UTF-8. Bytes below 0x80 map to
 * themselves, and the upper half goes through a 128-entry table indexed by byte - 0x80; the
 * reverse direction scans that table, then checks a few extra look-alikes. A hand-written UTF-8
 * encoder and a strict decoder sit under cp437ToUtf8 and utf8ToCp437, and displayText uses the
 * decoder to decide whether text is already UTF-8.
 */
#include "platform/codepage.h"

#include <array>

namespace {

constexpr std::array<char16_t, 128> kHighHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, //
};

// Picture forms for the bytes below 0x20, indexed by the byte, for showing control bytes as
// glyphs.
constexpr std::array<char16_t, 32> kControlSymbols = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, //
};

} // namespace

char32_t cp437GlyphToUnicode(unsigned char byte) {
    if (byte < 0x20) return kControlSymbols[byte];
    // 0x7F also gets a glyph instead of passing through unchanged.
    if (byte == 0x7F) return 0x2302;
    return cp437ToUnicode(byte);
}

char32_t cp437ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char32_t{byte} : char32_t{kHighHalf[byte - 0x80]};
}

int unicodeToCp437(char32_t ch) {
    // The reverse lookup is a linear scan of the 128 entries in which the first match wins; -1
    // means no byte stands for the character.
    if (ch < 0x80) return static_cast<int>(ch);
    for (size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] == ch) return static_cast<int>(0x80 + i);
    // Look-alikes the keyboard and clipboard deliver for the code page's own characters.
    if (ch == 0x03B2) return 0xE1;                 // beta shares the sharp s
    if (ch == 0x2713 || ch == 0x2714) return 0xFB; // check marks
    if (ch == 0x2022) return 0xF9;                 // bullet
    return -1;
}

void appendUtf8(std::string& out, char32_t ch) {
    // Example: U+00E9 is below 0x800 and is written as two bytes, 0xC3 0xA9.
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

size_t decodeUtf8(std::string_view text, size_t pos, char32_t& ch) {
    // Returns the sequence length with ch set, or 0, leaving ch untouched, for the end of the
    // text, a bad lead byte, a cut-off sequence or a bad continuation byte.
    if (pos >= text.size()) return 0;
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ch = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence that would run past the end of the text is rejected instead of being read out of
    // bounds.
    if (pos + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    ch = value;
    return length;
}

std::string cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) appendUtf8(out, cp437ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp437(std::string_view utf8, char replacement, bool* lossless) {
    std::string out;
    out.reserve(utf8.size());
    bool allMapped = true;
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t ch = 0;
        const size_t length = decodeUtf8(utf8, pos, ch);
        // An undecodable byte costs one replacement and the scan moves on by a single byte, so a
        // broken sequence gives one replacement for each of its bytes.
        if (length == 0) {
            out += replacement;
            allMapped = false;
            ++pos;
            continue;
        }
        const int byte = unicodeToCp437(ch);
        if (byte < 0) {
            out += replacement;
            allMapped = false;
        } else {
            out += static_cast<char>(byte);
        }
        pos += length;
    }
    // lossless is optional; it is false whenever any replacement was made.
    if (lossless) *lossless = allMapped;
    return out;
}

bool isMultiByteUtf8(std::string_view text) {
    bool multiByte = false;
    for (size_t pos = 0; pos < text.size();) {
        char32_t ch = 0;
        const size_t length = decodeUtf8(text, pos, ch);
        // Any invalid sequence means the text is not UTF-8, even after multi-byte characters have
        // been seen.
        if (length == 0) return false;
        multiByte = multiByte || length > 1;
        pos += length;
    }
    return multiByte;
}

std::string displayText(std::string_view text) {
    // Text that decodes as UTF-8 with at least one multi-byte character is kept as it is; anything
    // else, plain ASCII included, is converted byte by byte from the code page, which leaves ASCII
    // unchanged.
    return isMultiByteUtf8(text) ? std::string(text) : cp437ToUtf8(text);
}
