// Feeds arbitrary bytes to the object-stream readers: every registered class of the library and
// the analysis core, at the format versions of old and current files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/coreclasses.h"
#include "core/eqncollection.h"
#include "foundation/classregistry.h"
#include "foundation/fileheader.h"
#include "foundation/objstream.h"
#include "pmframe/libraryclasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        registerLibraryClasses();
        registerCoreClasses();
        EqnCollection::loadDefaultModel("/nonexistent-kalvor-dir/kalvor");
        return true;
    }();
    (void)registered;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        // A file as the loaders read it: the header, then tagged objects at its version.
        ObjMStream s(bytes);
        readFileHeader(s);
        for (int i = 0; i < 64 && s.status == 0; ++i) {
            std::unique_ptr<BaseObj> obj(s.readObject());
            if (!obj && s.status == 0) break;
        }
    }
    for (int32_t version : {0, 10}) {
        ObjMStream s(bytes);
        s.version = version;
        for (int i = 0; i < 64 && s.status == 0; ++i) {
            std::unique_ptr<BaseObj> obj(s.readObject());
            if (!obj && s.status == 0) break;
        }
    }
    return 0;
}
