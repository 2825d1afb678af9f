/*
 * Tests for the export helpers. They cover how a delimiter choice becomes a character and how a
 * tab-separated line is rewritten with another delimiter. They check that output paths take an
 * extension and the experiment's directory, and that temporary files and write failures behave as
 * expected. They also check that the parameter table built with each delimiter matches the
 * tab-delimited table rewritten by changeDelimiter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "experiment/ops/delimiters.h"
#include "experiment/ops/outputfiles.h"
#include "experiment/ops/parameterexport.h"
#include "experiment/ops/pathparts.h"
#include "foundation/tabletext.h"

// Each case pairs a choice with the text of the "other" field. The result starts as '?', so a
// refused choice shows up as a character left untouched. A choice of -1, outside the list, is
// expected to succeed with a tab.
TEST(Delimiters, ChoiceGivesCharacterAndRefusesAnEmptyOther) {
    struct Case {
        int choice;
        const char* other;
        bool ok;
        char delimiter;
    } cases[] = {{DelimTab, ";", true, '\t'},  {DelimSpace, "", true, ' '},
                 {DelimQuoted, "", true, '"'}, {DelimOther, ";", true, ';'},
                 {DelimOther, "", false, '?'}, {-1, "", true, '\t'}};
    for (const Case& c : cases) {
        char d = '?';
        EXPECT_EQ(delimiterFor(c.choice, c.other, d), c.ok) << c.choice;
        EXPECT_EQ(d, c.delimiter) << c.choice;
    }
}

TEST(Delimiters, ChangeDelimiterQuotesOrJoinsEveryField) {
    // Quoting wraps each field in its own pair of quotes with nothing between them, so three
    // fields give "a""b""c". An empty line counts as one empty field and still gets a pair of
    // quotes.
    EXPECT_EQ(changeDelimiter("a\tb\tc", '\t', '"'), "\"a\"\"b\"\"c\"");
    EXPECT_EQ(changeDelimiter("a\tb\tc", '\t', ';'), "a;b;c");
    // The empty field between two tabs keeps its place, so the space delimiter appears twice.
    EXPECT_EQ(changeDelimiter("a\t\tc", '\t', ' '), "a  c");
    EXPECT_EQ(changeDelimiter("a\tb", '\t', '\t'), "a\tb");
    EXPECT_EQ(changeDelimiter("", '\t', '"'), "\"\"");
}

TEST(PathParts, OutputPathTakesExtensionAndTheExperimentsDirectory) {
    const std::string exp = "/data/run/kin.expm";
    EXPECT_EQ(resolveOutputPath("out", exp, ".asc"), "/data/run/out.asc");
    // A name that already has an extension keeps it. A bare name takes the experiment's directory,
    // while an absolute name keeps its own directory.
    EXPECT_EQ(resolveOutputPath("out.txt", exp, ".par"), "/data/run/out.txt");
    EXPECT_EQ(resolveOutputPath("/tmp/x", exp, ".par"), "/tmp/x.par");
    // A dot in a directory name is no extension of the file.
    EXPECT_EQ(resolveOutputPath("/tmp/a.b/x", exp, ".asc"), "/tmp/a.b/x.asc");
    EXPECT_EQ(baseNamePart("/a.b/data.expm"), "data");
    EXPECT_EQ(extensionPart("/a.b/data"), "");
    EXPECT_TRUE(sameNameIgnoringCase("/D/Data.EXPM", "/d/data.expm"));
}

// Two calls with the same prefix must give distinct files. The mode bits 077 being zero means
// group and others get no access; both files are removed at the end.
TEST(OutputFiles, TemporaryFilesAreNewAndPrivate) {
    const std::string a = createTemporaryFile("kvtest");
    const std::string b = createTemporaryFile("kvtest");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    struct stat st {};
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

TEST(OutputFiles, UnwritableDirectoryIsReported) {
    Stringcol lines;
    lines.add("x");
    // The directory does not exist, so the write must fail rather than create it.
    EXPECT_FALSE(writeLinesTo(lines, "/nonexistent-kalvor-dir/out.par"));
    EXPECT_EQ(unableToWriteText("/n/out.par"), "Unable to write file /n/out.par.");
}

TEST(ParameterExport, LinesCarryTheChosenDelimiter) {
    Experiment e;
    e.insert(makeDataset("a", {1, 2, 3}, {2, 4, 6}));
    e.insert(makeDataset("b", {1, 2, 3}, {3, 5, 7}));
    // The tab table is the reference: each semicolon or quoted line must equal its tab line passed
    // through changeDelimiter, field for field.
    auto tabbed = delimitedParameterTable(e, false, false, '\t');
    auto semi = delimitedParameterTable(e, false, false, ';');
    auto quoted = delimitedParameterTable(e, false, false, '"');
    ASSERT_TRUE(tabbed && semi && quoted);
    ASSERT_EQ(tabbed->count(), semi->count());
    for (int i = 0; i < tabbed->count(); ++i) {
        const std::string line = tabbed->textAt(i);
        EXPECT_EQ(semi->textAt(i), changeDelimiter(line, '\t', ';'));
        EXPECT_EQ(quoted->textAt(i), changeDelimiter(line, '\t', '"'));
    }
    Experiment empty;
    // An experiment with no datasets yields no table at all.
    EXPECT_FALSE(delimitedParameterTable(empty, false, false, '\t'));
}
