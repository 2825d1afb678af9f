#include "experiment/fit/libraryentry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/eqncollection.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"
#include "foundation/filetests.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/dirnames.h"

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

// A library that is there but cannot be read (no permission, a directory, a FIFO) is not one that
// is missing: the add stops with a message that says why, as the system puts it, and writes
// nothing, neither the library nor its copy. The add runs held to the files' permissions, and
// ends even where a read would wait for ever.
TEST_F(LibraryFile, ALibraryThatCannotBeReadStopsTheAdd) {
    // The add runs as another user, in a directory that user can reach.
    const ScratchDir dir("library", ScratchDir::ReachedByOthers);
    if (!dir.made()) GTEST_SKIP() << "no directory that another user can reach";
    const std::string path = dir.file("kalvor.eqns");
    const std::string old = "name:    Line\nequation:    m*x + b\nEND\n";
    const std::string real = dir.file("real.eqns");
    const struct {
        const char* what;
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {"a library the user may not read",
         [&] {
             writeWholeFile(path, old);
             ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(path.c_str(), childprocess::OtherUser, childprocess::OtherGroup),
                           0);
             }
         },
         "Error:  Cannot read the model library " + path + ".  Permission denied."},
        {"a link to a directory",
         [&] {
             std::filesystem::create_directory(real);
             std::filesystem::create_symlink("real.eqns", path);
         },
         "Error:  Cannot read the model library " + path + ".  Is a directory."},
        {"a link to a FIFO",
         [&] {
             ASSERT_EQ(::mkfifo(real.c_str(), 0666), 0);
             std::filesystem::create_symlink("real.eqns", path);
         },
         "Error:  Cannot read the model library " + path + "."},
    };
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    for (const auto& c : cases) {
        std::filesystem::remove_all(real);
        std::filesystem::remove_all(path);
        c.make();
        const std::vector<std::string> before = namesIn(dir.path());
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const childprocess::Ending ending = childprocess::runUnprivileged(dir.path().string(), [&] {
            ::alarm(60);
            const LibraryAdd added = addModelToLibrary(path.c_str(), growth(), noonish(), message);
            (void)!::write(fds[1], message.data(), message.size());
            return added == LibraryAdd::Failed ? 1 : 0;
        });
        ::close(fds[1]);
        char said[512] = {};
        const ssize_t length = ::read(fds[0], said, sizeof said - 1);
        ::close(fds[0]);
        EXPECT_EQ(ending.status, 1) << c.what << ", ended by signal " << ending.signal;
        EXPECT_EQ(std::string(said, length > 0 ? static_cast<size_t>(length) : 0), c.message)
            << c.what;
        EXPECT_EQ(namesIn(dir.path()), before) << c.what;
        if (std::filesystem::is_regular_file(path)) {
            ::chmod(path.c_str(), 0600);
            EXPECT_EQ(readWholeFile(path), old) << c.what;
        }
    }
}

// Through a link, the backup copy is made beside the library the link leads to, where the
// library itself is replaced, and the link stays.
TEST_F(LibraryFile, TheBackupCopyIsMadeBesideTheLibraryTheLinkLeadsTo) {
    const std::string old = "name:    Line\nequation:    m*x + b\nEND\n";
    std::filesystem::create_directory(dir.file("real"));
    writeWholeFile(dir.file("real/kalvor.eqns"), old);
    std::filesystem::create_symlink("real/kalvor.eqns", path);
    ASSERT_EQ(addModelToLibrary(path.c_str(), growth(), noonish(), message), LibraryAdd::Added)
        << message;
    EXPECT_EQ(readWholeFile(dir.file("real/kalvor.eqns.bak")), old);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"kalvor.eqns", "real"}));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_NE(readWholeFile(path).find("name:    Rise"), std::string::npos);
}

} // namespace
