// Feeds arbitrary text to the resource compiler as a script: it must answer with tables or with a
// fault at a line, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/kvrc/rccompiler.h"
#include "tools/kvrc/rctoken.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        kvrc::compileText("fuzz.rc", text, {});
    } catch (const kvrc::RcError&) {
    }
    return 0;
}
