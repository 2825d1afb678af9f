/*
 * Writes and reads the header at the head of an object stream: a fixed name, then four bytes of
 * version text. readFileHeader probes the name through the stream's buffer, so a short or
 * headerless file is rewound rather than failed, then turns the version text into a number. Both
 * functions set stream.version.
 */
#include "foundation/fileheader.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <istream>
#include <string>

#include "foundation/clocale.h"
#include "foundation/objstream.h"

namespace {

constexpr char productName[] = "Kalvor";
constexpr std::size_t productNameLength = 6;
constexpr std::size_t versionTextLength = 4;

int32_t versionOf(const char* versionText) {
    const double number = parseDoubleC(versionText);
    // Text that parses to no number gives version 0, as a file without a header does.
    if (std::isnan(number)) return 0;
    // Held as a 32-bit float first: "1.3" lies just below 1.3 and gives 12.
    const double held =
        std::fabs(number) > FLT_MAX ? number : static_cast<double>(static_cast<float>(number));
    // The clamp keeps the cast in range for huge values, e.g. "1.0" gives trunc(10.0) = 10.
    return static_cast<int32_t>(std::clamp<double>(std::trunc(held * 10.0), INT32_MIN, INT32_MAX));
}

} // namespace

void writeFileHeader(ObjStream& stream) {
    stream.writeBytes(productName, productNameLength);
    char versionText[20] = {};
    const std::string text = formatC("%.1f", 1.0);
    // The zeroed array makes "1.0" plus its terminating zero exactly the four bytes written.
    std::memcpy(versionText, text.data(), std::min(text.size(), sizeof versionText - 1));
    stream.writeBytes(versionText, versionTextLength);
    stream.version = currentFileVersion();
}

int32_t readFileHeader(ObjStream& stream) {
    int32_t version = 0;
    std::iostream& in = stream.stream();
    in.seekg(0, std::ios::beg);
    if (stream.status == ObjStream::Good && !in.fail()) {
        // Probed without the stream's own reads: a file shorter than the name is simply a file
        // without header.
        char name[productNameLength + 1] = {};
        // Fewer than six bytes, or another name, means there is no header; nothing marks the
        // stream failed.
        const auto got = in.rdbuf()->sgetn(name, productNameLength);
        if (got == static_cast<std::streamsize>(productNameLength) &&
            std::strcmp(name, productName) == 0) {
            char versionText[versionTextLength + 1] = {};
            // A short read here leaves the status not Good, so the version stays 0.
            stream.readBytes(versionText, versionTextLength);
            if (stream.status == ObjStream::Good) version = versionOf(versionText);
        } else {
            // Rewound so the first object is read from offset 0.
            in.rdbuf()->pubseekpos(0, std::ios::in);
        }
    }
    stream.version = version;
    return version;
}
