#include "foundation/savedfileopen.h"

#include "foundation/atomicfile.h"
#include "foundation/str.h"
#include "foundation/unfinishedsave.h"

SavedFileOpen openSavedFile(const std::string& path) {
    SavedFileOpen opened;
    if (path.empty()) return opened;
    const UnfinishedSave left = finishUnfinishedSave(path);
    if (!left.whole) {
        // The cleaners would only try the finish again, and wait for a busy file again.
        opened.readable = false;
        opened.refusal = unfinishedSaveMessage(Str::fullPath(path.c_str()).text(), left);
        return opened;
    }
    removeLeftTemporaries(path);
    return opened;
}
