// The recent directories of "kalvor.paths": reading, pushing, the limit of 15 and writing back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/tests/disksyncs.h"
#include "pmframe/programtextfile.h"
#include "pmframe/stringqueue.h"
#include "pmframe/tests/testsupport.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Collects the entry texts in queue order, index 0 first, so vectors can be compared whole.
std::vector<std::string> entries(const StringQueue& queue) {
    std::vector<std::string> out;
    for (int i = 0; i < queue.count(); ++i) out.emplace_back(queue.at(i)->text());
    return out;
}

// Ends every text with "\n", so the expected file content ends with a newline, and an empty list
// gives an empty string.
std::string linesOf(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += t + "\n";
    return out;
}

// Builds "/data/dir1/" up to "/data/dirN/" in that order, the order a file lists them.
std::vector<std::string> numberedPaths(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back("/data/dir" + std::to_string(i) + "/");
    return out;
}

TEST(StringQueueTest, AFullQueueDropsItsLastEntryAndANewPathGoesFirst) {
    TempDir dir("queue_full");
    const std::string file = dir.file("kalvor.paths");
    writeFile(file, linesOf(numberedPaths(15)));
    {
        // The queue lives in this block so that it has written the file back before the file is
        // read below.
        StringQueue queue(file.c_str());
        ASSERT_EQ(queue.count(), 15);
        queue.push(new Str("/data/new/"));
        EXPECT_EQ(queue.count(), 15);
        EXPECT_STREQ(queue.at(0)->text(), "/data/new/");
        EXPECT_STREQ(queue.at(14)->text(), "/data/dir14/");
    }
    // After the push the file holds the new path, then dir1 to dir14: dir15, the last of the 15,
    // is the one dropped.
    std::vector<std::string> expected = numberedPaths(14);
    expected.insert(expected.begin(), "/data/new/");
    EXPECT_EQ(readFile(file), linesOf(expected));
}

TEST(StringQueueTest, APathListedInAnotherCaseMovesToTheFrontWithoutDuplicate) {
    TempDir dir("queue_case");
    const std::string file = dir.file("kalvor.paths");
    writeFile(file, linesOf(numberedPaths(15)));
    StringQueue queue(file.c_str());
    queue.insert(new Str("/DATA/DIR7/")); // the collection's insertion is the push
    EXPECT_EQ(queue.count(), 15);
    EXPECT_STREQ(queue.at(0)->text(), "/DATA/DIR7/");
    EXPECT_STREQ(queue.at(14)->text(), "/data/dir15/"); // nothing else dropped
    int sevens = 0;
    // Both spellings are counted, so a result of 1 means the old entry was replaced rather than
    // kept beside the new one.
    for (const auto& e : entries(queue)) sevens += (e == "/data/dir7/" || e == "/DATA/DIR7/");
    EXPECT_EQ(sevens, 1);
}

TEST(StringQueueTest, BlankLinesAreDroppedOnReadingAndWriting) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> expected;
    };
    // In "more than 15", the 15 lines read are the leading blank and dir1 to dir14, so only 14
    // entries come back.
    const std::vector<Case> cases = {
        {"trailing blank", "/a/\n/b/\n\n", {"/a/", "/b/"}},
        {"blanks between", "\n/a/\n\n\n/b/\r\n", {"/a/", "/b/"}},
        {"no line end", "/a/", {"/a/"}},
        {"empty file", "", {}},
        // Only the first 15 lines are read, blank ones among them.
        {"more than 15", "\n" + linesOf(numberedPaths(20)), numberedPaths(14)},
        // A long path stays one entry.
        {"long path", "/" + std::string(300, 'x') + "/\n", {"/" + std::string(300, 'x') + "/"}},
    };
    for (const Case& c : cases) {
        TempDir dir("queue_blank");
        const std::string file = dir.file("kalvor.paths");
        writeFile(file, c.content);
        {
            StringQueue queue(file.c_str());
            EXPECT_EQ(entries(queue), c.expected) << c.name;
        }
        // The written file keeps no blank lines and no "\r", and an empty file stays empty.
        EXPECT_EQ(readFile(file), linesOf(c.expected)) << c.name;
    }
}

TEST(StringQueueTest, AddRecentPathCreatesTheFileBesideTheProgramAndKeepsAtMost15) {
    TempDir dir("queue_add");
    // StringQueue::fileName is built from this directory; it is reset to null at the end so later
    // tests do not write here.
    setProgramTextDirectory(dir.path.c_str());
    EXPECT_EQ(std::string(StringQueue::fileName().text()), dir.file("kalvor.paths"));
    {
        // The file does not exist yet, so a default queue reads nothing.
        StringQueue missing;
        EXPECT_EQ(missing.count(), 0);
    }
    const disksyncs::SyncedFiles synced;
    // Twenty pushes with a limit of 15 leave dir20 down to dir6, newest first; the empty and null
    // pushes change nothing.
    for (const auto& path : numberedPaths(20)) addRecentPath(path.c_str());
    addRecentPath("");
    addRecentPath(nullptr);
    std::vector<std::string> expected;
    for (int i = 20; i > 5; --i) expected.push_back("/data/dir" + std::to_string(i) + "/");
    EXPECT_EQ(readFile(dir.file("kalvor.paths")), linesOf(expected));
    EXPECT_TRUE(synced.contain(dir.file("kalvor.paths")));
    setProgramTextDirectory(nullptr);
}

// Only an empty text is blank: a single space is not.
TEST(StringQueueTest, IsBlank) {
    EXPECT_TRUE(isBlank(Str()));
    EXPECT_TRUE(isBlank(Str("")));
    EXPECT_FALSE(isBlank(Str(" ")));
    EXPECT_FALSE(isBlank(Str("/a")));
}

} // namespace
