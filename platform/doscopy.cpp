/*
 * Copies one host file to another through a temporary file in the target's directory, so the
 * target name only ever shows a finished copy. DosCopy maps both names to host paths and checks
 * the source, the target and the target directory. It streams the bytes with copyBytes and gives
 * the copy the source's mode and times. moveInPlace then renames the copy over or beside the
 * target. Any failure after the temporary exists removes it.
 */
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/hostpath.h"
#include "platform/pmdos.h"

namespace {

// A descriptor closed on every way out.
struct FileHandle {
    int fd = -1;
    ~FileHandle() {
        if (fd >= 0) close(fd);
    }
};

APIRET copyBytes(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0) return NO_ERROR;
        if (got < 0) {
            if (errno == EINTR) continue;
            return ERROR_READ_FAULT;
        }
        // write may take fewer bytes than asked, so the rest of the chunk is written from done
        // onward until all got bytes are out.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return ERROR_WRITE_FAULT;
            }
            done += put;
        }
    }
}

// Puts the finished copy in place; without replace, an existing target is never overwritten,
// even one that appeared while copying.
APIRET moveInPlace(const std::string& temporary, const std::string& target, bool replace) {
    if (replace)
        return rename(temporary.c_str(), target.c_str()) == 0 ? NO_ERROR : ERROR_ACCESS_DENIED;
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return NO_ERROR;
    if (errno == EEXIST) return ERROR_FILE_EXISTS;
    // EINVAL or ENOSYS mean the no-replace flag itself is unsupported; any other error is a real
    // failure.
    if (errno != EINVAL && errno != ENOSYS) return ERROR_ACCESS_DENIED;
    // A file system without the no-replace rename: a hard link refuses an existing name too.
    if (link(temporary.c_str(), target.c_str()) != 0)
        return errno == EEXIST ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED;
    // The link already gives the target its name, so dropping the temporary name completes the
    // move.
    unlink(temporary.c_str());
    return NO_ERROR;
}

} // namespace

APIRET DosCopy(PCSZ source, PCSZ target, ULONG option) {
    if (!source || !target || !*source || !*target) return ERROR_INVALID_PARAMETER;
    const std::string from = hostPath(source);
    const std::string to = hostPath(target);
    const bool replace = (option & DCPY_EXISTING) != 0;

    struct stat sourceInfo {};
    if (stat(from.c_str(), &sourceInfo) != 0 || S_ISDIR(sourceInfo.st_mode))
        return ERROR_FILE_NOT_FOUND;
    struct stat targetInfo {};
    if (stat(to.c_str(), &targetInfo) == 0) {
        if (S_ISDIR(targetInfo.st_mode)) return ERROR_ACCESS_DENIED;
        // Same device and inode means source and target are one file, and copying a file onto
        // itself is refused.
        if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino)
            return ERROR_ACCESS_DENIED;
        if (!replace) return ERROR_FILE_EXISTS;
    }

    std::string_view directory, name;
    splitPath(to, directory, name);
    if (name.empty()) return ERROR_ACCESS_DENIED;
    struct stat directoryInfo {};
    const std::string directoryName = directory.empty() ? std::string(".") : std::string(directory);
    if (stat(directoryName.c_str(), &directoryInfo) != 0 || !S_ISDIR(directoryInfo.st_mode))
        return ERROR_PATH_NOT_FOUND;

    FileHandle in{open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return ERROR_ACCESS_DENIED;
    // The temporary is a hidden name built from the target's directory and name, with a suffix
    // that mkostemp fills in to make it unique.
    std::string temporary = std::string(directory) + "." + std::string(name) + ".copy-XXXXXX";
    FileHandle out{mkostemp(temporary.data(), O_CLOEXEC)};
    if (out.fd < 0) return ERROR_ACCESS_DENIED;

    APIRET rc = copyBytes(in.fd, out.fd);
    if (rc == NO_ERROR) {
        fchmod(out.fd, sourceInfo.st_mode & 07777);
        const timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
        futimens(out.fd, times);
        // close can report a delayed write error, so its result counts; fd is cleared so
        // FileHandle does not close it a second time.
        if (close(out.fd) != 0) rc = ERROR_WRITE_FAULT;
        out.fd = -1;
    }
    if (rc == NO_ERROR) rc = moveInPlace(temporary, to, replace);
    if (rc != NO_ERROR) unlink(temporary.c_str());
    return rc;
}
