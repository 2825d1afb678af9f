#pragma once

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/savetesting.h"
#include "foundation/tests/childprocess.h"
#include "foundation/unfinishedsave.h"

// Files of the program that a save cut short left marked (unfinishedsave.h), for the tests of
// their readers: one that the next open can finish, and one that it must refuse.
namespace markedfile {

// The file's bytes; empty when it cannot be read.
inline std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Whether the file starts with the marker of a save cut short.
inline bool isMarked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool marked = fd >= 0 && !unfinishedCopyNamedIn(fd).empty();
    if (fd >= 0) ::close(fd);
    return marked;
}

// The copy that the marker of the file names; empty when it carries none.
inline std::string copyNamedIn(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string copy = fd >= 0 ? unfinishedCopyNamedIn(fd) : std::string();
    if (fd >= 0) ::close(fd);
    return copy;
}

// Runs save in a child process that the system kills just after the save's marker went into the
// file at path and the first block of the new bytes followed it: the file is left marked, its
// whole new version in the copy beside it, as by a power cut. The file (which holds its old
// version) is given secondName as a second name first, so that the save writes into the file
// rather than replace it; a secondName in another directory is a file of two names there. The
// new version must be longer than the marker, as the files of these tests are. True when the file
// is marked and its copy is there.
inline bool cutShort(const std::string& path, const std::string& secondName,
                     const std::function<bool()>& save) {
    struct stat info {};
    struct stat second {};
    if (::stat(path.c_str(), &info) != 0) return false;
    if (::stat(secondName.c_str(), &second) != 0 || second.st_ino != info.st_ino)
        if (::link(path.c_str(), secondName.c_str()) != 0) return false;
    const pid_t child = childprocess::start([&] {
        savetesting::blockBytes = 16;
        savetesting::hook = [](savetesting::Point point, long count) {
            if (point == savetesting::Point::BlockWritten && count == 1) ::raise(SIGKILL);
        };
        return save() ? 1 : 0;
    });
    if (child < 0 || childprocess::wait(child).signal != SIGKILL) return false;
    const std::string copy = copyNamedIn(path);
    return !copy.empty() && ::access(copy.c_str(), F_OK) == 0;
}

// cutShort of a plain save of the bytes.
inline bool cutShortWrite(const std::string& path, const std::string& secondName,
                          const std::string& bytes) {
    return cutShort(path, secondName, [&] {
        return writeFileAtomically(path.c_str(), [&bytes](ObjFStream& file) {
            file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return true;
        });
    });
}

// Writes at path a file that no open can finish: a marker naming a copy that is not there (as
// when the copy was removed by hand), then the tail. Answers the bytes written, which every
// reader must leave as they are.
inline std::string writeDamaged(const std::string& path, const std::string& tail = "old bytes") {
    const std::string named = path.substr(0, path.rfind('/') + 1) + ".gone.kv0.unfinished";
    std::string bytes(UnfinishedMagic);
    const auto length = static_cast<std::uint32_t>(named.size());
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
    bytes += named + tail;
    writeBytes(path, bytes);
    return bytes;
}

// The words of the refusal of a file that writeDamaged made.
constexpr const char* DamagedWords = "is damaged: a save of it was cut short";

} // namespace markedfile
