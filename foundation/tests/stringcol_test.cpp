/*
 * Tests Stringcol and SortedStringcol: their object-stream records written and read back through
 * the class registry, reading truncated, malformed and random bytes, sorted insertion, queries,
 * path stripping, and loading, saving and listing files. The stream tests share a fixture that
 * rebuilds the registry around each test, so readObject can build Collection, Str and Stringcol
 * records and nothing else. Hand-built records serve both as the exact bytes the writer must
 * produce and as reader input, so one constant checks both directions. The file tests work inside
 * a TempDir made per test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/classregistry.h"
#include "foundation/collection.h"
#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "foundation/tests/bytes.h"
#include "foundation/tests/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Flattens a collection for EXPECT_EQ; a null text becomes "<null>", so a slot left empty by a
// failed read shows as its own value instead of building a std::string from a null pointer.
std::vector<std::string> linesOf(const Stringcol& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.count(); ++i) out.emplace_back(c.textAt(i) ? c.textAt(i) : "<null>");
    return out;
}

using Lines = std::vector<std::string>;

// SetUp clears the registry before registering, so entries left by another test cannot change
// which classes readObject may build; TearDown clears it again for later tests.
class StringcolStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        freeClassRegistry();
        registerClass(Collection::ClassId, Collection::newFromStream);
        registerClass(Str::ClassId, Str::newFromStream);
        registerClass(Stringcol::ClassId, Stringcol::newFromStream);
    }
    void TearDown() override { freeClassRegistry(); }

    // Reads one object from the bytes and returns it, owned by the caller, together with the
    // stream's status, which the tests compare with 0 or ObjStream::ReadFailed.
    std::unique_ptr<BaseObj> readBack(const std::string& data, int16_t& status) {
        ObjMStream s(data);
        std::unique_ptr<BaseObj> obj(s.readObject());
        status = s.status;
        return obj;
    }
};

// Written by hand from the record layout: id 22, sorted (int16), count, limit, delta (int32
// each), flags (uint16), then each line as a tagged Str (id 21, capacity, whole buffer).
const std::string abAndEmpty =
    bytes({0x16, 0, 0, 0, 0, 0, 2, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0, 0}) +
    bytes({0x15, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0}) + bytes({0x15, 0, 0, 0, 1, 0, 0, 0, 0});

// Expected record of the SortedStringcol below that was given "b" then "a"; read back, it has the
// sorted flag set and the lines in the order a, b.
const std::string sortedAB =
    bytes({0x16, 0, 0, 0, 1, 0, 2, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0, 0}) +
    bytes({0x15, 0, 0, 0, 2, 0, 0, 0, 'a', 0}) + bytes({0x15, 0, 0, 0, 2, 0, 0, 0, 'b', 0});

// Each case writes a collection, compares the exact bytes, then reads those same bytes back and
// checks the status, the class, the lines, the sorted flag and the limit and delta of 10 a default
// collection has.
TEST_F(StringcolStreamTest, GoldenRecordsWriteAndReadBack) {
    Stringcol plain;
    plain.add("ab");
    plain.add("");
    SortedStringcol sorted;
    sorted.add("b");
    sorted.add("a");
    Stringcol empty;
    const struct {
        const char* name;
        const Stringcol& lines;
        std::string expected;
        Lines back;
        bool sortedFlag;
    } cases[] = {
        {"two lines", plain, abAndEmpty, {"ab", ""}, false},
        {"sorted", sorted, sortedAB, {"a", "b"}, true},
        {"empty",
         empty,
         bytes({0x16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0, 0}),
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stream per case, so bytes() holds only this case's record.
        ObjMStream s;
        s.writeObject(&c.lines);
        EXPECT_EQ(s.bytes(), c.expected);
        int16_t status = 1;
        auto obj = readBack(c.expected, status);
        EXPECT_EQ(status, 0);
        auto* back = dynamic_cast<Stringcol*>(obj.get());
        ASSERT_TRUE(back);
        // A stored SortedStringcol comes back as a plain Stringcol.
        EXPECT_EQ(dynamic_cast<SortedStringcol*>(obj.get()), nullptr);
        EXPECT_EQ(linesOf(*back), c.back);
        EXPECT_EQ(back->sorted(), c.sortedFlag);
        EXPECT_EQ(back->limit(), 10u);
        EXPECT_EQ(back->delta(), 10);
    }
}

// The read-back collection keeps its sorted flag but is a plain Stringcol, so, like a plain
// collection after setSorted(true), it puts each added line in front: adding "c" then "0" to a, b
// gives 0, c, a, b.
TEST_F(StringcolStreamTest, SortedCollectionReadBackPutsNewLinesInFront) {
    int16_t status = 1;
    auto obj = readBack(sortedAB, status);
    auto* back = dynamic_cast<Stringcol*>(obj.get());
    ASSERT_TRUE(back);
    back->add("c");
    back->add("0");
    EXPECT_EQ(linesOf(*back), (Lines{"0", "c", "a", "b"}));
}

// Feeds every proper prefix of abAndEmpty, from zero bytes to one byte short of the whole record;
// a cut inside the header or inside either Str must report ReadFailed.
TEST_F(StringcolStreamTest, EveryTruncationFailsCleanly) {
    for (std::size_t n = 0; n < abAndEmpty.size(); ++n) {
        SCOPED_TRACE(n);
        int16_t status = 1;
        auto obj = readBack(abAndEmpty.substr(0, n), status);
        // The end of the data at the object boundary is no failure; anywhere else it is.
        EXPECT_EQ(status, n == 0 ? 0 : ObjStream::ReadFailed);
        if (n == 0) {
            EXPECT_EQ(obj, nullptr);
        }
    }
}

// Each case is a Stringcol record that goes wrong partway; the reader must report ReadFailed yet
// still return the Stringcol with what it read. In the first two cases "a" is kept and the second
// slot stays null.
TEST_F(StringcolStreamTest, BadRecordsSetStatusAndKeepWhatWasRead) {
    const std::string head2 =
        bytes({0x16, 0, 0, 0, 0, 0, 2, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0, 0});
    // A Str record holding "a".
    const std::string strA = bytes({0x15, 0, 0, 0, 2, 0, 0, 0, 'a', 0});
    // A record of another registered class: it reads as an object but is not a Str, so it is not
    // taken as a line.
    const std::string emptyCollection =
        bytes({1, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const struct {
        const char* name;
        std::string data;
        Lines kept;
    } cases[] = {
        {"a collection in place of a line", head2 + strA + emptyCollection, {"a", "<null>"}},
        {"unregistered class", head2 + strA + bytes({99, 0, 0, 0}), {"a", "<null>"}},
        {"count beyond the data",
         bytes({0x16, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 10, 0, 0, 0, 10, 0, 0, 0, 0, 0}) +
             strA,
         {}},
        // The Str is built, but its record is refused: it stays empty.
        {"line capacity beyond the data",
         head2 + bytes({0x15, 0, 0, 0, 0xFF, 0xFF, 0, 0, 'a'}),
         {""}},
        {"negative line capacity", head2 + bytes({0x15, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t status = 0;
        auto obj = readBack(c.data, status);
        EXPECT_EQ(status, ObjStream::ReadFailed);
        auto* back = dynamic_cast<Stringcol*>(obj.get());
        ASSERT_TRUE(back);
        EXPECT_EQ(linesOf(*back), c.kept);
    }
}

// A fixed seed of 12345 makes each of the 2000 rounds repeatable; every input starts with the four
// id bytes of a Stringcol record and goes on with 0 to 63 random bytes. Only the absence of a
// crash is required.
TEST_F(StringcolStreamTest, GarbageNeverCrashes) {
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        std::string data = bytes({0x16, 0, 0, 0});
        const int n = static_cast<int>(random() % 64);
        for (int i = 0; i < n; ++i) {
            // Mostly small values, so that counts and ids are often plausible.
            const unsigned r = random();
            // One byte in four takes bits 8 to 15 of r, any value; the rest are 0, 1 or 2.
            data.push_back(static_cast<char>(r % 4 == 0 ? r >> 8 : r % 3));
        }
        ObjMStream s(data);
        std::unique_ptr<BaseObj> obj(s.readObject());
        if (auto* lines = dynamic_cast<Stringcol*>(obj.get())) {
            // Whatever was read can be used and written again.
            lines->longestLength();
            lines->totalLength();
            ObjMStream out;
            out.writeObject(lines);
        }
    }
}

// newBlank(3, 4) is expected to give three lines of four spaces and a delta of 5; with no lines
// the limit is still 1; lines of width 0 are empty Strs of capacity 24, and addEmpty(2) appends
// two more of the same capacity.
TEST(Stringcol, ConstructionDefaults) {
    Stringcol plain;
    EXPECT_EQ(plain.limit(), 10u);
    EXPECT_EQ(plain.delta(), 10);
    EXPECT_FALSE(plain.sorted());
    SortedStringcol sorted;
    EXPECT_TRUE(sorted.sorted());
    std::unique_ptr<Stringcol> blank(Stringcol::newBlank(3, 4));
    EXPECT_EQ(linesOf(*blank), (Lines{"    ", "    ", "    "}));
    EXPECT_EQ(blank->delta(), 5);
    std::unique_ptr<Stringcol> none(Stringcol::newBlank(0, 5));
    EXPECT_EQ(none->count(), 0);
    EXPECT_EQ(none->limit(), 1u);
    std::unique_ptr<Stringcol> emptyLines(Stringcol::newBlank(2, 0));
    EXPECT_EQ(linesOf(*emptyLines), (Lines{"", ""}));
    EXPECT_EQ(emptyLines->strAt(0)->capacity(), 24);
    emptyLines->addEmpty(2);
    EXPECT_EQ(emptyLines->count(), 4);
    EXPECT_EQ(emptyLines->strAt(3)->capacity(), 24);
}

TEST(Stringcol, SortedInsertion) {
    SortedStringcol sorted;
    for (const char* t : {"b", "a", "c"}) sorted.add(t);
    EXPECT_EQ(linesOf(sorted), (Lines{"a", "b", "c"}));

    // Without equal keys a present text is refused (and add does not leak it).
    sorted.add("a");
    EXPECT_EQ(sorted.count(), 3);
    Str own("a");
    // Refused, the stack-allocated Str is not kept, so the collection will never delete it.
    EXPECT_FALSE(sorted.addStr(&own));

    // With equal keys the new line goes directly in front of the equal one.
    sorted.addFlags(Collection::EqualKeys);
    // Allocated with new and not deleted here: once accepted, the collection holds this very
    // pointer at index 0.
    Str* second = new Str("a");
    EXPECT_TRUE(sorted.addStr(second));
    EXPECT_EQ(sorted.strAt(0), second);
    EXPECT_EQ(linesOf(sorted), (Lines{"a", "a", "b", "c"}));

    // A plain Stringcol with its sorted flag set puts each line in front.
    Stringcol front;
    front.setSorted(true);
    for (const char* t : {"x", "y", "z"}) front.add(t);
    EXPECT_EQ(linesOf(front), (Lines{"z", "y", "x"}));

    // Copies append.
    SortedStringcol copy(sorted);
    EXPECT_FALSE(copy.sorted());
    copy.add("0");
    EXPECT_STREQ(copy.textAt(copy.count() - 1), "0");
    std::unique_ptr<BaseObj> clone(sorted.clone());
    EXPECT_EQ(dynamic_cast<SortedStringcol*>(clone.get()), nullptr);
}

TEST(Stringcol, QueriesAndSearches) {
    Stringcol lines;
    // Index 5 is one past the last line and -1 is before the first: both give null. The longest
    // line is the 16-character Windows path; the total sums every line's length, 30 here.
    for (const char* t : {"abc", "c:\\data\\run1.asc", "", "abc", "/tmp/x.y"}) lines.add(t);
    EXPECT_EQ(lines.strAt(5), nullptr);
    EXPECT_EQ(lines.textAt(-1), nullptr);
    EXPECT_EQ(lines.longestLength(), 16);
    EXPECT_EQ(lines.totalLength(), 3 + 16 + 0 + 3 + 8);

    int index = -1;
    // With the flag false "ABC" matches "abc" at index 0; with it true nothing matches and index
    // keeps its old value.
    EXPECT_TRUE(lines.findText("ABC", false, index));
    EXPECT_EQ(index, 0);
    index = -1;
    EXPECT_FALSE(lines.findText("ABC", true, index));
    EXPECT_EQ(index, -1);

    // Searching from index 1 passes over the "abc" at 0 and finds the one at 3; from 4 there is
    // none and pos is left at 4.
    int pos = 1;
    EXPECT_TRUE(lines.findFrom("abc", pos));
    EXPECT_EQ(pos, 3);
    pos = 4;
    EXPECT_FALSE(lines.findFrom("abc", pos));
    EXPECT_EQ(pos, 4);

    // A copy is equal; one extra line or a null argument makes equals false.
    Stringcol same(lines);
    EXPECT_TRUE(lines.equals(&same));
    same.add("more");
    EXPECT_FALSE(lines.equals(&same));
    EXPECT_FALSE(lines.equals(nullptr));

    // Mode 0 drops both the directories, with slash or backslash, and the extension; mode 1 keeps
    // the extension; mode 2 leaves every line as it was.
    Stringcol names(lines);
    names.stripPaths(0);
    EXPECT_EQ(linesOf(names), (Lines{"abc", "run1", "", "abc", "x"}));
    Stringcol withExt(lines);
    withExt.stripPaths(1);
    EXPECT_EQ(linesOf(withExt), (Lines{"abc", "run1.asc", "", "abc", "x.y"}));
    Stringcol unchanged(lines);
    unchanged.stripPaths(2);
    EXPECT_EQ(linesOf(unchanged), linesOf(lines));

    lines.toUpper();
    EXPECT_STREQ(lines.textAt(0), "ABC");
}

TEST(Stringcol, AddCopiesAndTakeAll) {
    Stringcol a;
    a.add("1");
    a.add("2");
    // With itself as the source, only the two lines present when the call starts are copied,
    // giving 1, 2, 1, 2.
    a.addCopies(a);
    EXPECT_EQ(linesOf(a), (Lines{"1", "2", "1", "2"}));

    SortedStringcol sorted;
    sorted.add("2");
    auto* other = new Stringcol();
    other->add("3");
    other->add("2"); // refused by the sorted collection, deleted with other
    other->add("1");
    // The sorted target puts the moved lines in order and refuses the "2" it already holds; other
    // is heap-allocated and not deleted here because takeAll takes it.
    sorted.takeAll(other);
    EXPECT_EQ(linesOf(sorted), (Lines{"1", "2", "3"}));
}

// maxLines of 0 or below reads the whole file; a trailing line end, CR LF or LF, leaves an empty
// last line, and an empty file gives one empty line. Overlong lines are split into pieces, the
// first 255 characters long, while a line of exactly 255 followed by CR LF stays whole and a lone
// CR stays inside its line.
TEST(StringcolFiles, LoadFile) {
    TempDir dir("kv_stringcol");
    std::string twenty;
    for (int i = 1; i <= 20; ++i) twenty += "line" + std::to_string(i) + (i < 20 ? "\n" : "");
    const std::string longLine(300, 'x');
    const std::string line255(255, 'y');
    const struct {
        const char* name;
        std::string content;
        int maxLines;
        bool result;
        int count;
        Lines firstLines;
    } cases[] = {
        {"max 15 of 20", twenty, 15, true, 15, {"line1"}},
        {"max 0 takes all", twenty, 0, true, 20, {"line1"}},
        {"max -1 takes all", twenty, -1, true, 20, {"line1"}},
        {"trailing line end gives an empty last line", "a\nb\n", 0, true, 3, {"a", "b", ""}},
        {"CR LF line ends", "a\r\nb\r\n", 0, true, 3, {"a", "b", ""}},
        {"last line without line end", "a\r\nb", 0, true, 2, {"a", "b"}},
        {"empty file gives one empty line", "", 0, true, 1, {""}},
        {"long line in pieces",
         longLine + "\n",
         0,
         true,
         3,
         {std::string(255, 'x'), std::string(44, 'x'), ""}},
        {"full-length line with CR LF", line255 + "\r\nz", 0, true, 2, {line255, "z"}},
        {"CR inside a line stays", "a\rb\n", 0, true, 2, {"a\rb", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stringcol lines;
        EXPECT_EQ(lines.loadFile(dir.file("f.txt", c.content).c_str(), c.maxLines), c.result);
        ASSERT_EQ(lines.count(), c.count);
        for (std::size_t i = 0; i < c.firstLines.size(); ++i)
            EXPECT_EQ(lines.textAt(static_cast<int>(i)), c.firstLines[i]);
    }

    // A missing file, a directory and a null path all fail and add nothing.
    Stringcol none;
    EXPECT_FALSE(none.loadFile(dir.path("missing.txt").c_str(), 0));
    EXPECT_FALSE(none.loadFile(dir.path().c_str(), 0)); // a directory
    EXPECT_FALSE(none.loadFile(nullptr, 0));
    EXPECT_EQ(none.count(), 0);

    // Loading through the constructor with true gives limit and delta 20 and puts each line in
    // front, so "b\na" becomes a, b.
    Stringcol fromFile(dir.file("g.txt", "b\na").c_str(), true);
    EXPECT_EQ(fromFile.limit(), 20u);
    EXPECT_EQ(fromFile.delta(), 20);
    EXPECT_EQ(linesOf(fromFile), (Lines{"a", "b"})); // each line put in front
}

TEST(StringcolFiles, SaveAndReadBack) {
    TempDir dir("kv_stringcol");
    Stringcol lines;
    const std::string longest(1023, 'q');
    for (const char* t : {"first", "", "with\ttab", longest.c_str()}) lines.add(t);
    const std::string file = dir.path("out.txt");
    // saveAs writes lines that readLines gives back unchanged, including an empty line, a tab and
    // a line of 1023 characters.
    EXPECT_TRUE(lines.saveAs(file.c_str()));
    std::ifstream in(file, std::ios::binary);
    Stringcol back;
    back.readLines(in);
    EXPECT_EQ(linesOf(back), linesOf(lines));

    // After appendTo with 2 the file holds both copies plus two extra lines: 4 + 4 + 2 = 10, and
    // index 4, just after the first copy, is empty.
    EXPECT_TRUE(lines.appendTo(file.c_str(), 2));
    std::unique_ptr<Stringcol> appended(Stringcol::newFromTextFile(file.c_str(), false));
    EXPECT_EQ(appended->count(), 2 * lines.count() + 2);
    EXPECT_STREQ(appended->textAt(4), "");

    // Asked for sorted, newFromTextFile returns a SortedStringcol, so the CR LF lines b, c, a come
    // back as a, b, c.
    std::unique_ptr<Stringcol> sorted(
        Stringcol::newFromTextFile(dir.file("s.txt", "b\r\nc\r\na").c_str(), true));
    EXPECT_NE(dynamic_cast<SortedStringcol*>(sorted.get()), nullptr);
    EXPECT_EQ(linesOf(*sorted), (Lines{"a", "b", "c"}));

    // A missing file gives an empty collection, not null; saving into a directory that does not
    // exist fails.
    std::unique_ptr<Stringcol> missing(
        Stringcol::newFromTextFile(dir.path("none.txt").c_str(), false));
    EXPECT_EQ(missing->count(), 0);
    EXPECT_FALSE(lines.saveAs(dir.path("no/such/dir.txt").c_str()));

    // A 1500-character line comes back as two pieces, the first 1023 characters long.
    std::istringstream longLine(std::string(1500, 'z') + "\n");
    Stringcol pieces;
    pieces.readLines(longLine);
    ASSERT_EQ(pieces.count(), 2);
    EXPECT_EQ(pieces.strAt(0)->length(), 1023);
    EXPECT_EQ(pieces.strAt(1)->length(), 1500 - 1024);
}

// Matching ignores case ("*.EXP" finds b.exp), "?" also matches nothing ("*.exp?" finds b.exp),
// "*." finds only names without a dot, and "*.*" takes every file but neither .hidden.exp nor the
// directory sub.exp. The sorted target lists A.EXP before b.exp, and addFiles returns whether
// anything matched.
TEST(StringcolFiles, AddFilesFollowsTheOldWildcardRules) {
    TempDir dir("kv_stringcol");
    for (const char* name : {"b.exp", "A.EXP", "c.expm", "d.txt", "noext", ".hidden.exp"})
        dir.file(name, "x");
    fs::create_directories(dir.path("sub.exp"));
    // The base path ends in a separator, so patterns and expected full names are appended to it
    // directly.
    const std::string base = dir.path("");
    const struct {
        const char* pattern;
        Lines names;
    } cases[] = {
        {"*.exp?", {"A.EXP", "b.exp", "c.expm"}},
        {"*.EXP", {"A.EXP", "b.exp"}},
        {"*.", {"noext"}},
        {"*.*", {"A.EXP", "b.exp", "c.expm", "d.txt", "noext"}},
        {"*.none", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        SortedStringcol names;
        EXPECT_EQ(names.addFiles((base + c.pattern).c_str(), false), !c.names.empty());
        EXPECT_EQ(linesOf(names), c.names);
    }
    // With true the list holds full paths instead of bare names.
    std::unique_ptr<Stringcol> full(Stringcol::newFileList((base + "*.exp").c_str(), true));
    EXPECT_EQ(linesOf(*full), (Lines{base + "A.EXP", base + "b.exp"}));
    SortedStringcol none;
    EXPECT_FALSE(none.addFiles(dir.path("missing/*.*").c_str(), false));
}

} // namespace
