// Saves of an experiment cut short while they write into the file (a file of several names, a
// colleague's file): every open of it, by any of its names and by any user, finds one version
// whole, or is refused saying where the whole saved version is kept, and no version is lost.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/coreui.h"
#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "foundation/atomicfile.h"
#include "foundation/fileheader.h"
#include "foundation/objstream.h"
#include "foundation/savetesting.h"
#include "foundation/tests/childprocess.h"
#include "foundation/unfinishedsave.h"

namespace {

// Users and groups that no one else uses: alice and bob, the group they share, and bob's own.
constexpr uid_t Alice = 60001;
constexpr uid_t Bob = 60002;
constexpr gid_t Shared = 60010;
constexpr gid_t BobsGroup = 60012;

// The bytes of a block of the copy into the file: small, so that a file of a few megabytes is
// copied in some 250 blocks.
constexpr std::size_t Block = 4096;
constexpr int OldDatasets = 96;
constexpr int NewDatasets = 128;
constexpr int Points = 500;

// An experiment saved at path whose datasets all carry the version in their names and values.
std::unique_ptr<Experiment> versionOf(const std::string& path, int version) {
    auto e = std::make_unique<Experiment>();
    e->name = path.c_str();
    const int datasets = version == 1 ? OldDatasets : NewDatasets;
    std::vector<double> x(Points), y(Points);
    for (int i = 0; i < datasets; ++i) {
        auto* d = new DataObject();
        d->name = ("v" + std::to_string(version) + " " + std::to_string(i)).c_str();
        for (int k = 0; k < Points; ++k) x[k] = y[k] = version * 1000.0 + k;
        d->xArray = DoubleArray(Points, x.data());
        d->yArray = DoubleArray(Points, y.data());
        d->updateRange();
        e->insert(d);
    }
    return e;
}

// The version an opened experiment holds whole: 1 or 2; 0 for anything else (a mix).
int versionIn(const Experiment* e) {
    if (!e) return 0;
    for (const int version : {1, 2}) {
        const int datasets = version == 1 ? OldDatasets : NewDatasets;
        if (e->count() != datasets) continue;
        bool whole = true;
        for (int i = 0; i < datasets && whole; ++i) {
            const DataObject& d = *e->datasetAt(i);
            whole = std::string(d.name.text()) ==
                        "v" + std::to_string(version) + " " + std::to_string(i) &&
                    d.yArray.count() == Points &&
                    d.yArray[Points - 1] == version * 1000.0 + Points - 1;
        }
        if (whole) return version;
    }
    return 0;
}

// The version that the file at path holds whole, read as it is (1, 2; 0 for anything else).
int versionRead(const std::string& path) {
    ObjFStream file(path.c_str(), std::ios::in);
    readFileHeader(file);
    std::unique_ptr<BaseObj> object(file.readObject());
    if (!object || file.status != ObjStream::Good || object->classId() != Experiment::ClassId)
        return 0;
    return versionIn(static_cast<const Experiment*>(object.get()));
}

// Whether a version is whole somewhere: in the file, or, for a file left unfinished, the new
// one in the copy its marker names.
bool versionKept(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string copy = unfinishedCopyNamedIn(fd);
    ::close(fd);
    return copy.empty() ? versionRead(path) != 0 : versionRead(copy) == 2;
}

struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// What an open by the user finds: the version (1, 2), 3 for the refusal that names the copy
// kept, 0 for anything else.
int openedBy(const User& user, const std::string& path, ScriptedCoreUi& ui) {
    const pid_t child = childprocess::startAs(user.uid, user.gid, user.groups, [&] {
        ui.log.clear();
        std::unique_ptr<Experiment> opened(Experiment::open(path.c_str(), true));
        if (const int version = versionIn(opened.get())) return version;
        return !ui.log.empty() && ui.log.back().find(
                                      "was left unfinished by a save that was cut short.  "
                                      "The whole saved version is kept in ") != std::string::npos
                   ? 3
                   : 0;
    });
    return childprocess::wait(child).status;
}

} // namespace

TEST(UnfinishedSaves, ASaveKilledAtAnyBlockLeavesEveryOpenAWholeVersionOrTheMessage) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    ensureCoreStartup();
    ScriptedCoreUi ui;
    ScopedCoreUi scoped{ui};
    const User root{0, 0, {}};
    const User nobody{childprocess::OtherUser, childprocess::OtherGroup, {}};
    const User alice{Alice, Shared, {Shared}};
    const User bob{Bob, BobsGroup, {BobsGroup, Shared}};
    struct Scenario {
        const char* what;
        User saver;
        uid_t owner;
        gid_t group;
        mode_t directoryMode;
        bool secondName;
        // Who opens, in turn, after the kill: one who may read but not write the file first
        // (who cannot finish the save), then those who may.
        std::vector<User> openers;
    };
    const Scenario scenarios[] = {
        {"a file of two names", root, 0, 0, 0755, true, {nobody, root}},
        {"a colleague's file", bob, Alice, Shared, 02775, false, {nobody, alice, bob}},
    };
    for (const Scenario& s : scenarios) {
        const ScratchDir place("unfinished", ScratchDir::ReachedByOthers);
        const ScratchDir elsewhere("unfinished-other", ScratchDir::ReachedByOthers);
        if (!place.made() || !elsewhere.made()) GTEST_SKIP() << "no directory others can reach";
        for (const ScratchDir* d : {&place, &elsewhere}) {
            ASSERT_EQ(::chown(d->path().c_str(), s.owner, s.group), 0);
            ASSERT_EQ(::chmod(d->path().c_str(), s.directoryMode), 0);
        }
        const std::string path = place.file("run.expm");
        ASSERT_TRUE(versionOf(path, 1)->saveFile());
        const std::string oldBytes = readWholeFile(path);
        writeWholeFile(path, oldBytes);
        ASSERT_EQ(::chown(path.c_str(), s.owner, s.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
        std::vector<std::string> names = {path};
        if (s.secondName) {
            names.insert(names.begin(), elsewhere.file("second.expm"));
            ASSERT_EQ(::link(path.c_str(), names.front().c_str()), 0);
        }
        int kills = 0;
        for (long block = 10;; block += 10) {
            const std::string at =
                std::string(s.what) + ", killed at block " + std::to_string(block);
            writeWholeFile(path, oldBytes);
            for (const ScratchDir* d : {&place, &elsewhere})
                for (const auto& entry : std::filesystem::directory_iterator(d->path()))
                    if (entry.path().filename().string().front() == '.')
                        std::filesystem::remove(entry.path());
            const pid_t saver =
                childprocess::startAs(s.saver.uid, s.saver.gid, s.saver.groups, [&] {
                    savetesting::blockBytes = Block;
                    savetesting::hook = [block](savetesting::Point point, long count) {
                        if (point == savetesting::Point::BlockWritten && count == block)
                            ::raise(SIGKILL);
                    };
                    return versionOf(path, 2)->saveFile() ? 1 : 0;
                });
            const childprocess::Ending ending = childprocess::wait(saver);
            if (ending.status == 1) break;
            ASSERT_EQ(ending.signal, SIGKILL) << at;
            ++kills;
            EXPECT_TRUE(versionKept(path)) << at;
            for (const User& opener : s.openers)
                for (const std::string& name : names) {
                    const int found = openedBy(opener, name, ui);
                    EXPECT_NE(found, 0) << at << ": user " << opener.uid << " by " << name;
                    // One who may write the file finishes the save.
                    if (opener.uid != nobody.uid) {
                        EXPECT_EQ(found, 2) << at << ": user " << opener.uid << " by " << name;
                    }
                }
            EXPECT_EQ(versionRead(path), 2) << at;
        }
        EXPECT_GE(kills, 20) << s.what;
    }
}
