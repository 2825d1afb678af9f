/*
 * Checks the file list and its file records: the bytes each writes and reads, how a record is
 * described as text, the numeric fields used for ranges, the eight sort keys, and filling from a
 * directory with wildcard patterns. Helpers build directory entries and the expected records by
 * hand. namesOf and textsOf turn a list or a string collection into vectors to compare. Every test
 * first registers the classes so that tagged objects can be read back. The on-disk fixture lays
 * out a few files, one dot file and one subdirectory in a temporary folder before each of its
 * tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/filetests.h"
#include "foundation/objstream.h"
#include "pmframe/filelist.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

// 5 March 1996, 12:34:56, packed by hand: (16 << 9 | 3 << 5 | 5) and (12 << 11 | 34 << 5 | 28).
constexpr uint16_t March5 = 0x2065;
// The time word stores seconds halved, so the 28 above reads back as 56 seconds.
constexpr uint16_t At123456 = 0x645C;

// Defaults are an archive-only attribute byte (0x20), the fixed moment above and 1500 bytes, so
// most tests name only what differs.
DirEntry entry(const char* name, uint8_t attributes = 0x20, uint16_t time = At123456,
               uint16_t date = March5, uint32_t size = 1500) {
    DirEntry e;
    e.name = name;
    e.attributes = attributes;
    e.fatTime = time;
    e.fatDate = date;
    e.size = size;
    return e;
}

// The record of A.ASC: attributes, time, date, size, then the name as a text of capacity 6.
std::string recordA() {
    // The capacity 6 counts the five characters of A.ASC plus the terminating zero byte.
    return bytes({0x20}) + u16(At123456) + u16(March5) + i32(1500) + i32(6) + "A.ASC" + bytes({0});
}
std::string recordB() {
    // B.ASC differs in its attributes 0x21, read-only added to archive, and in its size of 0.
    return bytes({0x21}) + u16(At123456) + u16(March5) + i32(0) + i32(6) + "B.ASC" + bytes({0});
}
// A list of A.ASC and B.ASC on the pattern C:\DATA\*.* (a text of capacity 12), sorted by name:
// sort key, pattern, then the collection record (count, limit, growth, flags, tagged entries).
std::string goldenList(uint8_t sortKey = 0) {
    // The pattern's capacity 12 is its 11 characters plus the zero byte. Each entry is preceded by
    // the tag 23 that readObject turns into a file record, as the first test shows, and the count
    // 2 matches the two tagged entries.
    return bytes({sortKey}) + i32(12) + "C:\\DATA\\*.*" + bytes({0}) + i32(2) + i32(10) + i32(10) +
           u16(0) + i32(23) + recordA() + i32(23) + recordB();
}

std::vector<std::string> namesOf(const FileList& list) {
    std::vector<std::string> names;
    // Takes each entry's name in list order, so comparing the result also checks the sort order.
    for (int i = 0; i < list.count(); ++i) names.push_back(list.entryAt(i)->name().text());
    return names;
}

std::vector<std::string> textsOf(const Collection& texts) {
    std::vector<std::string> out;
    // Every collection checked here holds only Str items, which the cast relies on.
    texts.forEach([&](BaseObj* item) { out.push_back(static_cast<Str*>(item)->text()); });
    return out;
}

class FileLists : public ::testing::Test {
protected:
    // Runs before each test so that a tagged object read from a stream can be made as its class.
    void SetUp() override { registerClasses(); }
};

TEST_F(FileLists, RecordGoldenBytesBothWays) {
    // A bare record write carries no class tag; only the read below needs the tag 23 in front.
    FileRec a(entry("A.ASC"), false);
    ObjMStream out;
    a.write(out);
    EXPECT_EQ(out.bytes(), recordA());

    ObjMStream in(i32(23) + recordA());
    std::unique_ptr<BaseObj> back(in.readObject());
    auto* read = dynamic_cast<FileRec*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->name().text(), "A.ASC");
    EXPECT_EQ(read->pathName(), "A.ASC");
    EXPECT_EQ(read->attributes(), 0x20);
    EXPECT_EQ(read->time(), At123456);
    EXPECT_EQ(read->date(), March5);
    EXPECT_EQ(read->size(), 1500u);
    // The combined moment puts the date word above the time word: 0x2065 << 16 | 0x645C gives
    // 0x2065645C.
    EXPECT_EQ(read->dateTime(), 0x2065645Cu);
}

TEST_F(FileLists, ListGoldenBytesBothWaysAndRoundTrip) {
    FileList list("C:\\DATA\\*.*", true, false);
    // B goes in first, yet the list keeps name order, so the entries are written A then B, as
    // goldenList expects.
    list.insert(new FileRec(entry("B.ASC", 0x21, At123456, March5, 0), false));
    list.insert(new FileRec(entry("A.ASC"), false));
    ObjMStream out;
    out.writeObject(&list);
    // writeObject puts the list's own tag 24 before the record that goldenList lays out.
    EXPECT_EQ(out.bytes(), i32(24) + goldenList());

    ObjMStream in(out.bytes());
    std::unique_ptr<BaseObj> back(in.readObject());
    ASSERT_EQ(in.status, ObjStream::Good);
    auto* read = dynamic_cast<FileList*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->pattern().text(), "C:\\DATA\\*.*");
    EXPECT_EQ(namesOf(*read), (std::vector<std::string>{"A.ASC", "B.ASC"}));
    // Neither the case choice nor the mask is stored.
    EXPECT_FALSE(read->upperCase());
    EXPECT_EQ(read->attributeMask(), 0);
    // Full paths take the pattern's directory in the host form.
    EXPECT_EQ(textsOf(*read->names(true)),
              (std::vector<std::string>{"/DATA/A.ASC", "/DATA/B.ASC"}));
    EXPECT_EQ(textsOf(*read->names(false)), (std::vector<std::string>{"A.ASC", "B.ASC"}));
    // The name collection is sized to the two names with a growth step of 5, not to the limit and
    // growth of 10 stored in the list record.
    EXPECT_EQ(read->names(false)->limit(), 2u);
    EXPECT_EQ(read->names(false)->delta(), 5);

    ObjMStream again;
    again.writeObject(read);
    // Writing the list that was read back gives exactly the same bytes, so reading keeps
    // everything that writing uses.
    EXPECT_EQ(again.bytes(), out.bytes());

    // A copy is a file list too, and writes the same record.
    std::unique_ptr<BaseObj> copy(read->clone());
    // clone must keep the dynamic class, which classId checks before the bytes are compared.
    EXPECT_EQ(copy->classId(), FileList::ClassId);
    ObjMStream copied;
    copied.writeObject(copy.get());
    EXPECT_EQ(copied.bytes(), out.bytes());
}

TEST_F(FileLists, BadListRecords) {
    // Every cut of the record fails without a crash.
    const std::string golden = goldenList();
    // Each prefix, from empty up to one byte short of the whole record, must set ReadFailed; the
    // cut length n is printed if one does not.
    for (std::size_t n = 0; n < golden.size(); ++n) {
        ObjMStream in(golden.substr(0, n));
        // newFromStream reads the list body without the class tag that readObject would take
        // first.
        std::unique_ptr<BaseObj> list(FileList::newFromStream(in));
        EXPECT_EQ(in.status, ObjStream::ReadFailed) << n;
    }
    // An entry of another class.
    const std::string header =
        bytes({0}) + i32(1) + bytes({0}) + i32(1) + i32(10) + i32(10) + u16(0);
    {
        // The header holds sort key 0, an empty pattern of capacity 1, count 1, limit and growth
        // 10 and flags 0. After it comes an object tagged 21 instead of the file record's 23, and
        // that fails the read.
        ObjMStream in(header + i32(21) + i32(2) + "x" + bytes({0}));
        std::unique_ptr<BaseObj> list(FileList::newFromStream(in));
        EXPECT_EQ(in.status, ObjStream::ReadFailed);
    }
    // An entry stored as none is dropped.
    {
        // The count is 2, but the first entry is tag 0, an absent object. The read still succeeds
        // and the list holds only A.ASC.
        ObjMStream in(bytes({0}) + i32(1) + bytes({0}) + i32(2) + i32(10) + i32(10) + u16(0) +
                      i32(0) + i32(23) + recordA());
        std::unique_ptr<BaseObj> list(FileList::newFromStream(in));
        EXPECT_EQ(in.status, ObjStream::Good);
        EXPECT_EQ(namesOf(*static_cast<FileList*>(list.get())),
                  (std::vector<std::string>{"A.ASC"}));
    }
    // A count far beyond the data allocates nothing.
    {
        // A count of 0x7FFFFFFF with no entries after it must end in ReadFailed, like any cut
        // stream.
        ObjMStream in(bytes({0}) + i32(1) + bytes({0}) + i32(0x7FFFFFFF) + i32(10) + i32(10) +
                      u16(0));
        std::unique_ptr<BaseObj> list(FileList::newFromStream(in));
        EXPECT_EQ(in.status, ObjStream::ReadFailed);
    }
    // A sort key beyond the known ones orders by name and is written back as it was.
    {
        // Key 200 is outside 0 to 7. 0.ASC, inserted afterwards, lands first by name, and sortKey
        // still answers 200.
        ObjMStream in(goldenList(200));
        std::unique_ptr<FileList> list(static_cast<FileList*>(FileList::newFromStream(in)));
        ASSERT_EQ(in.status, ObjStream::Good);
        list->insert(new FileRec(entry("0.ASC"), false));
        EXPECT_EQ(namesOf(*list), (std::vector<std::string>{"0.ASC", "A.ASC", "B.ASC"}));
        EXPECT_EQ(list->sortKey(), 200);
    }
}

TEST_F(FileLists, DescribeParts) {
    const FileRec a(entry("A.ASC"), false);
    // The cases show the flag bits. 0x01 is the full name and 0x02 the name without its directory,
    // with 0x01 winning when both are set. 0x04 is the attributes, 0x08 the time, 0x10 the date
    // and 0x20 the size. The name comes first with no separator, and every other part follows a
    // separator. Attributes print as r, h, s and a, upper case when 0x01, 0x02, 0x04 or 0x20 is
    // set, so 0x27 gives RHSA. Style 0 writes the date as 3/5/96, style 1 as Mar 5, 1996.
    const struct {
        const FileRec record;
        const char* separator;
        int style;
        int flags;
        const char* text;
    } cases[] = {
        {a, "   ", 1, 0x3A, "A.ASC   Mar 5, 1996   12:34:56   2 kB"},
        {a, " ", 1, 0x04, " (rhsA)"},
        {a, " ", 1, 0x05, "A.ASC (rhsA)"},
        {FileRec(entry("X", 0x27), false), "", 1, 0x05, "X(RHSA)"},
        {FileRec(entry("X", 0x01), false), "|", 1, 0x04, "|(Rhsa)"},
        {a, ", ", 0, 0x10, ", 3/5/96"},
        {a, ", ", 1, 0x08, ", 12:34:56"},
        {a, nullptr, 1, 0x21, "A.ASC2 kB"},
        {FileRec(entry("E", 0x20, 0, 0, 0), false), " ", 1, 0x20, " 0 kB"},
        {FileRec(entry("E", 0x20, 0, 0, 1024), false), " ", 1, 0x20, " 1 kB"},
        {FileRec(entry("E", 0x20, 0, 0, 1025), false), " ", 1, 0x20, " 2 kB"},
        {FileRec(entry("E", 0x20, 0, 0, 0xFFFFFFFF), false), " ", 1, 0x20, " 4194304 kB"},
        {FileRec(entry("C:\\DATA\\RUN1.TD"), false), " ", 1, 0x01, "C:\\DATA\\RUN1.TD"},
        {FileRec(entry("C:\\DATA\\RUN1.TD"), false), " ", 1, 0x02, "RUN1.TD"},
        {FileRec(entry("C:\\DATA\\RUN1.TD"), false), " ", 1, 0x03, "C:\\DATA\\RUN1.TD"},
        {a, " ", 1, 0, ""},
    };
    // Sizes round up to whole kB: 1024 gives 1, 1025 and 1500 give 2, and 0xFFFFFFFF gives 4194304
    // without overflowing. Flags 0 and a null separator are handled, and every case replaces the
    // old text of out.
    for (const auto& c : cases) {
        Str out("old text");
        c.record.describe(out, c.separator, c.style, c.flags);
        EXPECT_STREQ(out.text(), c.text) << c.flags;
    }
}

TEST_F(FileLists, FieldsAndRanges) {
    // Field 1 is the attribute byte, 2 the time, 3 the date and 4 the combined date and time.
    // Numbers outside 1 to 4 answer 0.
    const FileRec a(entry("A.ASC", 0x21), false);
    EXPECT_EQ(a.field(1), 0x21);
    EXPECT_EQ(a.field(2), At123456);
    EXPECT_EQ(a.field(3), March5);
    EXPECT_EQ(a.field(4), 0x2065645C);
    EXPECT_EQ(a.field(0), 0);
    EXPECT_EQ(a.field(5), 0);
    // fieldInRange includes both bounds, so a range of exactly March5 matches.
    EXPECT_TRUE(a.fieldInRange(3, March5, March5));
    EXPECT_FALSE(a.fieldInRange(3, March5 + 1, 0xFFFF));
    // fieldAtLeast is inclusive too: the exact combined value passes and one more fails.
    EXPECT_TRUE(a.fieldAtLeast(4, 0x2065645C));
    EXPECT_FALSE(a.fieldAtLeast(4, 0x2065645D));
    // A date after 2043 sets the top bit of the date word: still a later moment.
    const FileRec late(entry("L", 0x20, 0, 0x8021), false);
    EXPECT_GT(late.field(4), a.field(4));
    EXPECT_TRUE(late.fieldAtLeast(4, 0x80210000u));
}

// Four entries whose order differs by every key.
TEST_F(FileLists, SortKeys) {
    const DirEntry w = entry("B", 0x20, 3, 2, 400);
    const DirEntry x = entry("a.TXT", 0x01, 1, 3, 100);
    const DirEntry y = entry("c.ASC", 0x21, 4, 1, 300);
    const DirEntry z = entry("A.ASC", 0x22, 2, 4, 200);
    // The entries are inserted as w, x, y, z, and the expected orders show what each key sorts by.
    // Key 0 sorts by name with upper case before lower, 1 by attributes, 2 by time and 3 by date.
    // Key 4 sorts by date and time, the same as 3 here since all the dates differ. Key 5 sorts by
    // size, and key 6 by extension then name, with no extension first. Key 7 keeps the insertion
    // order.
    const struct {
        char key;
        std::vector<std::string> order;
    } cases[] = {
        {0, {"A.ASC", "B", "a.TXT", "c.ASC"}}, {1, {"a.TXT", "B", "c.ASC", "A.ASC"}},
        {2, {"a.TXT", "A.ASC", "B", "c.ASC"}}, {3, {"c.ASC", "B", "a.TXT", "A.ASC"}},
        {4, {"c.ASC", "B", "a.TXT", "A.ASC"}}, {5, {"a.TXT", "A.ASC", "c.ASC", "B"}},
        {6, {"B", "A.ASC", "c.ASC", "a.TXT"}}, {7, {"B", "a.TXT", "c.ASC", "A.ASC"}},
    };
    for (const auto& c : cases) {
        // An empty list takes the key; entries then go in by it.
        FileList list("*.*", false, false);
        // On an empty list keepAtLeast keeps zero entries but still sets the sort key, so the
        // inserts that follow are ordered by it.
        EXPECT_EQ(list.keepAtLeast(c.key, 0), 0);
        for (const DirEntry* e : {&w, &x, &y, &z}) list.insert(new FileRec(*e, false));
        EXPECT_EQ(namesOf(list), c.order) << int(c.key);
        EXPECT_EQ(list.sortKey(), c.key);
    }
    // A list sorted by one key re-sorts by another.
    FileList list("*.*", false, false);
    for (const DirEntry* e : {&w, &x, &y, &z}) list.insert(new FileRec(*e, false));
    // Re-sorting by extension keeps all four entries, and the return value counts them.
    EXPECT_EQ(list.keepAtLeast(6, 0), 4);
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"B", "A.ASC", "c.ASC", "a.TXT"}));
}

TEST_F(FileLists, KeepInRangeOfDateAndTime) {
    FileList list("*.*", false, false);
    // a and c share their moment; e is before the range, f after it.
    list.insert(new FileRec(entry("a", 0x20, 5, 100), false));
    list.insert(new FileRec(entry("b", 0x20, 10, 100), false));
    list.insert(new FileRec(entry("c", 0x20, 5, 100), false));
    list.insert(new FileRec(entry("d", 0x20, 0, 200), false));
    list.insert(new FileRec(entry("e", 0x20, 0, 50), false));
    list.insert(new FileRec(entry("f", 0x20, 1, 200), false));
    // Key 4 compares date << 16 | time, with both bounds included. d, exactly at 200 << 16, stays,
    // while f at 200 << 16 | 1 and e at date 50 go. c, which ties with a on this key, is not kept
    // either. The list ends sorted by key 4.
    EXPECT_EQ(list.keepInRange(4, 100 << 16 | 5, 200 << 16 | 0), 3);
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(list.sortKey(), 4);
    // A later date sorts last, also past 2043.
    list.insert(new FileRec(entry("late", 0x20, 0, 0x8021), false));
    // 0x8021 << 16, compared unsigned, exceeds every other entry's value, so the new entry goes
    // last.
    EXPECT_EQ(namesOf(list).back(), "late");
}

TEST_F(FileLists, IndexesOutsideTheList) {
    FileList list("dir/*.*", false, false);
    list.insert(new FileRec(entry("A.ASC"), false));
    // Negative and past-the-end indexes clear the output text and return no entry, instead of
    // leaving the old text.
    for (int index : {-1, 1, 1000}) {
        Str out("old");
        list.nameAt(index, out);
        EXPECT_STREQ(out.text(), "");
        out.assign("old");
        list.describeAt(index, out, " ", 1, 0x3F);
        EXPECT_STREQ(out.text(), "");
        EXPECT_EQ(list.entryAt(index), nullptr);
    }
    Str out;
    list.nameAt(0, out);
    EXPECT_STREQ(out.text(), "A.ASC");
    list.describeAt(0, out, " ", 1, 0x25);
    // Flags 0x25 select the full name, the attributes and the size.
    EXPECT_STREQ(out.text(), "A.ASC (rhsA) 2 kB");
    // The full path joins the pattern's directory dir/ to the entry name.
    EXPECT_STREQ(list.fullPathAt(0).text(), "dir/A.ASC");
}

// The directory search on a small tree.
class FileListsOnDisk : public FileLists {
protected:
    void SetUp() override {
        FileLists::SetUp();
        // The names mix cases and include one without an extension, a dot file and a
        // four-character extension, so the wildcard cases below can tell them apart.
        for (const char* name :
             {"B.ASC", "A.ASC", "a.txt", "run1.expm", "RUN2.EXP", "notes", ".hidden"})
            writeFile(dir.file(name), "x");
        // The subdirectory is listed only when the mask includes the directory bit 16.
        std::filesystem::create_directory(dir.path / "sub.d");
    }
    // Patterns are absolute paths inside the temporary directory.
    std::string pattern(const char* name) const { return dir.file(name); }
    testsupport::TempDir dir{"files"};
};

TEST_F(FileListsOnDisk, PatternsFollowTheOldWildcardRulesWithoutCase) {
    const struct {
        const char* pattern;
        int mask;
        std::vector<std::string> names;
    } cases[] = {
        {"*.*", 0, {"A.ASC", "B.ASC", "RUN2.EXP", "a.txt", "notes", "run1.expm"}},
        {"*.asc", 0, {"A.ASC", "B.ASC"}},
        {"*.exp?", 0, {"RUN2.EXP", "run1.expm"}},
        {"*.", 0, {"notes"}},
        {"*.*",
         16,
         {".", "..", "A.ASC", "B.ASC", "RUN2.EXP", "a.txt", "notes", "run1.expm", "sub.d"}},
        {"*.*", 2, {".hidden", "A.ASC", "B.ASC", "RUN2.EXP", "a.txt", "notes", "run1.expm"}},
        {"nothing.*", 0, {}},
        {"missing/*.*", 0, {}},
    };
    // Matching ignores case (*.asc finds A.ASC), and ? may match no character (*.exp? finds
    // RUN2.EXP). *. finds only names without an extension. Mask 16 adds ., .. and the
    // subdirectory, and mask 2 adds the dot file. A missing file or directory gives an empty list,
    // and names come in byte order.
    for (const auto& c : cases) {
        FileList list(pattern(c.pattern).c_str(), false, false);
        list.setAttributeMask(c.mask);
        list.fill();
        EXPECT_EQ(namesOf(list), c.names) << c.pattern << " " << c.mask;
    }
    // With the last argument true the constructor fills the list at once. Each file holds one
    // byte, and its attributes read back as archive only.
    FileList filled(pattern("*.asc").c_str(), false, true);
    EXPECT_EQ(namesOf(filled), (std::vector<std::string>{"A.ASC", "B.ASC"}));
    EXPECT_EQ(filled.entryAt(0)->attributes(), 0x20);
    EXPECT_EQ(filled.entryAt(0)->size(), 1u);
}

TEST_F(FileListsOnDisk, UpperCaseNamesStillOpenTheirFiles) {
    // With upper case on, the listed name becomes A.TXT, while pathName keeps the name on disk.
    // fullPathAt and names(true) use that name, so the file can still be opened.
    FileList list(pattern("*.TXT").c_str(), true, true);
    ASSERT_EQ(namesOf(list), (std::vector<std::string>{"A.TXT"}));
    EXPECT_EQ(list.entryAt(0)->pathName(), "a.txt");
    EXPECT_EQ(list.fullPathAt(0).text(), dir.file("a.txt"));
    EXPECT_TRUE(fileExists(list.fullPathAt(0).text()));
    EXPECT_EQ(textsOf(*list.names(true)), (std::vector<std::string>{dir.file("a.txt")}));
    EXPECT_EQ(textsOf(*list.names(false)), (std::vector<std::string>{"A.TXT"}));
}

TEST_F(FileListsOnDisk, RefreshReplacesOrAdds) {
    FileList list(pattern("*.asc").c_str(), false, true);
    // refresh with false replaces the entries with those of the new pattern.
    list.refresh(pattern("*.txt").c_str(), false);
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"a.txt"}));
    // With true the new pattern's entries are added to those already there; the pattern is
    // replaced either way.
    list.refresh(pattern("*.*").c_str(), true);
    // Names already listed are not listed twice.
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"A.ASC", "B.ASC", "RUN2.EXP", "a.txt",
                                                       "notes", "run1.expm"}));
    EXPECT_STREQ(list.pattern().text(), pattern("*.*").c_str());
}

} // namespace
