#include "experiment/fit/libraryentry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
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
#include "foundation/tests/lockholder.h"
#include "foundation/tests/markedfile.h"
#include "foundation/tests/writefailure.h"
#include "foundation/unfinishedsave.h"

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
    EXPECT_EQ(message, "Error:  Cannot write the model library " + nowhere +
                           ".  No such file or directory.");
}

// A library that is there but cannot be read (no permission, a directory, a FIFO) is not one that
// is missing, and one that may be read but not replaced is not written: the add stops with a
// message that says why, as the system puts it, and writes nothing, neither the library nor its
// copy. The add runs held to the files' permissions, and ends even where a read would wait for
// ever.
TEST_F(LibraryFile, ALibraryThatCannotBeReadOrReplacedStopsTheAdd) {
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
        {"a library the user may read but not replace",
         [&] {
             writeWholeFile(path, old);
             ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(path.c_str(), childprocess::OtherUser, childprocess::OtherGroup),
                           0);
             }
         },
         "Error:  Cannot write the model library " + path + ".  Permission denied."},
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
            ::chmod(path.c_str(), 0644);
            EXPECT_EQ(readWholeFile(path), old) << c.what;
        }
    }
}

// Another program keeps the library locked: the add waits its bounded turn, then refuses, saying
// why, and writes nothing, neither the library nor its copy. It runs in a child killed after a
// minute, so that a wait without end fails the test.
TEST_F(LibraryFile, ALibraryAnotherProgramKeepsLockedRefusesTheAdd) {
    const ScratchDir dir("library", ScratchDir::ReachedByOthers);
    if (!dir.made()) GTEST_SKIP() << "no directory that another user can reach";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string path = dir.file("kalvor.eqns");
    const std::string old = "name:    Line\nequation:    m*x + b\nEND\n";
    writeWholeFile(path, old);
    LockHolder holder(path);
    ASSERT_TRUE(holder.locked());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const childprocess::Ending ending = childprocess::runWithin(60, [&] {
        const LibraryAdd added = addModelToLibrary(path.c_str(), growth(), noonish(), message,
                                                   std::chrono::milliseconds(100));
        (void)!::write(fds[1], message.data(), message.size());
        return added == LibraryAdd::InUse ? 1 : 0;
    });
    ::close(fds[1]);
    char said[512] = {};
    const ssize_t length = ::read(fds[0], said, sizeof said - 1);
    ::close(fds[0]);
    EXPECT_EQ(ending.status, 1) << "ended by signal " << ending.signal;
    EXPECT_EQ(std::string(said, length > 0 ? static_cast<size_t>(length) : 0),
              "Error:  The model library " + path +
                  " is in use by another program.  The model was not added; try again later.");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"kalvor.eqns"});
    EXPECT_EQ(readWholeFile(path), old);

    // Once the other program lets go, the add goes through.
    holder.release();
    ASSERT_EQ(addModelToLibrary(path.c_str(), growth(), noonish(), message), LibraryAdd::Added)
        << message;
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

// Two programs that add a model to one library at the same moment: the second add reads the
// library with the first one's entry in it, so that both entries stay and both answers are true.
// One of them names the library through a link from another directory, the other by its own
// name. Each of the pairs starts together, held at a pipe until the test closes it.
TEST_F(LibraryFile, AddsOfTwoProgramsAtOnceKeepBothEntries) {
    std::filesystem::create_directory(dir.file("real"));
    const std::string real = dir.file("real/kalvor.eqns");
    writeWholeFile(real, "name:    Line\nequation:    m*x + b\nEND\n");
    std::filesystem::create_symlink("real/kalvor.eqns", path);
    constexpr int Pairs = 20;
    std::vector<std::string> names{"Line"};
    for (int pair = 0; pair < Pairs; ++pair) {
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        pid_t adders[2];
        for (int side = 0; side < 2; ++side) {
            names.push_back("M" + std::to_string(pair) + (side == 0 ? "a" : "b"));
            const ModelEntryFields fields{names.back(), "m*x + b", "", "", ""};
            adders[side] = childprocess::start([&] {
                ::alarm(60);
                ::close(gate[1]);
                char released = 0;
                while (::read(gate[0], &released, 1) < 0 && errno == EINTR) {
                }
                std::string said;
                const std::string& library = side == 0 ? path : real;
                return addModelToLibrary(library.c_str(), fields, noonish(), said) ==
                               LibraryAdd::Added
                           ? 0
                           : 1;
            });
            ASSERT_GT(adders[side], 0);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (const pid_t adder : adders) {
            const childprocess::Ending ending = childprocess::wait(adder);
            EXPECT_EQ(ending.status, 0) << "pair " << pair << ", signal " << ending.signal;
        }
    }
    std::unique_ptr<EqnCollection> library(EqnCollection::loadLibrary(path.c_str()));
    EXPECT_EQ(library->count(), 2 * Pairs + 1);
    for (const std::string& name : names) {
        int index = 0;
        EXPECT_NE(library->find(name.c_str(), "m*x + b", index), nullptr) << name;
    }
}

// A library whose name is as long as a name may be, or nearly: its backup copy cannot add ".bak"
// to the whole name, and gets a shorter one of its own, so that the second add works too. One
// byte shorter, the copy keeps the plain name.
TEST_F(LibraryFile, ALibraryWithALongNameTakesASecondModel) {
    for (const std::size_t length : {251u, 252u, 253u, 254u, 255u}) {
        SCOPED_TRACE(length);
        ScratchDir here{"longlibrary"};
        const std::string name = std::string(length - 5, 'k') + ".eqns";
        const std::string library = here.file(name);
        ASSERT_EQ(addModelToLibrary(library.c_str(), growth(), noonish(), message),
                  LibraryAdd::Added)
            << message;
        const std::string first = readWholeFile(library);
        const ModelEntryFields other{"Decay", "A*exp(-k*x)", "A = 1\nk = 0.1", "", ""};
        ASSERT_EQ(addModelToLibrary(library.c_str(), other, noonish(), message), LibraryAdd::Added)
            << message;
        std::unique_ptr<EqnCollection> models(EqnCollection::loadLibrary(library.c_str()));
        EXPECT_EQ(models->count(), 2);
        const std::vector<std::string> names = namesIn(here.path());
        ASSERT_EQ(names.size(), 2u);
        const std::string& backup = names[0] == name ? names[1] : names[0];
        if (length == 251) {
            EXPECT_EQ(backup, name + ".bak");
        }
        EXPECT_EQ(backup.substr(backup.size() - 4), ".bak");
        EXPECT_LE(backup.size(), 255u);
        EXPECT_EQ(readWholeFile(here.file(backup)), first);
    }
}

// A lab's library in the lab's group directory (set-group-ID), the group's to read and write:
// members add to it in turn, its owner and root too, and each add makes the backup copy anew,
// the group's and as open as the library, so that no member's copy stops the next add. A private
// library's copy stays private. Each adder's umask opens new files to everyone (022).
TEST_F(LibraryFile, EveryoneWhoMayAddReplacesTheBackupCopyNoMoreReadableThanTheLibrary) {
    if (::geteuid() != 0) GTEST_SKIP() << "lab members need root";
    constexpr uid_t Alice = 60001;
    constexpr uid_t Bob = 60002;
    constexpr gid_t Lab = 60010;
    constexpr gid_t AlicesGroup = 60011;
    struct Adder {
        uid_t uid;
        gid_t gid;
        std::vector<gid_t> groups;
    };
    const Adder alice{Alice, AlicesGroup, {AlicesGroup, Lab}};
    const Adder bob{Bob, Lab, {Lab}};
    const Adder root{0, 0, {}};
    const struct {
        const char* what;
        gid_t group;      // of the directory and the library
        mode_t directory; // the directory's permissions
        mode_t library;   // the library's
        std::vector<Adder> adders;
    } cases[] = {
        {"the lab's library", Lab, 02775, 0664, {bob, alice, root, bob}},
        {"a private library", AlicesGroup, 0755, 0600, {alice, root, alice}},
    };
    for (const auto& c : cases) {
        ScratchDir place{"lablibrary", ScratchDir::ReachedByOthers};
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chown(place.path().c_str(), Alice, c.group), 0);
        ASSERT_EQ(::chmod(place.path().c_str(), c.directory), 0);
        const std::string library = place.file("kalvor.eqns");
        writeWholeFile(library, "name:    Line\nequation:    m*x + b\nEND\n");
        ASSERT_EQ(::chown(library.c_str(), Alice, c.group), 0);
        ASSERT_EQ(::chmod(library.c_str(), c.library), 0);
        for (std::size_t turn = 0; turn < c.adders.size(); ++turn) {
            const std::string at = std::string(c.what) + ", add " + std::to_string(turn + 1);
            const Adder& adder = c.adders[turn];
            const std::string before = readWholeFile(library);
            const ModelEntryFields fields{"M" + std::to_string(turn), "m*x + b", "", "", ""};
            const pid_t child = childprocess::startAs(adder.uid, adder.gid, adder.groups, [&] {
                ::alarm(60);
                ::umask(022);
                std::string said;
                const LibraryAdd added =
                    addModelToLibrary(library.c_str(), fields, noonish(), said);
                if (added != LibraryAdd::Added) std::fprintf(stderr, "%s\n", said.c_str());
                return added == LibraryAdd::Added ? 0 : 1;
            });
            ASSERT_EQ(childprocess::wait(child).status, 0) << at;
            const std::string backup = library + ".bak";
            EXPECT_EQ(readWholeFile(backup), before) << at;
            struct stat info {};
            ASSERT_EQ(::stat(backup.c_str(), &info), 0) << at;
            EXPECT_EQ(info.st_gid, c.group) << at;
            EXPECT_EQ(info.st_mode & 07777, c.library) << at;
        }
        std::unique_ptr<EqnCollection> models(EqnCollection::loadLibrary(library.c_str()));
        EXPECT_EQ(models->count(), static_cast<int>(c.adders.size()) + 1) << c.what;
    }
}

// A library and the owner's notes in a sticky directory that everyone may write, where another
// user puts something at the backup copy's name.
constexpr uid_t Owner = 60001;
constexpr gid_t OwnersGroup = 60011;
constexpr uid_t Stranger = 60002;
const std::string OldLibrary = "name:    Line\nequation:    m*x + b\nEND\n";

// What the other user puts at the backup copy's name.
struct StrangersEntry {
    const char* what;
    std::function<void(const std::string& at)> make;
};
const StrangersEntry strangersFile{
    "a file", [](const std::string& at) { writeWholeFile(at, "the stranger's"); }};
const StrangersEntry strangersLink{"a link to the owner's notes", [](const std::string& at) {
                                       std::filesystem::create_symlink("notes", at);
                                   }};

// The place made sticky and open to all, with kalvor.eqns (OldLibrary) and notes ("the owner's")
// of the owner, of the given mode (0: as they were made).
void makeStickyLibrary(const ScratchDir& place, mode_t mode) {
    ASSERT_EQ(::chmod(place.path().c_str(), 01777), 0);
    writeWholeFile(place.file("kalvor.eqns"), OldLibrary);
    writeWholeFile(place.file("notes"), "the owner's");
    for (const char* owned : {"kalvor.eqns", "notes"}) {
        ASSERT_EQ(::chown(place.file(owned).c_str(), Owner, OwnersGroup), 0);
        if (mode != 0) {
            ASSERT_EQ(::chmod(place.file(owned).c_str(), mode), 0);
        }
    }
}

// In a sticky directory that everyone may write, another user put something at the backup
// copy's name (a file, a link to the owner's notes, a directory, a FIFO), which the system lets
// the library's owner neither remove nor replace: the owner's add lands all the same, without a
// backup copy, and nothing of the other user's changes. So does root's add beside a directory or
// a FIFO, which no copy replaces (the FIFO is never opened: an open of it would wait).
TEST_F(LibraryFile, AnotherUsersEntryAtTheBackupNameInAStickyDirectoryLetsTheAddLand) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's files need root";
    const StrangersEntry directory{"a directory", [](const std::string& at) {
                                       std::filesystem::create_directory(at);
                                       writeWholeFile(at + "/inside", "the stranger's");
                                   }};
    const StrangersEntry fifo{
        "a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }};
    const struct {
        StrangersEntry entry;
        bool byRoot;
    } adds[] = {
        {strangersFile, false}, {strangersLink, false}, {directory, false},
        {fifo, false},          {directory, true},      {fifo, true},
    };
    for (const auto& add : adds) {
        const StrangersEntry& c = add.entry;
        SCOPED_TRACE(std::string(c.what) + (add.byRoot ? ", root's add" : ", the owner's add"));
        ScratchDir place{"stickylibrary", ScratchDir::ReachedByOthers};
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        const std::string library = place.file("kalvor.eqns");
        const std::string notes = place.file("notes");
        ASSERT_NO_FATAL_FAILURE(makeStickyLibrary(place, 0));
        const std::string backup = library + ".bak";
        c.make(backup);
        ASSERT_EQ(::lchown(backup.c_str(), Stranger, Stranger), 0);
        if (std::filesystem::is_directory(backup)) {
            ASSERT_EQ(::chown((backup + "/inside").c_str(), Stranger, Stranger), 0);
        }
        struct stat before {};
        ASSERT_EQ(::lstat(backup.c_str(), &before), 0);
        const std::vector<std::string> names = namesIn(place.path());
        const uid_t adder = add.byRoot ? 0 : Owner;
        const gid_t addersGroup = add.byRoot ? 0 : OwnersGroup;
        const pid_t child = childprocess::startAs(adder, addersGroup, {addersGroup}, [&] {
            ::alarm(60);
            std::string said;
            const LibraryAdd added = addModelToLibrary(library.c_str(), growth(), noonish(), said);
            if (added != LibraryAdd::Added) std::fprintf(stderr, "%s\n", said.c_str());
            return added == LibraryAdd::Added ? 0 : 1;
        });
        EXPECT_EQ(childprocess::wait(child).status, 0);
        EXPECT_NE(readWholeFile(library).find("name:    Rise"), std::string::npos);
        EXPECT_EQ(readWholeFile(notes), "the owner's");
        struct stat after {};
        ASSERT_EQ(::lstat(backup.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, Stranger);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(readWholeFile(backup), "the stranger's");
        }
        if (S_ISDIR(after.st_mode)) {
            EXPECT_EQ(namesIn(backup), std::vector<std::string>{"inside"});
            EXPECT_EQ(readWholeFile(backup + "/inside"), "the stranger's");
        }
        EXPECT_EQ(namesIn(place.path()), names);
    }
}

// In a sticky directory that everyone may write, another user's entry at the backup copy's name:
// a file, or a link to a file of the library's owner, which this program does not follow (the
// system's rule for links in such a directory). Root, whom the directory lets replace either,
// adds to the library: the add lands, the backup copy replaces the entry as it is (a link is
// never written through), and the file the link leads to stays as it was.
TEST_F(LibraryFile, RootsAddReplacesAnotherUsersEntryAtTheBackupNameInAStickyDirectory) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's files need root";
    const StrangersEntry cases[] = {
        strangersFile,
        strangersLink,
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir place{"stickylibrary", ScratchDir::ReachedByOthers};
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        const std::string library = place.file("kalvor.eqns");
        const std::string notes = place.file("notes");
        ASSERT_NO_FATAL_FAILURE(makeStickyLibrary(place, 0640));
        const std::string backup = library + ".bak";
        c.make(backup);
        ASSERT_EQ(::lchown(backup.c_str(), Stranger, Stranger), 0);
        struct stat notesBefore {};
        ASSERT_EQ(::stat(notes.c_str(), &notesBefore), 0);
        const childprocess::Ending ended = childprocess::runWithin(60, [&] {
            std::string said;
            const LibraryAdd added = addModelToLibrary(library.c_str(), growth(), noonish(), said);
            if (added != LibraryAdd::Added) std::fprintf(stderr, "%s\n", said.c_str());
            return added == LibraryAdd::Added ? 0 : 1;
        });
        EXPECT_EQ(ended.status, 0);
        EXPECT_NE(readWholeFile(library).find("name:    Rise"), std::string::npos);
        EXPECT_EQ(readWholeFile(notes), "the owner's");
        struct stat notesAfter {};
        ASSERT_EQ(::stat(notes.c_str(), &notesAfter), 0);
        EXPECT_EQ(notesAfter.st_ino, notesBefore.st_ino);
        EXPECT_EQ(notesAfter.st_uid, Owner);
        EXPECT_EQ(notesAfter.st_mode, notesBefore.st_mode);
        struct stat kept {};
        ASSERT_EQ(::lstat(backup.c_str(), &kept), 0);
        EXPECT_TRUE(S_ISREG(kept.st_mode));
        EXPECT_EQ(kept.st_uid, Owner);
        EXPECT_EQ(kept.st_gid, OwnersGroup);
        EXPECT_EQ(kept.st_mode & 07777, 0640u);
        EXPECT_EQ(readWholeFile(backup), OldLibrary);
        EXPECT_EQ(namesIn(place.path()),
                  (std::vector<std::string>{"kalvor.eqns", "kalvor.eqns.bak", "notes"}));
    }
}

// An add that fails after it marked the library (a write error while it writes into a library of
// two names) says where the library with the new model is kept and that the next open finishes
// it, which it does from there.
TEST_F(LibraryFile, AnAddCutShortAfterTheMarkerNamesTheCopyTheNextOpenFinishesFrom) {
    std::string models;
    for (int i = 0; i < 20; ++i)
        models += "name:    Line" + std::to_string(i) + "\nequation:    m*x + b\nEND\n";
    writeWholeFile(path, models);
    const std::string second = dir.file("second.eqns");
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    const childprocess::Told told = childprocess::runTelling([&](std::string& text) {
        writefailure::failWritesAfterBlock(1);
        const LibraryAdd added = addModelToLibrary(path.c_str(), growth(), noonish(), text);
        return added == LibraryAdd::Failed ? 1 : 0;
    });
    ASSERT_EQ(told.ending.status, 1);
    const std::string& shown = told.text;
    const std::string begins = "Error:  Cannot write the model library " + path + ".  ";
    const std::string kept = ".  The saved version is kept in ";
    const std::string ends = "; the next open of the file finishes the save.";
    ASSERT_EQ(shown.substr(0, begins.size()), begins);
    ASSERT_NE(shown.find(kept), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), ends.size())), ends);
    // The copy holds the library with the new model, which a finish through either name puts in.
    const std::size_t named = shown.find(kept) + kept.size();
    const std::string copy = shown.substr(named, shown.size() - ends.size() - named);
    EXPECT_TRUE(std::filesystem::exists(copy)) << copy;
    EXPECT_TRUE(finishUnfinishedSave(second).whole);
    std::unique_ptr<EqnCollection> library(EqnCollection::loadLibrary(path.c_str()));
    EXPECT_EQ(library->count(), 21);
    int index = 0;
    EXPECT_NE(library->find("Rise", growth().function.c_str(), index), nullptr);
}

} // namespace

// An add cut short after its marker went into the library (a library of two names, which the
// add writes into) leaves the library marked: the next add finishes it before it reads it, so
// that every model stays, and a library that cannot be finished fails the add, untouched.
TEST(LibraryAddCutShort, TheNextAddFinishesTheLibraryFirstAndKeepsEveryModel) {
    ensureCoreStartup();
    const ScratchDir dir("library-cut");
    const std::string path = dir.file("kalvor.eqns");
    std::string start;
    for (int i = 0; i < 12; ++i) start += "; the lab's models, line " + std::to_string(i) + "\n";
    start += "name:    One\nequation:    a*x\nini:    a = 1\nEND\n";
    writeWholeFile(path, start);
    const auto fieldsOf = [](const char* name) {
        return ModelEntryFields{name, "b1*exp(-b2*x)", "b1 = 1\nb2 = 2", "", ""};
    };
    std::string message;
    ASSERT_TRUE(markedfile::cutShort(path, dir.file("second.eqns"), [&] {
        return addModelToLibrary(path.c_str(), fieldsOf("Two"), noonish(), message) ==
               LibraryAdd::Added;
    }));
    EXPECT_EQ(addModelToLibrary(path.c_str(), fieldsOf("Three"), noonish(), message),
              LibraryAdd::Added)
        << message;
    std::unique_ptr<EqnCollection> library(EqnCollection::loadLibrary(path.c_str()));
    int index = 0;
    EXPECT_EQ(library->count(), 3);
    EXPECT_TRUE(library->find("One", "a*x", index));
    EXPECT_TRUE(library->find("Two", "b1*exp(-b2*x)", index));
    EXPECT_TRUE(library->find("Three", "b1*exp(-b2*x)", index));
    EXPECT_FALSE(markedfile::isMarked(path));

    const std::string bytes = markedfile::writeDamaged(path, start);
    const std::string backup = readWholeFile(path + ".bak");
    EXPECT_EQ(addModelToLibrary(path.c_str(), fieldsOf("Four"), noonish(), message),
              LibraryAdd::Failed);
    EXPECT_NE(message.find(markedfile::DamagedWords), std::string::npos) << message;
    EXPECT_EQ(readWholeFile(path), bytes);
    EXPECT_EQ(readWholeFile(path + ".bak"), backup);
}
