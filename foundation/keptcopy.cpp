#include "foundation/keptcopy.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/savenames.h"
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

bool keptFromUserBySticky(const std::string& path) {
    struct stat entry {};
    struct stat directory {};
    const uid_t user = ::geteuid();
    const std::string where = directoryOf(path);
    // The reason a failed copy gives is kept for its message.
    const int error = errno;
    // Whoever may replace it otherwise, a copy never takes the place of what is no file nor
    // link: a directory cannot be, and a FIFO or device of another user is none of the file's.
    const bool kept = ::lstat(path.c_str(), &entry) == 0 && entry.st_uid != user &&
                      ::stat(where.c_str(), &directory) == 0 && (directory.st_mode & S_ISVTX) &&
                      ((user != 0 && directory.st_uid != user) ||
                       (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)));
    errno = error;
    return kept;
}
