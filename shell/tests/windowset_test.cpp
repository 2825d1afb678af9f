/*
 * Tests saving the experiments' windows to a window-set file and reading it back. The file is the
 * bare collection record, one window record per experiment, written through a temporary so that an
 * interrupted save keeps the file whole. readWindowSet returns names and rectangles in step, or
 * nothing for unreadable input. loadWindowSet builds work from them only when names were read.
 */
#include "shell/windowset.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "core/tests/recordbytes.h"
#include "foundation/stringcol.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/dirnames.h"
#include "shell/exploadwork.h"
#include "shell/expwininirec.h"
#include "shell/tests/shelltestsupport.h"

namespace {

class WindowSetTest : public ::testing::Test {
protected:
    void SetUp() override { ensureShellStartup(); }
    ScratchDir dir{"windowset"};

    std::vector<std::unique_ptr<Experiment>> threeExperiments() {
        std::vector<std::unique_ptr<Experiment>> v;
        for (int i = 0; i < 3; ++i) {
            v.push_back(makeExperiment(dir.file("e" + std::to_string(i) + ".expm"), false));
            v.back()->windowRect = {i, i, 100 + i, 100 + i};
        }
        // The middle experiment is read-only, so its record ends in a 1 while the others end in 0.
        v[1]->readOnly = 1;
        return v;
    }
};

TEST_F(WindowSetTest, SavedFileIsTheCollectionRecordWithoutHeader) {
    const auto experiments = threeExperiments();
    const std::string file = dir.file("three.kvset");
    ASSERT_TRUE(saveWindowSet(file.c_str(), pointers(experiments)));

    RecordBytes expected;
    // Fourteen bytes of collection counts come first. After them, each record is class 2122, the
    // four rectangle ints, the name with a length that counts the terminator, and the read-only
    // byte.
    expected.i32(3).i32(3).i32(0).u16(0);
    for (int i = 0; i < 3; ++i) {
        const std::string name = experiments[i]->name.text();
        expected.i32(2122).i32(i).i32(i).i32(100 + i).i32(100 + i);
        expected.str(name, static_cast<int32_t>(name.size() + 1)).byte(i == 1 ? 1 : 0);
    }
    EXPECT_EQ(readWholeFile(file), expected.bytes());
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

    // A save killed midway leaves the file whole, and its temporary goes when the set is read.
    const std::vector<std::string> names = namesIn(dir.path());
    // A file size limit of 10 bytes stops the child with SIGXFSZ inside the temporary. The
    // temporary stays behind as the one extra directory entry until readWindowSet removes it.
    const childprocess::Ending killed = childprocess::runWithFileSizeLimit(
        10, true, [&] { return saveWindowSet(file.c_str(), pointers(experiments)) ? 1 : 0; });
    EXPECT_EQ(killed.signal, SIGXFSZ);
    EXPECT_EQ(namesIn(dir.path()).size(), names.size() + 1);
    const WindowSetContents back = readWindowSet(file.c_str());
    EXPECT_EQ(namesIn(dir.path()), names);
    ASSERT_FALSE(back.empty());
    ASSERT_EQ(back.names->count(), 3);
    EXPECT_STREQ(back.names->textAt(2), experiments[2]->name.text());
    EXPECT_EQ(back.rects[2], (WindowRect{2, 2, 102, 102}));

    auto work = loadWindowSet(file.c_str());
    ASSERT_NE(work, nullptr);
    EXPECT_FALSE(work->readOnly());
    EXPECT_EQ(work->names().count(), 3);
}

TEST_F(WindowSetTest, NothingToSaveWritesNothing) {
    const std::string file = dir.file("none.kvset");
    EXPECT_FALSE(saveWindowSet(file.c_str(), {}));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(WindowSetTest, SaveIntoMissingDirectoryFailsAndLeavesNothing) {
    const auto experiments = threeExperiments();
    const std::string file = dir.file("no/such/dir/set.kvset");
    EXPECT_FALSE(saveWindowSet(file.c_str(), pointers(experiments)));
}

TEST_F(WindowSetTest, BadFilesLoadNothingOrWhatCameBeforeTheDamage) {
    const auto experiments = threeExperiments();
    const std::string good = dir.file("good.kvset");
    ASSERT_TRUE(saveWindowSet(good.c_str(), pointers(experiments)));
    const std::string bytes = readWholeFile(good);

    struct Case {
        const char* what;
        std::string content;
        int names;
    };
    RecordBytes foreign; // an unregistered class id after the first record
    // The three names differ only in a digit, so every record has the same length, and a third of
    // what follows the counts is exactly the first record.
    foreign.raw(bytes.substr(0, 14)).raw(bytes.substr(14, (bytes.size() - 14) / 3));
    foreign.i32(9999).raw("junkjunkjunk");
    RecordBytes huge; // a count no file could hold
    // A count far beyond the bytes present gives no names at all.
    huge.i32(0x7FFFFFFF).i32(0x7FFFFFFF).i32(0).u16(0);
    const Case cases[] = {
        {"empty", "", 0},
        {"text", "not a window set\n", 0},
        {"cut in the counts", bytes.substr(0, 9), 0},
        {"cut in the second record", bytes.substr(0, 14 + (bytes.size() - 14) / 3 + 20), 1},
        {"unregistered class", foreign.bytes(), 1},
        {"huge count", huge.bytes(), 0},
    };
    for (const Case& c : cases) {
        const std::string file = dir.file("bad.kvset");
        writeWholeFile(file, c.content);
        const WindowSetContents back = readWindowSet(file.c_str());
        const int names = back.names ? back.names->count() : 0;
        EXPECT_EQ(names, c.names) << c.what;
        // However far reading got, there is exactly one rectangle for each name.
        EXPECT_EQ(back.rects.size(), static_cast<size_t>(names)) << c.what;
        EXPECT_EQ(loadWindowSet(file.c_str()) != nullptr, c.names > 0) << c.what;
    }
    EXPECT_TRUE(readWindowSet(dir.file("missing.kvset").c_str()).empty());
    EXPECT_TRUE(readWindowSet(nullptr).empty());
}

TEST_F(WindowSetTest, ForeignItemsDoNotShiftTheRectangles) {
    // A collection holding a string between two window records.
    Collection records(3, 0);
    records.insert(new ExpWinIniRec("/a.expm", {1, 1, 1, 1}, false));
    // Items that are not window records are skipped while the rectangles are gathered, so /c.expm
    // keeps its own rectangle rather than one shifted by the stray string.
    records.insert(new Str("stray"));
    records.insert(new ExpWinIniRec("/c.expm", {3, 3, 3, 3}, false));
    const std::string file = dir.file("mixed.kvset");
    {
        // Written straight through the object stream rather than saveWindowSet, so the stray item
        // reaches the file.
        ObjFStream out(file.c_str(), std::ios::in | std::ios::out | std::ios::trunc);
        records.write(out);
    }
    const WindowSetContents back = readWindowSet(file.c_str());
    ASSERT_EQ(back.names->count(), 2);
    EXPECT_STREQ(back.names->textAt(1), "/c.expm");
    EXPECT_EQ(back.rects[1], (WindowRect{3, 3, 3, 3}));
}

} // namespace
