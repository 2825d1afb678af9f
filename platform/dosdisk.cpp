/*
 * Presents the host's working directory as the current directory of a single drive, number 1.
 * Directory queries return getcwd's result without its leading slash. Setting the directory goes
 * through hostPath and chdir. The drive calls report drive 1 as the only drive.
 */
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/hostpath.h"
#include "platform/pmdos.h"

namespace {

// The one drive of this system.
constexpr ULONG OnlyDrive = 1;

std::string currentDirectory() {
    std::string buffer(256, '\0');
    // getcwd fails with ERANGE when the buffer is too short, so the buffer doubles (256, 512,
    // 1024, ...) until the path fits; any other error gives an empty string.
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

} // namespace

APIRET DosQueryCurrentDir(ULONG disk, PSZ buffer, ULONG* length) {
    if (!length) return ERROR_INVALID_PARAMETER;
    if (disk != 0 && disk != OnlyDrive) return ERROR_INVALID_DRIVE;
    std::string directory = currentDirectory();
    if (directory.empty()) return ERROR_PATH_NOT_FOUND;
    directory.erase(0, 1); // the leading "/"
    // needed counts the terminating NUL: for /home/a the answer is home/a and needed is 7.
    const ULONG needed = static_cast<ULONG>(directory.size() + 1);
    // A null or short buffer gets the required size back in length, so the caller can allocate and
    // ask again.
    if (!buffer || *length < needed) {
        *length = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(buffer, directory.c_str(), needed);
    *length = needed;
    return NO_ERROR;
}

APIRET DosSetCurrentDir(PCSZ path) {
    if (!path || !*path) return ERROR_PATH_NOT_FOUND;
    const std::string host = hostPath(path);
    // A bare drive ("C:") names that drive's current directory, which is the current one.
    if (host.empty()) return NO_ERROR;
    return chdir(host.c_str()) == 0 ? NO_ERROR : ERROR_PATH_NOT_FOUND;
}

APIRET DosQueryCurrentDisk(ULONG* disk, ULONG* driveMap) {
    if (!disk || !driveMap) return ERROR_INVALID_PARAMETER;
    *disk = OnlyDrive;
    *driveMap = 1u << (OnlyDrive - 1);
    return NO_ERROR;
}

APIRET DosSetDefaultDisk(ULONG disk) {
    return disk == OnlyDrive ? NO_ERROR : ERROR_INVALID_DRIVE;
}

int _getdrive() {
    return static_cast<int>(OnlyDrive);
}

void _dos_setdrive(unsigned, unsigned* count) {
    if (count) *count = 1;
}

char* _fullpath(char* buffer, const char* path, std::size_t size) {
    if (!buffer || !path || !*path) return nullptr;
    const std::string full = absoluteHostPath(path);
    if (full.empty() || full.size() + 1 > size) return nullptr;
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    return buffer;
}
