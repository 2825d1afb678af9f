/*
 * Checks DosCopy against real files in a private temporary directory. Each test writes its
 * sources, calls DosCopy, then compares the copied bytes, the last-write time and the return code.
 * The fixture's entry count shows that the directory holds only the files the test made plus
 * "sub", so neither failed nor successful copies may leave anything else behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/pmdos.h"

namespace fs = std::filesystem;

namespace {

class DosCopyTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // The process id and the test name make the directory unique, so parallel runs and
        // separate tests never share files. remove_all then clears anything a crashed earlier run
        // left.
        dir = fs::temp_directory_path() /
              ("kv_doscopy_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const fs::path& file, const std::string& text) {
        // Binary mode writes the string's bytes unchanged, including the zero bytes of the large
        // test file.
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // No temporary copies are left behind.
    size_t entries() { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
};

TEST_F(DosCopyTest, CopiesContentAndTime) {
    // 300 KiB of i*7 bytes, wrapped to char, is not uniform and includes zero bytes, so a copy
    // that truncated, reordered or stopped at a zero would not compare equal.
    std::string big(300 * 1024, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    write(dir / "a.bin", big);
    // The stamp is set 48 hours into the past, so a copy that kept the current time instead of the
    // source's would fail the check below.
    const auto stamp = fs::last_write_time(dir / "a.bin") - std::chrono::hours(48);
    fs::last_write_time(dir / "a.bin", stamp);

    EXPECT_EQ(DosCopy((dir / "a.bin").c_str(), (dir / "b.bin").c_str(), 0), NO_ERROR);
    EXPECT_EQ(read(dir / "b.bin"), big);
    EXPECT_EQ(fs::last_write_time(dir / "b.bin"), stamp);
    // a.bin, b.bin and the "sub" directory: nothing more.
    EXPECT_EQ(entries(), 3u);
}

TEST_F(DosCopyTest, ReplacesOnlyWhenAsked) {
    write(dir / "a.txt", "new");
    write(dir / "b.txt", "old");
    // Without DCPY_EXISTING an existing target is refused and its old content stays.
    EXPECT_EQ(DosCopy((dir / "a.txt").c_str(), (dir / "b.txt").c_str(), 0), ERROR_FILE_EXISTS);
    EXPECT_EQ(read(dir / "b.txt"), "old");
    EXPECT_EQ(DosCopy((dir / "a.txt").c_str(), (dir / "b.txt").c_str(), DCPY_EXISTING), NO_ERROR);
    EXPECT_EQ(read(dir / "b.txt"), "new");
    EXPECT_EQ(entries(), 3u);
}

TEST_F(DosCopyTest, Refusals) {
    write(dir / "a.txt", "text");
    const std::string a = (dir / "a.txt").string();
    EXPECT_EQ(DosCopy((dir / "none").c_str(), (dir / "x").c_str(), 0), ERROR_FILE_NOT_FOUND);
    // A directory given as the source counts as not found, not as a file to copy.
    EXPECT_EQ(DosCopy((dir / "sub").c_str(), (dir / "x").c_str(), 0), ERROR_FILE_NOT_FOUND);
    // Copying a file onto itself is refused even when replacing is allowed.
    EXPECT_EQ(DosCopy(a.c_str(), a.c_str(), DCPY_EXISTING), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosCopy(a.c_str(), (dir / "sub").c_str(), DCPY_EXISTING), ERROR_ACCESS_DENIED);
    // The target's parent directory "no" does not exist, which gives a path error rather than a
    // file error.
    EXPECT_EQ(DosCopy(a.c_str(), (dir / "no" / "x").c_str(), 0), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosCopy(nullptr, a.c_str(), 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosCopy(a.c_str(), "", 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(read(dir / "a.txt"), "text");
    // Only a.txt and "sub": none of the refused calls created a target.
    EXPECT_EQ(entries(), 2u);
}

TEST_F(DosCopyTest, OldStyleNames) {
    write(dir / "sub" / "RUN1.ASC", "data");
    // dir.string() is absolute, so the name is "C:/..." followed by backslash-separated parts.
    // DosCopy is expected to drop the drive prefix and treat backslashes as separators.
    const std::string from = "C:" + dir.string() + "\\sub\\RUN1.ASC";
    const std::string to = "C:" + dir.string() + "\\copy.asc";
    EXPECT_EQ(DosCopy(from.c_str(), to.c_str(), 0), NO_ERROR);
    EXPECT_EQ(read(dir / "copy.asc"), "data");
}

} // namespace
