/*
 * Tests the edits made to a file-type table: which extensions may be entered, storing an entry's
 * extension and enabled flag, adding and removing ASCII entries, and writing the table to disk.
 * Each test builds its own table from the built-in codes, so no test sees another's edits.
 */
#include "import/ftypeedits.h"

#include <gtest/gtest.h>

#include "import/filetypes.h"
#include "testfiles.h"

namespace {

// The seven default entries, enabled.
FTypeList defaultList() {
    // Built from a fresh DFTList rather than the program-wide dftList(), so codes a table read
    // elsewhere set do not leak in; the entries get indexes 0 to 6.
    FTypeList list;
    const DFTList codes;
    for (int i = 0; i < codes.count(); ++i)
        list.insert(new FTypeObj(codes[i], codes.defaultExtension(i), true));
    return list;
}

TEST(FTypeEdits, ExtensionsWithSeparatorsOrBlanksAreRefused) {
    // A semicolon would add a field when the table is read back, and blanks around a field are
    // trimmed when a line is parsed, so either would change the extension.
    for (const char* bad : {"a;b", ";", "c v", " csv", "t\tx"})
        EXPECT_FALSE(ftypeedits::acceptableExtension(bad)) << bad;
    for (const char* good : {"", "csv", "DAT.1"})
        EXPECT_TRUE(ftypeedits::acceptableExtension(good));
}

TEST(FTypeEdits, StoreUpperCasesAndReportsChangesOnly) {
    FTypeList list = defaultList();
    // Index 2 is the DAT entry of the defaults; store returns true only when the stored extension
    // or flag actually changes.
    EXPECT_FALSE(ftypeedits::store(list, 2, list.entry(2)->extension.text(), true));
    EXPECT_FALSE(ftypeedits::store(list, 2, "dat", true)); // the same, in lower case
    EXPECT_TRUE(ftypeedits::store(list, 2, "txt", true));
    EXPECT_STREQ(list.entry(2)->extension.text(), "TXT");
    // Only the flag changes here, and that alone counts as a change.
    EXPECT_TRUE(ftypeedits::store(list, 2, "TXT", false));
    EXPECT_EQ(list.entry(2)->enabled, 0);
    // Index 7 is one past the last entry and -1 is below the first; both are refused without a
    // change.
    EXPECT_FALSE(ftypeedits::store(list, 7, "x", true));
    EXPECT_FALSE(ftypeedits::store(list, -1, "x", true));
}

TEST(FTypeEdits, AddsNewAsciiExtensionsAndRemovesOnlyThose) {
    FTypeList list = defaultList();
    // add returns the new entry's index, or -1 for an empty extension or one already present in
    // any case.
    EXPECT_EQ(ftypeedits::add(list, "asc", true), -1); // in the table already, in any case
    EXPECT_EQ(ftypeedits::add(list, "", true), -1);
    ASSERT_EQ(ftypeedits::add(list, "csv", false), 7);
    EXPECT_EQ(list.entry(7)->code, FT_ASCII);
    EXPECT_STREQ(list.entry(7)->extension.text(), "CSV");
    EXPECT_EQ(list.entry(7)->enabled, 0);
    EXPECT_EQ(ftypeedits::find(list, "Csv"), 7);

    // Only an entry added as ASCII can go: entry 0 and an index past the end are refused, and
    // removing entry 7 brings the count back to 7.
    EXPECT_FALSE(ftypeedits::remove(list, 0)); // PETD stays
    EXPECT_FALSE(ftypeedits::remove(list, 99));
    EXPECT_TRUE(ftypeedits::remove(list, 7));
    EXPECT_EQ(list.count(), 7);
}

TEST(FTypeEdits, AFailedTableWriteIsReported) {
    ImportScratchDir dir;
    FTypeList list = defaultList();
    EXPECT_TRUE(list.writeFile(dir.path("LOADTYPES.EXT").c_str()));
    // writeFile returns false when the file cannot be made: a missing directory, a directory at
    // the path, or an empty path.
    EXPECT_FALSE(list.writeFile(dir.path("no/such/LOADTYPES.EXT").c_str()));
    EXPECT_FALSE(list.writeFile(dir.dir().c_str())); // a directory in its place
    EXPECT_FALSE(list.writeFile(""));
}

} // namespace
