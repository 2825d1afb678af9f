#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// A scratch directory of its own under the system's temporary directory, named after its owner,
// the process and a counter (test programs running side by side, and two directories of one
// program, never share one), removed with what it holds when the object goes. The test helpers
// of each layer build their scratch directories on it.
//
// A test that runs work as another user (childprocess::runUnprivileged) asks for a directory that
// other users can reach (ReachedByOthers): the system's temporary directory of a test (TMPDIR, a
// folder of the build tree) lies inside the clone, which may be a directory other users may not
// enter (root's home, a "mktemp -d" directory). Such a directory is made under /tmp, or else
// /var/tmp, never under TMPDIR, private (0700) and owned by the user running the tests: the test
// opens it to the other user as it needs (chmod, chown). made() is false when no directory that
// other users can reach could be made; the test skips then (GTEST_SKIP, saying so).
class ScratchDirectory {
public:
    enum Reach { OwnerOnly, ReachedByOthers };

    // prefix names the directory's owner, e.g. "kv_stringcol".
    explicit ScratchDirectory(const std::string& prefix, Reach reach = OwnerOnly) {
        if (reach == ReachedByOthers) {
            for (const char* base : {"/tmp", "/var/tmp"})
                if (reachedByOthers(base)) {
                    std::string name = std::string(base) + "/" + prefix + "_XXXXXX";
                    if (::mkdtemp(name.data())) {
                        path_ = name;
                        return;
                    }
                }
            return;
        }
        path_ = std::filesystem::temp_directory_path() /
                (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDirectory() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // False only for a directory ReachedByOthers that could not be made.
    bool made() const { return !path_.empty(); }
    const std::filesystem::path& directory() const { return path_; }

private:
    // Whether every user may pass through the directory and each directory above it.
    static bool reachedByOthers(std::filesystem::path directory) {
        for (;; directory = directory.parent_path()) {
            struct stat info {};
            if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
                !(info.st_mode & S_IXOTH))
                return false;
            if (directory == directory.parent_path()) return true;
        }
    }

    std::filesystem::path path_;
    static inline std::atomic<int> counter_{0};
};

// The foundation tests' scratch directory.
class TempDir : public ScratchDirectory {
public:
    explicit TempDir(const std::string& prefix = "kv_test", Reach reach = OwnerOnly)
        : ScratchDirectory(prefix, reach) {}

    // Writes a file of the given bytes in the directory and answers its path.
    std::string file(const std::string& name, const std::string& content) const {
        const std::string p = path(name);
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // The path of a name in the directory (the directory itself for an empty name).
    std::string path(const std::string& name = "") const { return (directory() / name).string(); }
};
