// Feeds arbitrary bytes to the text readers of the data import: the delimited-text, AB2 and Tutsim
// loaders (analysis, reading and every dataset), the file-type table and type detection, and the
// conversion of number fields (with a decimal point or a decimal comma), which must agree with the
// standard conversion.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/xybas.h"
#include "foundation/clocale.h"
#include "foundation/savetesting.h"
#include "fuzz/memoryfile.h"
#include "import/ab2loader.h"
#include "import/asciiloader.h"
#include "import/filetypes.h"
#include "import/numberfield.h"
#include "import/readererrors.h"
#include "import/tutsimloader.h"

namespace {

// The length of the last message of a reader, kept so that the read of it is not left out.
volatile std::size_t messageLength = 0;

void readEverything(AsciiLoader& loader, const char* path, uint8_t pairing) {
    loader.setFile(path);
    loader.analyse();
    loader.options.pairing = static_cast<int16_t>(pairing % 3);
    loader.options.xDelta = 1.0;
    if (!loader.readFile()) return;
    // The number of columns comes from the file: bound the datasets asked for.
    for (int j = 0; j < 64 && loader.hasDataset(j); ++j) {
        XYData dataset;
        loader.readDataset(dataset, j);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The readers' messages are read to their end (a text cut short or freed fails here) and
    // kept nowhere: the process's default interface keeps every message it is shown, so an input
    // the readers complain about would end with more blocks than it began with, and libFuzzer
    // would run it again and scan the heap for leaks after it.
    static const ReaderErrorHandler quiet = setReaderErrorHandler(
        [](const char* text) { messageLength = text ? std::strlen(text) : 0; });
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const char* path = memoryFileWith(data, size).c_str();
    const uint8_t pairing = size > 0 ? data[0] : 0;
    {
        AsciiLoader ascii(1024);
        readEverything(ascii, path, pairing);
    }
    {
        Ab2 ab2;
        readEverything(ab2, path, pairing);
    }
    {
        TutsimLdr tutsim;
        readEverything(tutsim, path, pairing);
    }
    {
        // No save writes into the input: a read of it that finds the marker of a save (one the
        // finish cannot reach through the descriptor's name) would wait a save's whole time for
        // nothing, and is refused at once instead.
        savetesting::lockWaitMilliseconds = 0;
        const DFTList saved = dftList();
        FTypeList table;
        table.readFile(path);
        table.detectType(path);
        dftList() = saved;
    }
    {
        // The fast conversion never differs from strtod on the field's text.
        const std::string field = bytes.substr(0, 64);
        const double fast = fieldValue(field);
        const double slow = parseDoubleC(field.c_str());
        if (!(std::isnan(fast) && std::isnan(slow)) && std::memcmp(&fast, &slow, sizeof fast) != 0)
            std::abort();
        // A field read with a decimal comma is, to the bit, what strtod makes of it with the
        // comma taken for a point.
        double comma = 0.0;
        if (decimalCommaValue(field, comma)) {
            std::string withPoint = field;
            withPoint[withPoint.find(',')] = '.';
            const double expected = parseDoubleC(withPoint.c_str());
            if (!(std::isnan(comma) && std::isnan(expected)) &&
                std::memcmp(&comma, &expected, sizeof comma) != 0)
                std::abort();
        }
    }
    return 0;
}
