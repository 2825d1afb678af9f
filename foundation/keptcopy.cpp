#include "foundation/keptcopy.h"

#include <cerrno>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/sidename.h"

bool keepCopy(const std::string& file, const std::string& ending, const std::string& bytes,
              std::string* used) {
    return withSideName(
        file, ending,
        [&](const std::string& side) {
            // What killed copies of it left goes first, as for any save.
            removeLeftTemporaries(side);
            bool written = false;
            int why = 0;
            {
                errno = 0;
                FileReplacement copy(side, file);
                written = copy.write([&bytes](ObjFStream& out) {
                    out.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                    return true;
                }) && copy.commit();
                why = errno;
            }
            // Removing the temporary of a failed copy does not change the reason it failed.
            errno = why;
            return written;
        },
        used);
}
