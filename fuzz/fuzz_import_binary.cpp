// Feeds arbitrary bytes to the readers of binary instrument files: the time-drive reader (whole
// files, and the bytes behind a valid header so that the data part is reached) and the raw Vrq
// reader with its peak areas.
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>

#include "core/xybas.h"
#include "foundation/typedarrays.h"
#include "import/readererrors.h"
#include "import/tdloader.h"
#include "import/vrqfile.h"
#include "import/vrqpeaks.h"

namespace {

// A header that passes every check; the fuzzer's bytes supply the count, type and data.
std::string validHeader(const std::string& count, char type) {
    std::string out;
    for (int i = 1; i <= 54; ++i) {
        std::string line = "x";
        if (i == 25) line = "TIMEDR";
        if (i == 40) line = "#HDR";
        if (i == 43) line = "#GR";
        if (i == 46) line = "1.5";
        if (i == 50) line = count;
        if (i == 51) line = std::string(1, type);
        if (i == 54) line = "#DATA";
        out += line + "\r\n";
    }
    return out;
}

void readTd(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    XYData dataset;
    TDLoader loader(in, dataset);
    loader.readFile();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ReaderErrorHandler quiet = setReaderErrorHandler([](const char*) {});
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readTd(bytes);
    if (size >= 2) {
        const std::string count = std::to_string(static_cast<int>(data[0]) * 37 - 100);
        readTd(validHeader(count, static_cast<char>('0' + data[1] % 10)) + bytes.substr(2));
    }

    const std::span<const unsigned char> span(data, size);
    XYData trace;
    if (vrqDatasetFromBytes(span, trace)) {
        double p1 = 0.0, p2 = 0.0;
        vrqPeakAreas({trace.yArray.data(), static_cast<size_t>(trace.yArray.count())}, p1, p2);
    }
    return 0;
}
