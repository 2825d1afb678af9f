#include "foundation/keptcopy.h"

#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/fileaccess.h"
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

bool keptFromUserBySticky(const std::string& path) {
    struct stat entry {};
    struct stat directory {};
    const uid_t user = ::geteuid();
    const std::string::size_type slash = path.rfind('/');
    const std::string where =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    // The reason a failed copy gives is kept for its message.
    const int error = errno;
    const bool kept = user != 0 && ::lstat(path.c_str(), &entry) == 0 && entry.st_uid != user &&
                      ::stat(where.c_str(), &directory) == 0 && (directory.st_mode & S_ISVTX) &&
                      directory.st_uid != user;
    errno = error;
    return kept;
}

void giveKeptCopyAccess(int fd, const struct stat& file, const std::string& list) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return;
    const mode_t bits = file.st_mode & 0666; // a copy is run by nobody
    const auto takeList = [fd](const std::string& bytes) {
        return ::fsetxattr(fd, AccessListAttribute, bytes.data(), bytes.size(), 0) == 0;
    };
    // The file's owner and group: its own bits and list, exactly. A copy that cannot take the
    // list goes back to private, as the list may narrow what the bits allow.
    if ((made.st_uid == file.st_uid && made.st_gid == file.st_gid) ||
        ::fchown(fd, file.st_uid, file.st_gid) == 0) {
        if (::fchmod(fd, bits) == 0 && !list.empty() && !takeList(list)) (void)::fchmod(fd, 0600);
        return;
    }
    // The maker's copy: the file's bits and list would give the maker the owner's place and put
    // the file's owner among its group or everyone. The file's owner and those the file lets in
    // are named instead.
    const bool grouped =
        made.st_gid == file.st_gid || ::fchown(fd, static_cast<uid_t>(-1), file.st_gid) == 0;
    FileAccess access;
    if (!accessFrom(file.st_uid, file.st_gid, file.st_mode, list, &access)) return;
    if (takeList(accessListBytes(
            accessForCopyOf(access, made.st_uid, grouped ? file.st_gid : made.st_gid))))
        return;
    // No access lists here; a file that has one all the same keeps the copy private.
    if (!list.empty()) return;
    if (grouped) {
        (void)::fchmod(fd, bits);
        return;
    }
    // The copy's group may be anyone's but the file's: its members, and everyone else, get what
    // the file lets both its group and everyone.
    const mode_t shared = (bits >> 3) & bits & 06;
    (void)::fchmod(fd, S_IRUSR | S_IWUSR | (shared << 3) | shared);
}
