#include "foundation/sidename.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

// How many bytes of a long name its companion's shortened name keeps.
constexpr std::size_t KeptOfLongName = 64;

// 16 hexadecimal digits of the name's 64-bit FNV-1a hash.
std::string nameMark(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

std::string keptOfLongName(const std::string& name) {
    // A byte 10xxxxxx continues a UTF-8 character: the cut goes before the character it is in.
    std::string::size_type cut = std::min(name.size(), KeptOfLongName);
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

std::string sideName(const std::string& file, const std::string& ending, bool shortened) {
    const std::string::size_type slash = file.rfind('/');
    const std::string::size_type start = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = file.substr(start);
    if (!shortened && name.size() + ending.size() <= LongestFileName) return file + ending;
    return file.substr(0, start) + keptOfLongName(name) + "~" + nameMark(name) + ending;
}

bool withSideName(const std::string& file, const std::string& ending,
                  const std::function<bool(const std::string&)>& act, std::string* used) {
    std::string side = sideName(file, ending);
    const bool wasShortened = side != file + ending;
    errno = 0;
    bool done = act(side);
    if (!done && errno == ENAMETOOLONG && !wasShortened) {
        side = sideName(file, ending, true);
        done = act(side);
    }
    if (used) *used = side;
    return done;
}
