#pragma once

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
class ScratchDirectory {
public:
    // prefix names the directory's owner, e.g. "kv_stringcol".
    explicit ScratchDirectory(const std::string& prefix) {
        path_ = std::filesystem::temp_directory_path() /
                (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& directory() const { return path_; }

private:
    std::filesystem::path path_;
    static inline std::atomic<int> counter_{0};
};

// The foundation tests' scratch directory.
class TempDir : public ScratchDirectory {
public:
    explicit TempDir(const std::string& prefix = "kv_test") : ScratchDirectory(prefix) {}

    // Writes a file of the given bytes in the directory and answers its path.
    std::string file(const std::string& name, const std::string& content) const {
        const std::string p = path(name);
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // The path of a name in the directory (the directory itself for an empty name).
    std::string path(const std::string& name = "") const { return (directory() / name).string(); }
};
