#include "import/textlinereader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "testfiles.h"

namespace {

std::vector<std::string> allLines(const std::string& path, bool* unterminated = nullptr) {
    TextLineReader in(path.c_str());
    std::vector<std::string> lines;
    std::string_view line;
    while (in.next(line)) {
        lines.emplace_back(line);
        if (unterminated) *unterminated = in.lastLineUnterminated();
    }
    return lines;
}

TEST(TextLineReader, StripsCarriageReturnsAndKeepsAnUnendedLastLine) {
    ImportScratchDir dir;
    bool unterminated = false;
    EXPECT_EQ(allLines(dir.write("a", "one\r\ntwo\r\r\n\nthree"), &unterminated),
              (std::vector<std::string>{"one", "two", "", "three"}));
    EXPECT_TRUE(unterminated);
    EXPECT_EQ(allLines(dir.write("b", "one\ntwo\n"), &unterminated),
              (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(unterminated);
    EXPECT_TRUE(allLines(dir.write("c", "")).empty());
}

TEST(TextLineReader, NeverSplitsALongLine) {
    ImportScratchDir dir;
    // Longer than a read block, so the line crosses block boundaries.
    const std::string longLine(3 * 1024 * 1024 + 17, 'a');
    const auto lines = allLines(dir.write("long", "x\n" + longLine + "\r\ny"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "y");
}

TEST(TextLineReader, ABoundReadsOnlyTheStartOfTheFile) {
    ImportScratchDir dir;
    const std::string path =
        dir.write("bounded", "one\ntwo\n" + std::string(3 << 20, 'a') + "\nz\n");
    TextLineReader in(path.c_str());
    in.setReadLimit(1 << 20);
    std::string_view line;
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line, "one");
    ASSERT_TRUE(in.next(line));
    ASSERT_TRUE(in.next(line));
    // The long line is cut where the bound ends it, as a last line without a line end.
    EXPECT_EQ(line.size(), (1u << 20) - 8);
    EXPECT_TRUE(in.lastLineUnterminated());
    EXPECT_TRUE(in.atEnd());
    EXPECT_FALSE(in.next(line));
    EXPECT_EQ(in.position(), 1 << 20);
    // Without the bound the whole file reads again.
    in.rewind();
    in.setReadLimit(-1);
    int lines = 0;
    while (in.next(line)) ++lines;
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(line, "z");
}

TEST(TextLineReader, UnderALineLimitTheLineABoundCutsIsReadWhole) {
    ImportScratchDir dir;
    constexpr int64_t Bound = 1 << 20;
    constexpr int64_t Limit = 1 << 20;
    // The line before the bound ends 20 bytes before it.
    const std::string before = std::string(Bound - 21, 'a') + "\n";
    struct Case {
        const char* what;
        std::string crossing; // the line that starts before the bound and runs past it
        std::string after;    // the rest of the file
        std::string seen;     // what the reader hands out of the line
        bool unterminated;    // handed out as a last line without a line end
    };
    const std::string wide(Limit + 5, 'w');
    const Case cases[] = {
        {"a line within the limit", std::string(100, 'b') + "\r\n", "after\n",
         std::string(100, 'b'), false},
        {"a line beyond the limit, cut at the limit", wide + "\n", "after\n", wide.substr(0, Limit),
         true},
        {"the last line of the file", std::string(100, 'c'), "", std::string(100, 'c'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextLineReader in(dir.write("crossing", before + c.crossing + c.after).c_str());
        in.setReadLimit(Bound);
        in.setLineLimit(Limit);
        std::string_view line;
        ASSERT_TRUE(in.next(line));
        ASSERT_TRUE(in.next(line));
        // Sizes first: a failure does not print a megabyte.
        EXPECT_EQ(line.size(), c.seen.size());
        EXPECT_TRUE(line == c.seen);
        EXPECT_EQ(in.lastLineUnterminated(), c.unterminated);
        EXPECT_FALSE(in.lineTooLong());
        // The file ends for the reader after that line.
        EXPECT_TRUE(in.atEnd());
        EXPECT_FALSE(in.next(line));
        // A rewind starts again under the same bound.
        in.rewind();
        int lines = 0;
        while (in.next(line)) ++lines;
        EXPECT_EQ(lines, 2);
    }
}

TEST(TextLineReader, ALineLimitRefusesLongerLinesWhereverTheyLie) {
    ImportScratchDir dir;
    struct Case {
        int64_t limit;
        std::string text;
        int taken; // lines handed out before the refusal
    };
    // Limits beyond a read block and within one; the long line first, after others, last
    // without a line end.
    const Case cases[] = {
        {300000, std::string(300000, 'a') + "\n" + std::string(300001, 'b') + "\r\nlast\n", 1},
        {300000, "one\r\ntwo\n" + std::string(300001, 'b') + "\nlast\n", 2},
        {300000, std::string(300001, 'b'), 0},
        {3, "abc\nabcd\nab\n", 1},
    };
    for (const Case& c : cases) {
        TextLineReader in(dir.write("limit", c.text).c_str());
        in.setLineLimit(c.limit);
        std::string_view line;
        int taken = 0;
        while (in.next(line)) {
            EXPECT_LE(static_cast<int64_t>(line.size()), c.limit);
            ++taken;
        }
        EXPECT_EQ(taken, c.taken) << c.limit;
        EXPECT_TRUE(in.lineTooLong());
        EXPECT_EQ(in.linesRead(), c.taken);
        EXPECT_FALSE(in.next(line));
        EXPECT_TRUE(in.atEnd());
        in.rewind();
        EXPECT_FALSE(in.lineTooLong());
        EXPECT_EQ(in.linesRead(), 0);
    }
}

TEST(TextLineReader, AStopFlagEndsTheReadingInsideALine) {
    ImportScratchDir dir;
    const std::string path = dir.write("stop", "x\n" + std::string(3 << 20, 'a') + "\n");
    std::atomic<bool> stop{false};
    TextLineReader in(path.c_str());
    in.setStopFlag(&stop);
    std::string_view line;
    ASSERT_TRUE(in.next(line));
    stop = true;
    EXPECT_FALSE(in.next(line));
    EXPECT_LT(in.position(), 3 << 20);
}

TEST(TextLineReader, MissingFilesAndDirectoriesGiveNoLines) {
    ImportScratchDir dir;
    TextLineReader missing(dir.path("none").c_str());
    EXPECT_FALSE(missing.isOpen());
    std::string_view line;
    EXPECT_FALSE(missing.next(line));
    TextLineReader directory(dir.dir().c_str());
    EXPECT_FALSE(directory.isOpen());
    EXPECT_FALSE(directory.next(line));
}

TEST(TextLineReader, RewindsAndCountsPosition) {
    ImportScratchDir dir;
    TextLineReader in(dir.write("p", "ab\r\ncd\nef").c_str());
    std::string_view line;
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(in.position(), 4);
    EXPECT_FALSE(in.atEnd());
    while (in.next(line)) {
    }
    EXPECT_EQ(in.position(), 9);
    EXPECT_TRUE(in.atEnd());
    in.rewind();
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line, "ab");
}

// A UTF-8 byte-order mark at the start is no text of the first line (after a rewind too, and under
// a read limit); anywhere else, or cut short, its bytes are the file's.
TEST(TextLineReader, PassesOverAByteOrderMarkAtTheStart) {
    ImportScratchDir dir;
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {bom + "0,0.75\n1,1.75\n", {"0,0.75", "1,1.75"}},
        {bom + "0;0,75\r\n1;1,75\r\n", {"0;0,75", "1;1,75"}},
        {bom + "\n\nx", {"", "", "x"}},
        {bom, {}},
        {bom + bom + "1", {bom + "1"}},
        {"1\n" + bom + "2\n", {"1", bom + "2"}},
        {"\xEF\xBB", {"\xEF\xBB"}},
        {"\xEF\xBB" + std::string("1\n"), {"\xEF\xBB" + std::string("1")}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir.write("bom" + std::to_string(++n), c.bytes);
        EXPECT_EQ(allLines(path), c.lines) << n;
    }
    TextLineReader in(dir.write("rewound", bom + "ab\ncd\n").c_str());
    in.setReadLimit(6);
    std::string_view line;
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(in.position(), 6); // the mark is counted as read
    EXPECT_FALSE(in.next(line)); // the bound ends the file after the first line
    in.rewind();
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line, "ab");
}

TEST(TrimBlanks, RemovesBlanksOnly) {
    EXPECT_EQ(trimBlanks("  a b  "), "a b");
    EXPECT_EQ(trimBlanks("\ta\t"), "\ta\t");
    EXPECT_EQ(trimBlanks("   "), "");
}

} // namespace
