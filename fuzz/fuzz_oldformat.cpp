// Feeds arbitrary bytes to the readers of the old binary record format.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/objstream.h"
#include "foundation/oldformat.h"
#include "foundation/stringcol.h"
#include "foundation/typedarrays.h"

// Each reader gets its own stream over the same bytes, so the header-line reader always starts at
// the first byte whatever the record loop does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        ObjMStream s(bytes);
        Stringcol lines;
        readOldHeaderLines(lines, s);
    }
    {
        // The first byte chooses the reader of each following record.
        ObjMStream s(bytes);
        DoubleArray values;
        Str text;
        char buffer[256];
        // At most 64 records are read, and the loop ends as soon as a read leaves the stream in
        // any state but Good.
        for (int i = 0; i < 64 && s.status == ObjStream::Good; ++i) {
            // The selector is itself read from the stream, so selectors and records alternate:
            // each record follows the byte that chose its reader, and any remainder other than 0
            // to 4 goes to the short reader.
            switch (readOldByte(s) % 6) {
            case 0:
                readOldFloatArray(values, s);
                break;
            case 1:
                text.readOld(s);
                break;
            case 2:
                readOldText(buffer, s);
                break;
            case 3:
                readOldFloat(s);
                break;
            case 4:
                readOldTag(s, OldTag::HeaderLines, true);
                break;
            default:
                readOldShort(s);
                break;
            }
        }
    }
    return 0;
}
