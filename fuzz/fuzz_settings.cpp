// Feeds arbitrary bytes to the readers of the settings store and the file lists: the store's chain
// as it is read from its file, and every one of their classes as a tagged object.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "pmframe/filelist.h"
#include "pmframe/filerec.h"
#include "pmframe/libraryclasses.h"
#include "pmframe/structobj.h"
#include "pmframe/sysobj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        registerLibraryClasses();
        return true;
    }();
    (void)registered;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        // The store file: the root node's record without a tag.
        ObjMStream s(bytes);
        SysObj root;
        root.read(s);
        SysObj copy(root);
        ObjMStream out;
        copy.write(out);
    }
    {
        ObjMStream s(bytes);
        std::unique_ptr<BaseObj> list(FileList::newFromStream(s));
        if (s.status == 0) static_cast<FileList*>(list.get())->keepInRange(4, 0, 0xFFFFFFFF);
    }
    {
        ObjMStream s(bytes);
        for (int i = 0; i < 64 && s.status == 0; ++i) {
            std::unique_ptr<BaseObj> obj(s.readObject());
            if (!obj && s.status == 0) break;
        }
    }
    return 0;
}
