/*
 * Checks the single-drive model and the current-directory calls. Only drive 1 exists, and the
 * drive map has only bit 0 set. DosSetCurrentDir accepts relative names, names with a drive prefix
 * and backslash-separated names. DosQueryCurrentDir returns the process's working directory
 * without its leading "/". _fullpath resolves names against the working directory into a
 * caller-supplied buffer. The fixture restores the working directory after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/pmdos.h"

namespace fs = std::filesystem;

namespace {

// Restores the current directory whatever the test did.
class DosDiskTest : public ::testing::Test {
protected:
    fs::path before = fs::current_path();
    void TearDown() override { fs::current_path(before); }
};

TEST_F(DosDiskTest, OneDrive) {
    ULONG disk = 0, map = 0;
    EXPECT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    // Drive 1 is current and the map has only its bit set, so _getdrive reports 1 and
    // _dos_setdrive reports a count of one drive.
    EXPECT_EQ(disk, 1u);
    EXPECT_EQ(map, 1u);
    EXPECT_EQ(DosSetDefaultDisk(1), NO_ERROR);
    EXPECT_EQ(DosSetDefaultDisk(3), ERROR_INVALID_DRIVE);
    EXPECT_EQ(_getdrive(), 1);
    unsigned count = 0;
    _dos_setdrive(1, &count);
    EXPECT_EQ(count, 1u);
}

TEST_F(DosDiskTest, CurrentDirectory) {
    const fs::path dir = fs::temp_directory_path() / ("kv_dosdisk_" + std::to_string(getpid()));
    fs::create_directories(dir / "Sub");
    EXPECT_EQ(DosSetCurrentDir(dir.c_str()), NO_ERROR);
    // The expected text comes from the path the process reports after the change, not from dir,
    // because that reported path can be resolved differently from the temporary path's text. The
    // same reason is behind the canonical comparisons below.
    const std::string expected = fs::current_path().string().substr(1); // no leading "/"

    char buffer[CCHMAXPATH];
    ULONG length = sizeof buffer;
    EXPECT_EQ(DosQueryCurrentDir(0, buffer, &length), NO_ERROR);
    EXPECT_EQ(buffer, expected);
    // The length returned counts the terminating zero.
    EXPECT_EQ(length, expected.size() + 1);
    // 3 bytes is too small, so the call fails and writes the needed size back into length. Drive 1
    // behaves like drive 0 here.
    length = 3;
    EXPECT_EQ(DosQueryCurrentDir(1, buffer, &length), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(length, expected.size() + 1);
    EXPECT_EQ(DosQueryCurrentDir(2, buffer, &length), ERROR_INVALID_DRIVE);

    // Relative, old-style and missing directories.
    EXPECT_EQ(DosSetCurrentDir("Sub"), NO_ERROR);
    EXPECT_EQ(fs::current_path(), fs::canonical(dir / "Sub"));
    // Starting in dir/Sub: ".." goes to dir, "Sub" back to dir/Sub, and the last ".." to dir
    // again. The "C:" prefix and the backslashes are accepted.
    EXPECT_EQ(DosSetCurrentDir("C:..\\Sub\\.."), NO_ERROR);
    EXPECT_EQ(fs::current_path(), fs::canonical(dir));
    EXPECT_EQ(DosSetCurrentDir("missing"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosSetCurrentDir(""), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosSetCurrentDir("c:"), NO_ERROR); // the drive's current directory: no change
    EXPECT_EQ(fs::current_path(), fs::canonical(dir));

    // The root: with its leading "/" removed, the reported directory is empty.
    EXPECT_EQ(DosSetCurrentDir("C:\\"), NO_ERROR);
    length = sizeof buffer;
    EXPECT_EQ(DosQueryCurrentDir(0, buffer, &length), NO_ERROR);
    EXPECT_STREQ(buffer, "");
    fs::current_path(before);
    fs::remove_all(dir);
}

TEST_F(DosDiskTest, FullPath) {
    char buffer[CCHMAXPATH];
    fs::current_path("/tmp");
    // With the working directory at /tmp: a\..\b.txt becomes /tmp/a/../b.txt, which folds to
    // /tmp/b.txt. A drive-prefixed absolute name keeps its trailing separator.
    EXPECT_STREQ(_fullpath(buffer, "a\\..\\b.txt", sizeof buffer), "/tmp/b.txt");
    EXPECT_STREQ(_fullpath(buffer, "C:\\DATA\\", sizeof buffer), "/DATA/");
    EXPECT_STREQ(_fullpath(buffer, "/", sizeof buffer), "/");
    // "/abc" needs 5 bytes with its terminator, so a size of 4 fails with nullptr. An empty name
    // or a null buffer also fails.
    EXPECT_EQ(_fullpath(buffer, "/abc", 4), nullptr);
    EXPECT_STREQ(_fullpath(buffer, "/abc", 5), "/abc");
    EXPECT_EQ(_fullpath(buffer, "", sizeof buffer), nullptr);
    EXPECT_EQ(_fullpath(nullptr, "x", 10), nullptr);
}

} // namespace
