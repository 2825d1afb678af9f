/*
 * Tests searchDirectory against a scratch directory rebuilt for each test. The tests cover
 * wildcard patterns matched without regard to case, attribute masks that let in directories,
 * dot-files and the pipe, and the fields of each entry. They also cover old-style paths with
 * backslashes and a drive, and the ok flag a missing directory clears. attributesAccepted is also
 * tested on its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dirsearch.h"
#include "platform/fatdate.h"

namespace fs = std::filesystem;

namespace {

// A scratch directory with a few files, a subdirectory, a hidden file and a pipe.
class DirSearchTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // The process id and test name keep concurrent runs and tests apart; remove_all clears
        // anything a crashed run left behind.
        dir = fs::temp_directory_path() /
              ("kv_dirsearch_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "SubDir");
        fs::create_directories(dir / "sub.d");
        write("B.ASC", "12345");
        write("a.asc", "");
        write("OLD.EXP", "x");
        write("new.expm", "xy");
        write("README", "r");
        write(".hidden", "h");
        // The pipe is neither a regular file nor a directory, so only mask bit 0x04 admits it.
        ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
        // Without owner write permission README is reported read-only, attribute bit 0x01.
        fs::permissions(dir / "README", fs::perms::owner_write, fs::perm_options::remove);
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const char* name, const char* text) { std::ofstream(dir / name) << text; }

    // Collecting into a set makes the comparisons independent of the order searchDirectory
    // returns.
    std::set<std::string> names(const std::string& pattern, unsigned mask) {
        std::set<std::string> out;
        for (const DirEntry& e : searchDirectory((dir / pattern).string(), mask))
            out.insert(e.name);
        return out;
    }
};

using Names = std::set<std::string>;

TEST_F(DirSearchTest, PatternsAndMasks) {
    // Mask 0 leaves out directories, dot-files and the pipe; "*.*" still matches README, which has
    // no dot.
    EXPECT_EQ(names("*.*", 0), (Names{"B.ASC", "OLD.EXP", "README", "a.asc", "new.expm"}));
    EXPECT_EQ(names("*.*", 0x10), (Names{".", "..", "B.ASC", "OLD.EXP", "README", "SubDir", "a.asc",
                                         "new.expm", "sub.d"}));
    // "*." takes only names without an extension, so sub.d is excluded while SubDir and README
    // match.
    EXPECT_EQ(names("*.", 0x10), (Names{"README", "SubDir"}));
    // The trailing ? also matches nothing, so OLD.EXP is found along with new.expm.
    EXPECT_EQ(names("*.exp?", 0), (Names{"OLD.EXP", "new.expm"}));
    EXPECT_EQ(names("*.ASC", 0), (Names{"B.ASC", "a.asc"}));
    EXPECT_EQ(names("*.*", 0x02),
              (Names{".hidden", "B.ASC", "OLD.EXP", "README", "a.asc", "new.expm"}));
    EXPECT_EQ(names("p*", 0), Names{});
    EXPECT_EQ(names("p*", 0x04), Names{"pipe"});
    EXPECT_EQ(names("readme", 0), Names{"README"});
}

TEST_F(DirSearchTest, EntryFields) {
    const auto entries = searchDirectory((dir / "*.*").string(), 0x10);
    ASSERT_FALSE(entries.empty());
    // Sorted by name in byte order.
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].name, entries[i].name);

    const FatStamp now = fatStampFromTime(std::time(nullptr));
    for (const DirEntry& e : entries) {
        SCOPED_TRACE(e.name);
        const bool directory =
            e.name == "." || e.name == ".." || e.name == "SubDir" || e.name == "sub.d";
        EXPECT_EQ(e.isDirectory(), directory);
        // Only regular files carry the archive bit 0x20.
        EXPECT_EQ(e.attributes & 0x20, directory ? 0 : 0x20); // archive on files
        EXPECT_EQ(e.attributes & 0x01, e.name == "README" ? 0x01 : 0);
        if (directory) {
            EXPECT_EQ(e.size, 0u);
        }
        // Written just now: today's date (the test may straddle midnight by a day at most).
        EXPECT_LE(e.fatDate, now.date);
        EXPECT_GE(e.fatDate + 1, now.date);
    }
    const auto b = std::find_if(entries.begin(), entries.end(),
                                [](const DirEntry& e) { return e.name == "B.ASC"; });
    ASSERT_NE(b, entries.end());
    EXPECT_EQ(b->size, 5u);
    EXPECT_EQ(b->attributes, 0x20);
}

TEST_F(DirSearchTest, OldStylePatternsAndMissingDirectories) {
    // Backslashes are separators and the drive is ignored.
    const std::string oldStyle = "C:" + dir.string() + "\\*.ASC";
    EXPECT_EQ(searchDirectory(oldStyle, 0).size(), 2u);

    bool ok = true;
    // A missing directory gives an empty result and clears ok.
    EXPECT_TRUE(searchDirectory((dir / "missing" / "*.*").string(), 0x10, &ok).empty());
    EXPECT_FALSE(ok);
    // An empty name part finds nothing, yet ok stays true because the directory exists.
    EXPECT_TRUE(searchDirectory(dir.string() + "/", 0x10, &ok).empty());
    EXPECT_TRUE(ok);

    // Without a directory the search looks in the current directory.
    const fs::path before = fs::current_path();
    // Changing the process's working directory affects every later test, hence the restore at once
    // afterwards.
    fs::current_path(dir);
    EXPECT_EQ(searchDirectory("*.exp?", 0).size(), 2u);
    fs::current_path(before);
}

TEST(DirSearch, AttributeMaskRule) {
    // Read-only 0x01 and archive 0x20 never need the mask; every other bit set on the entry must
    // also be set in the mask.
    EXPECT_TRUE(attributesAccepted(0x21, 0));  // read-only archive: always found
    EXPECT_FALSE(attributesAccepted(0x10, 0)); // directory
    EXPECT_TRUE(attributesAccepted(0x10, 0x10));
    EXPECT_FALSE(attributesAccepted(0x12, 0x10)); // hidden directory needs the hidden bit too
    EXPECT_TRUE(attributesAccepted(0x12, 0x12));
    EXPECT_FALSE(attributesAccepted(0x04, 0x10));
}

} // namespace
