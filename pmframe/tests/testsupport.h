#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <unistd.h>

#include "foundation/classregistry.h"
#include "foundation/collection.h"
#include "foundation/str.h"
#include "pmframe/filelist.h"
#include "pmframe/filerec.h"
#include "pmframe/libraryclasses.h"
#include "pmframe/structobj.h"
#include "pmframe/sysobj.h"

namespace testsupport {

// Bytes written out one by one.
inline std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// A little-endian int32 or uint16.
inline std::string i32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return bytes({static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                  static_cast<int>((u >> 16) & 0xFF), static_cast<int>(u >> 24)});
}
inline std::string u16(uint16_t v) {
    return bytes({v & 0xFF, v >> 8});
}

// The registry as the program fills it, with the classes of the store and the file lists.
inline void registerClasses() {
    freeClassRegistry();
    registerLibraryClasses();
}

// A fresh directory, removed with everything in it at the end.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& tag) {
        path = std::filesystem::temp_directory_path() /
               ("kv_pmframe_" + tag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

inline void writeFile(const std::string& name, const std::string& content) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
