/*
 * Checks how DOS-style paths become host paths. A drive letter and its colon are dropped and
 * backslashes turn into slashes. The absolute form resolves . and .. against the current
 * directory, and splitPath cuts a path into directory and name after its last separator or drive
 * colon.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/hostpath.h"

namespace {

TEST(HostPath, DropsDriveAndTurnsBackslashes) {
    EXPECT_EQ(hostPath("C:\\DATA\\RUN1.TD"), "/DATA/RUN1.TD");
    // A drive without a backslash after it leaves the path relative.
    EXPECT_EQ(hostPath("c:data\\x.asc"), "data/x.asc");
    EXPECT_EQ(hostPath("data\\x.asc"), "data/x.asc");
    EXPECT_EQ(hostPath("/home/u/x.asc"), "/home/u/x.asc");
    // A digit before the colon is not a drive, so the path is unchanged.
    EXPECT_EQ(hostPath("1:x"), "1:x");
    EXPECT_EQ(hostPath(""), "");
    EXPECT_TRUE(hasDrivePrefix("z:"));
    EXPECT_FALSE(hasDrivePrefix("z"));
    // A drive prefix counts only at the very start.
    EXPECT_FALSE(hasDrivePrefix("/c:"));
}

TEST(HostPath, AbsoluteForm) {
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(absoluteHostPath("a/./b/../c"), cwd + "/a/c");
    // A trailing separator survives as a trailing slash, and .. above the root stays at the root.
    EXPECT_EQ(absoluteHostPath("C:\\DATA\\..\\RUN\\"), "/RUN/");
    EXPECT_EQ(absoluteHostPath("/../x"), "/x");
    EXPECT_EQ(absoluteHostPath("C:\\"), "/");
    EXPECT_EQ(absoluteHostPath("//a//b"), "/a/b");
    EXPECT_EQ(absoluteHostPath(""), "");
}

TEST(HostPath, Split) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\DATA\\*.ASC", "C:\\DATA\\", "*.ASC"},
        {"/tmp/x/*.*", "/tmp/x/", "*.*"},
        {"*.expm", "", "*.expm"},
        {"C:*.*", "C:", "*.*"},
        {"/", "/", ""},
        {"dir/", "dir/", ""},
    };
    for (const Case& c : cases) {
        std::string_view directory, name;
        splitPath(c.path, directory, name);
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

} // namespace
