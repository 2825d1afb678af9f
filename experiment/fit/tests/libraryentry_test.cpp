#include "experiment/fit/libraryentry.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/eqncollection.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"
#include "foundation/filetests.h"

namespace {

ModelEntryFields growth() {
    return {"Rise", "b1*(1-exp(-b2*x))", "b1 = 500\nb2 = 1e-4\n\n", "b2 between 0 1\n",
            "b1 = ymax"};
}

// 12 March 2026, 13:05:09 local time.
std::time_t noonish() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 12;
    t.tm_hour = 13;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

const char* const riseEntry = "name:    Rise\n"
                              "equation:    b1*(1-exp(-b2*x))\n"
                              "ini:    b1 = 500\n"
                              "ini:    b2 = 1e-4\n"
                              "constrain:    b2 between 0 1\n"
                              "estimate:    b1 = ymax\n"
                              "END\n";

TEST(ModelEntry, LinesInOrderWithoutEmptyOnes) {
    std::ostringstream out;
    writeModelEntry(out, growth());
    EXPECT_EQ(out.str(), riseEntry);
    std::ostringstream bare;
    writeModelEntry(bare, {"Line", "m*x + b", "", "", ""});
    EXPECT_EQ(bare.str(), "name:    Line\nequation:    m*x + b\nEND\n");
}

TEST(ModelEntry, CommentGivesLocalDateAndTime) {
    EXPECT_EQ(modelEntryComment(noonish()), "; Function added by Kalvor 03/12/26  01:05:09 PM");
}

TEST(ModelEntry, LineLongerThanTheReaderHoldsIsRefused) {
    ModelEntryFields fields = growth();
    // "equation:    " and 242 characters: 255, as long as the reader holds.
    fields.function = "b1*x" + std::string(238, ' ');
    EXPECT_EQ(modelEntryLineError(fields), "");
    fields.function += "+";
    EXPECT_NE(modelEntryLineError(fields).find("Line too long for the model library (256"),
              std::string::npos);
}

class LibraryFile : public testing::Test {
protected:
    void SetUp() override { ensureCoreStartup(); }
    ScratchDir dir{"library"};
    std::string path = dir.file("kalvor.eqns");
    std::string message;
};

TEST_F(LibraryFile, MissingLibraryIsCreatedAndReadsBack) {
    ASSERT_EQ(addModelToLibrary(path.c_str(), growth(), noonish(), message), LibraryAdd::Added)
        << message;
    EXPECT_EQ(readWholeFile(path),
              ";\n;\n; Function added by Kalvor 03/12/26  01:05:09 PM\n" + std::string(riseEntry));
    std::unique_ptr<EqnCollection> library(EqnCollection::loadLibrary(path.c_str()));
    int index = 0;
    Equation* rise = library->find("Rise", "b1*(1-exp(-b2*x))", index);
    ASSERT_NE(rise, nullptr);
    EXPECT_EQ(rise->findParam("b1")->value, 500.0);
    EXPECT_EQ(rise->findParam("b2")->constraintType, EqnParam::Between);
}

TEST_F(LibraryFile, SecondModelIsAppendedAndTheSameOneRefused) {
    ASSERT_EQ(addModelToLibrary(path.c_str(), growth(), noonish(), message), LibraryAdd::Added);
    ModelEntryFields other{"Decay", "A*exp(-k*x)", "A = 1\nk = 0.1", "", ""};
    ASSERT_EQ(addModelToLibrary(path.c_str(), other, noonish(), message), LibraryAdd::Added);
    std::unique_ptr<EqnCollection> library(EqnCollection::loadLibrary(path.c_str()));
    EXPECT_EQ(library->count(), 2);

    const std::string before = readWholeFile(path);
    EXPECT_EQ(addModelToLibrary(path.c_str(), growth(), noonish(), message),
              LibraryAdd::AlreadyFound);
    EXPECT_EQ(message, "Model Rise already found in library.  Cannot overwrite.");
    EXPECT_EQ(readWholeFile(path), before);
}

// A hand-edited library: a comment longer than the reader's line, CR LF line ends and no line end
// after its last line. Its bytes stay, the backup holds them, and the entry follows its line ends.
TEST_F(LibraryFile, HandEditedLibraryKeepsItsBytes) {
    const std::string old =
        "; " + std::string(400, 'x') + "\r\nname:    Line\r\nequation:    m*x + b\r\nEND";
    writeWholeFile(path, old);
    ASSERT_EQ(addModelToLibrary(path.c_str(), growth(), noonish(), message), LibraryAdd::Added)
        << message;
    const std::string now = readWholeFile(path);
    EXPECT_EQ(now.substr(0, old.size()), old);
    EXPECT_EQ(now.substr(old.size(), 8), "\r\n;\r\n;\r\n");
    EXPECT_NE(now.find("END\r\n", old.size()), std::string::npos);
    EXPECT_EQ(readWholeFile(path + ".bak"), old);
    std::unique_ptr<EqnCollection> library(EqnCollection::loadLibrary(path.c_str()));
    int index = 0;
    EXPECT_NE(library->find("Line", "m*x + b", index), nullptr);
    EXPECT_NE(library->find("Rise", "b1*(1-exp(-b2*x))", index), nullptr);
}

TEST_F(LibraryFile, FailuresAreReportedAndWriteNothing) {
    ModelEntryFields longer = growth();
    longer.function = "b1*x+" + std::string(300, '0');
    EXPECT_EQ(addModelToLibrary(path.c_str(), longer, noonish(), message), LibraryAdd::Refused);
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(fileExists(path.c_str()));

    const std::string nowhere = dir.file("missing/kalvor.eqns");
    EXPECT_EQ(addModelToLibrary(nowhere.c_str(), growth(), noonish(), message), LibraryAdd::Failed);
    EXPECT_EQ(message, "Error:  Cannot write the model library " + nowhere + ".");
}

} // namespace
