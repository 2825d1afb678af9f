#include "shell/atomicfile.h"

#include <cstdio>
#include <string>

#include "foundation/filesync.h"
#include "foundation/objstream.h"

bool writeFileAtomically(const char* file, const std::function<bool(ObjFStream&)>& writer) {
    if (!file || !*file) return false;
    const std::string temporary = std::string(file) + ".tmp";
    bool written = false;
    {
        ObjFStream stream(temporary.c_str(), std::ios::in | std::ios::out | std::ios::trunc);
        if (!stream.isOpen()) return false;
        written = writer(stream) && stream.ok();
        stream.stream().flush();
        // A failed flush on close (a full disk) shows as a failed stream.
        written = stream.close() && written && !stream.stream().fail();
    }
    // On the disk before the rename, so that a power cut cannot leave an empty file in its place.
    if (written && syncFileToDisk(temporary.c_str()) && std::rename(temporary.c_str(), file) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}
