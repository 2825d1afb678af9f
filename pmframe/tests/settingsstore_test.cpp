#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <linux/capability.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/lockholder.h"
#include "foundation/tests/tempdir.h"
#include "foundation/tests/writefailure.h"
#include "foundation/unfinishedsave.h"
#include "pmframe/systemobj.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

// A persistent class that no registry knows.
struct Stranger : BaseObj {
    int32_t classId() const override { return 777; }
    BaseObj* clone() const override { return new Stranger(*this); }
};

// A store with the keys 800 ("ab"), 301 (the bytes 1 2 3) and 801 (an empty text), put in that
// order: each node's key, its tagged object, the tag of the next node (2), and the end node's 0.
const std::string Golden = i32(800) + i32(21) + i32(3) + "ab" + bytes({0}) + i32(2) + // 800
                           i32(301) + i32(4) + i32(3) + bytes({1, 2, 3}) + i32(2) +   // 301
                           i32(801) + i32(21) + i32(1) + bytes({0}) + i32(2) +        // 801
                           i32(0);

std::vector<int32_t> keysOf(const SysObj& root) {
    std::vector<int32_t> keys;
    for (const SysObj* node = &root; node && !node->isEnd(); node = node->next())
        keys.push_back(node->key());
    return keys;
}

std::string textAt(const SystemObj& store, int32_t key) {
    auto object = store.get(key);
    auto* text = dynamic_cast<Str*>(object.get());
    return text ? text->text() : "<none>";
}

// Bytes from a fixed seed whose first four, read as a key, are below zero: the chain reader alone
// takes them for an end node, an empty store, and never looks at the rest.
std::string randomBytes() {
    std::mt19937 random(3);
    std::string content;
    for (int i = 0; i < 64; ++i) content.push_back(static_cast<char>(random() & 0xFF));
    return content;
}

ino_t inodeOf(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 ? info.st_ino : 0;
}

// While it lives, the calling thread is bound by file permissions even as the superuser: the
// capabilities that override them leave its effective set (they stay permitted and come back).
class BoundByPermissions {
public:
    BoundByPermissions() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct bound[2] = {saved_[0], saved_[1]};
        const unsigned overrides =
            (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        bound[0].effective &= ~overrides;
        active_ = ::syscall(SYS_capset, &header_, bound) == 0;
    }
    ~BoundByPermissions() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    BoundByPermissions(const BoundByPermissions&) = delete;
    BoundByPermissions& operator=(const BoundByPermissions&) = delete;
    bool active() const { return active_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { registerClasses(); }
    testsupport::TempDir dir{"store"};
    std::string file = dir.file("kalvor.ini");
};

TEST_F(SettingsStore, EmptyStoreIsFourZeroBytesAndReadsBackEmpty) {
    {
        SystemObj store(file.c_str());
        EXPECT_EQ(store.origin(), SystemObj::Origin::Missing);
        EXPECT_EQ(store.root().count(), 0);
        EXPECT_TRUE(store.save());
    }
    EXPECT_EQ(readFile(file), i32(0));
    SystemObj again(file.c_str());
    EXPECT_EQ(again.origin(), SystemObj::Origin::Loaded);
    EXPECT_EQ(again.root().count(), 0);
    EXPECT_FALSE(again.changed());
}

TEST_F(SettingsStore, PutsInOrderWriteTheGoldenFile) {
    {
        SystemObj store(file.c_str());
        const uint8_t block[] = {1, 2, 3};
        EXPECT_TRUE(store.put(800, Str("ab")));
        EXPECT_TRUE(store.putBytes(301, block, 3));
        EXPECT_TRUE(store.put(801, Str("")));
        EXPECT_TRUE(store.changed());
    } // the destructor saves
    EXPECT_EQ(readFile(file), Golden);
}

TEST_F(SettingsStore, GoldenFileReadsBackAndSavesToTheSameBytes) {
    writeFile(file, Golden);
    SystemObj store(file.c_str());
    ASSERT_EQ(store.origin(), SystemObj::Origin::Loaded);
    EXPECT_EQ(keysOf(store.root()), (std::vector<int32_t>{800, 301, 801}));
    EXPECT_EQ(textAt(store, 800), "ab");
    EXPECT_EQ(textAt(store, 801), "");
    ASSERT_EQ(store.byteCount(301), 3);
    EXPECT_EQ(std::memcmp(store.bytes(301), "\1\2\3", 3), 0);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(readFile(file), Golden);
    // Only the store file is left: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST_F(SettingsStore, PutReplacesInPlaceAndCopiesGoInAndOut) {
    SystemObj store(file.c_str());
    Str first("first");
    store.put(800, first);
    store.put(301, Str("x"));
    store.put(800, Str("second"));
    EXPECT_EQ(keysOf(store.root()), (std::vector<int32_t>{800, 301}));
    EXPECT_EQ(textAt(store, 800), "second");

    // Neither the caller's object nor a copy handed out is the stored one.
    first.assign("changed");
    auto copy = store.get(800);
    static_cast<Str*>(copy.get())->assign("changed too");
    EXPECT_EQ(textAt(store, 800), "second");
}

TEST_F(SettingsStore, AbsentAndRefusedKeys) {
    SystemObj store(file.c_str());
    EXPECT_FALSE(store.put(0, Str("zero")));
    EXPECT_FALSE(store.put(-3, Str("negative")));
    EXPECT_FALSE(store.putBytes(0, "ab", 2));
    EXPECT_EQ(store.get(0), nullptr);

    store.put(800, Str("ab"));
    store.putBytes(301, "xyz", 3);
    EXPECT_EQ(store.get(9), nullptr);
    Str target("kept");
    EXPECT_FALSE(store.load(9, target));
    EXPECT_FALSE(store.load(0, target));
    // Another class's fields are not read into the target.
    EXPECT_FALSE(store.load(301, target));
    EXPECT_STREQ(target.text(), "kept");
    EXPECT_TRUE(store.load(800, target));
    EXPECT_STREQ(target.text(), "ab");
    // Only byte blocks are answered as bytes.
    EXPECT_EQ(store.bytes(800), nullptr);
    EXPECT_EQ(store.byteCount(800), -1);
    EXPECT_EQ(store.byteCount(9), -1);
}

TEST_F(SettingsStore, EmptyByteBlock) {
    {
        SystemObj store(file.c_str());
        EXPECT_TRUE(store.putBytes(7, nullptr, 0));
        EXPECT_EQ(store.byteCount(7), 0);
        EXPECT_EQ(store.bytes(7), nullptr);
    }
    EXPECT_EQ(readFile(file), i32(7) + i32(4) + i32(0) + i32(2) + i32(0));
}

TEST_F(SettingsStore, UnchangedStoreLeavesTheFileAloneAnEqualPutRewritesIt) {
    writeFile(file, Golden);
    const ino_t before = inodeOf(file);
    {
        SystemObj store(file.c_str());
        Str target;
        store.load(800, target);
        store.get(301);
        EXPECT_FALSE(store.changed());
    }
    EXPECT_EQ(inodeOf(file), before);
    {
        SystemObj store(file.c_str());
        store.put(800, Str("ab"));
        EXPECT_TRUE(store.changed());
    }
    EXPECT_NE(inodeOf(file), before);
    EXPECT_EQ(readFile(file), Golden);
}

TEST_F(SettingsStore, FailedSaveKeepsTheOldFile) {
    writeFile(file, Golden);
    SystemObj store(file.c_str());
    // An object of a class no registry knows cannot be written.
    ASSERT_TRUE(store.put(5, Stranger()));
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.changed());
    EXPECT_EQ(readFile(file), Golden);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

    SystemObj nowhere(dir.file("missing/kalvor.ini").c_str());
    nowhere.put(800, Str("ab"));
    EXPECT_FALSE(nowhere.save());
}

// Two runs of the program on one settings file, the second started before the first ended: each
// save puts its own changes over what the file holds by then, so neither undoes the other's.
TEST_F(SettingsStore, TwoStoresOnOneFileKeepEachOthersChanges) {
    writeFile(file, Golden);
    {
        SystemObj first(file.c_str());
        SystemObj second(file.c_str());
        first.put(800, Str("first"));
        first.put(5, Str("only first"));
        second.put(801, Str("second"));
        ASSERT_TRUE(second.save());
        ASSERT_TRUE(first.save()); // written last, yet keeps 801 as the second run left it
        second.put(800, Str("second again"));
    } // the second saves again as it goes: the later change of 800 wins
    SystemObj after(file.c_str());
    EXPECT_EQ(keysOf(after.root()), (std::vector<int32_t>{800, 301, 801, 5}));
    EXPECT_EQ(textAt(after, 800), "second again");
    EXPECT_EQ(textAt(after, 801), "second");
    EXPECT_EQ(textAt(after, 5), "only first");
    EXPECT_EQ(after.byteCount(301), 3);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

// Saves from many stores at once take their turns: none is lost.
TEST_F(SettingsStore, SavesAtTheSameTimeLoseNothing) {
    constexpr int Stores = 4, Keys = 25;
    std::vector<std::thread> runs;
    for (int t = 0; t < Stores; ++t)
        runs.emplace_back([&, t] {
            for (int k = 1; k <= Keys; ++k) {
                SystemObj store(file.c_str());
                store.put(t * 100 + k, Str(std::to_string(k).c_str()));
                EXPECT_TRUE(store.save());
            }
        });
    for (std::thread& run : runs) run.join();
    SystemObj after(file.c_str());
    ASSERT_EQ(after.origin(), SystemObj::Origin::Loaded);
    EXPECT_EQ(keysOf(after.root()).size(), static_cast<size_t>(Stores * Keys));
    EXPECT_EQ(textAt(after, 3 * 100 + Keys), std::to_string(Keys));
}

// Saves killed before their rename leave their temporaries beside the store; the next save removes
// every one of them, and nothing else.
TEST_F(SettingsStore, ANextSaveRemovesWhatKilledSavesLeft) {
    writeFile(file, Golden);
    writeFile(dir.file(".other.ini.1-0.new"), "another store's");
    writeFile(dir.file("kalvor.ini.newer"), "not a temporary");
    std::mt19937 random(26);
    for (int kill = 0; kill < 20; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int k = 0;; ++k) {
                SystemObj store(file.c_str());
                store.put(900, Str(std::to_string(k).c_str()));
                store.save();
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(200, 3000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    // One left for certain: a save that ended after it filled its temporary.
    const pid_t torn = ::fork();
    ASSERT_GE(torn, 0);
    if (torn == 0) {
        FileReplacement replacement(file);
        replacement.write([](ObjFStream& stream) { return !!(stream.stream() << "torn"); });
        ::_exit(0);
    }
    ::waitpid(torn, nullptr, 0);
    SystemObj store(file.c_str());
    store.put(5, Str("after"));
    ASSERT_TRUE(store.save());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{".other.ini.1-0.new", "kalvor.ini", "kalvor.ini.newer"}));
    EXPECT_EQ(textAt(SystemObj(file.c_str()), 5), "after");
}

// Store files whose bytes are not wholly a store, each: an empty store reported as damaged; the
// file unchanged until a save, which copies it aside first.
TEST_F(SettingsStore, DamagedFilesGiveAnEmptyStoreAndAreKeptAside) {
    const std::string str = i32(21) + i32(3) + "ab" + bytes({0});
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty file", ""},
        {"key alone", i32(800)},
        {"cut inside an object", Golden.substr(0, 10)},
        {"cut before the end node", Golden.substr(0, Golden.size() - 4)},
        {"unregistered class", i32(800) + i32(9999) + i32(0) + i32(2) + i32(0)},
        {"next node of another class", i32(800) + i32(0) + str + i32(0)},
        {"next node missing", i32(800) + str + i32(0)},
        {"byte block beyond the data", i32(301) + i32(4) + i32(1 << 30) + "abc"},
        {"negative byte block", i32(301) + i32(4) + i32(-1) + i32(2) + i32(0)},
        {"text beyond the data", i32(800) + i32(21) + i32(0x7FFFFFFF) + "ab"},
        {"a bad item deep in the chain", Golden.substr(0, Golden.size() - 4) + i32(5) + i32(-7)},
        {"random bytes", randomBytes()},
        {"bytes after the end node", Golden + "trailing"},
        {"a text count short of its bytes",
         i32(800) + i32(21) + i32(2) + "ab" + bytes({0}) + i32(2) + i32(0)},
        {"an end node of another key", i32(-1)},
    };
    {
        // The random bytes do read as an empty store to the chain reader alone.
        ObjMStream in(randomBytes());
        SysObj chain;
        chain.read(in);
        ASSERT_EQ(in.status, ObjStream::Good);
        ASSERT_TRUE(chain.isEnd());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.content);
        std::filesystem::remove(file + ".bad");
        {
            SystemObj store(file.c_str());
            EXPECT_TRUE(store.damaged());
            EXPECT_EQ(store.root().count(), 0);
            EXPECT_EQ(store.root().key(), 0);
            EXPECT_NE(std::string(store.damageReport().text()).find(file), std::string::npos);
        }
        EXPECT_EQ(readFile(file), c.content);
        {
            SystemObj store(file.c_str());
            store.put(800, Str("ab"));
        }
        EXPECT_EQ(readFile(file + ".bad"), c.content);
        EXPECT_EQ(readFile(file), i32(800) + str + i32(2) + i32(0));
    }
}

// A save that fails after it marked the file (a write error while it writes into a file of two
// names) reports where the new settings are kept and that the next open finishes them.
TEST_F(SettingsStore, ASaveCutShortAfterTheMarkerNamesTheCopyTheNextOpenFinishesFrom) {
    {
        SystemObj store(file.c_str());
        store.put(800, Str("old"));
        ASSERT_TRUE(store.save());
    }
    const std::string second = dir.file("second.ini");
    ASSERT_EQ(::link(file.c_str(), second.c_str()), 0);
    const childprocess::Told told = childprocess::runTelling([&](std::string& report) {
        SystemObj store(file.c_str());
        store.put(800, Str(std::string(3000, 'n').c_str()));
        writefailure::failWritesAfterBlock(1);
        const bool saved = store.save();
        report = store.saveReport().text();
        store.discardChanges();
        return saved ? 1 : 0;
    });
    ASSERT_EQ(told.ending.status, 0);
    EXPECT_NE(writefailure::copyNamedIn(
                  told.text,
                  "The settings could not be saved whole into the settings file " + file + "."),
              "");
    EXPECT_TRUE(finishUnfinishedSave(second).whole);
    EXPECT_EQ(textAt(SystemObj(second.c_str()), 800), std::string(3000, 'n'));
}

// A damaged store file whose name is as long as a name may be cannot take ".bad" whole: it is kept
// under the shorter name that keptCopyName() and the damage report give, and the save goes on.
TEST_F(SettingsStore, ADamagedFileWithTheLongestNameIsKeptAside) {
    const std::string name = std::string(251, 's') + ".ini";
    const std::string longest = dir.file(name);
    writeFile(longest, "damaged");
    std::string kept;
    {
        SystemObj store(longest.c_str());
        ASSERT_TRUE(store.damaged());
        kept = store.keptCopyName().text();
        EXPECT_NE(std::string(store.damageReport().text()).find(kept), std::string::npos);
        store.put(800, Str("ab"));
        EXPECT_TRUE(store.save());
    }
    EXPECT_EQ(readFile(kept), "damaged");
    EXPECT_EQ(kept.substr(0, dir.path.string().size()), dir.path.string());
    EXPECT_EQ(textAt(SystemObj(longest.c_str()), 800), "ab");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);
}

TEST_F(SettingsStore, EveryCutOfTheGoldenFileIsDamaged) {
    for (std::size_t n = 0; n < Golden.size(); ++n) {
        writeFile(file, Golden.substr(0, n));
        SystemObj store(file.c_str());
        EXPECT_TRUE(store.damaged()) << n;
        EXPECT_EQ(store.root().count(), 0) << n;
    }
}

TEST_F(SettingsStore, AStoredClassNoLongerRegisteredMakesTheStoreUnreadable) {
    writeFile(file, Golden);
    freeClassRegistry();
    registerClass(Str::ClassId, Str::newFromStream);
    registerClass(SysObj::ClassId, SysObj::newFromStream); // no StructObj
    SystemObj store(file.c_str());
    EXPECT_TRUE(store.damaged());
    EXPECT_EQ(store.get(800), nullptr);
    EXPECT_EQ(store.damageReport().isEmpty(), false);
}

// A damaged store file of two names is saved into the file itself: both names see the new store,
// and its damaged bytes are copied aside.
TEST_F(SettingsStore, ADamagedFileOfTwoNamesIsSavedUnderBoth) {
    const std::string other = dir.file("other.ini");
    writeFile(file, "damaged");
    std::filesystem::create_hard_link(file, other);
    {
        SystemObj store(file.c_str());
        ASSERT_TRUE(store.damaged());
        store.put(800, Str("ab"));
        EXPECT_TRUE(store.save());
    }
    EXPECT_EQ(readFile(file + ".bad"), "damaged");
    EXPECT_EQ(inodeOf(file), inodeOf(other));
    EXPECT_EQ(textAt(SystemObj(file.c_str()), 800), "ab");
    EXPECT_EQ(readFile(other), readFile(file));
}

// A file the user may neither read nor write, and one the user may write but not read: neither is
// a damaged store. Each is left as it is, the report says it cannot be read, and the store is not
// saved over it.
TEST_F(SettingsStore, AFileThatCannotBeReadIsLeftAsItIs) {
    for (const auto mode : {std::filesystem::perms::none, std::filesystem::perms::owner_write}) {
        SCOPED_TRACE(static_cast<int>(mode));
        std::filesystem::remove(file);
        writeFile(file, Golden);
        std::filesystem::permissions(file, mode);
        {
            const BoundByPermissions bound;
            ASSERT_TRUE(bound.active());
            SystemObj store(file.c_str());
            EXPECT_EQ(store.origin(), SystemObj::Origin::Unreadable);
            EXPECT_FALSE(store.damaged());
            EXPECT_EQ(std::string(store.damageReport().text()),
                      "The settings file " + file +
                          " cannot be read (Permission denied). The program starts with its "
                          "default settings and leaves the file as it is: the settings of this "
                          "session are not saved.");
            store.put(800, Str("new"));
            EXPECT_FALSE(store.save());
        }
        EXPECT_EQ(std::filesystem::status(file).permissions(), mode);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        EXPECT_EQ(readFile(file), Golden);
    }
}

TEST_F(SettingsStore, ADirectoryInThePlaceOfTheFileIsNeitherReadNorReplaced) {
    std::filesystem::create_directory(file);
    SystemObj store(file.c_str());
    EXPECT_TRUE(store.damaged());
    store.put(800, Str("ab"));
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_FALSE(std::filesystem::exists(file + ".bad"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

// A store file reached through a symbolic link is saved where the link leads and the link stays,
// also when the file was damaged: it is kept aside beside itself, as the report says.
TEST_F(SettingsStore, AStoreBehindALinkIsSavedWhereTheLinkLeads) {
    std::filesystem::create_directory(dir.file("real"));
    const std::string real = dir.file("real/kalvor.ini");
    std::filesystem::create_symlink("real/kalvor.ini", file);
    writeFile(real, "damaged");
    {
        SystemObj store(file.c_str());
        ASSERT_TRUE(store.damaged());
        EXPECT_NE(std::string(store.damageReport().text()).find(real + ".bad"), std::string::npos);
        store.put(800, Str("ab"));
        EXPECT_TRUE(store.save());
    }
    {
        SystemObj store(file.c_str());
        EXPECT_EQ(store.origin(), SystemObj::Origin::Loaded);
        store.put(801, Str("cd"));
    }
    ASSERT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(std::filesystem::read_symlink(file), "real/kalvor.ini");
    EXPECT_EQ(readFile(real + ".bad"), "damaged");
    const SystemObj saved(real.c_str());
    EXPECT_EQ(textAt(saved, 800), "ab");
    EXPECT_EQ(textAt(saved, 801), "cd");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("real")), {}), 2);
}

TEST(SettingsChain, LongChainsAreReadCopiedWrittenAndFreedWithoutDeepRecursion) {
    registerClasses();
    constexpr int Nodes = 300000;
    std::string content;
    content.reserve(Nodes * 12 + 4);
    for (int key = 1; key <= Nodes; ++key) content += i32(key) + i32(0) + i32(2);
    content += i32(0);

    ObjMStream in(content);
    SysObj root;
    root.read(in);
    ASSERT_EQ(in.status, ObjStream::Good);
    EXPECT_EQ(root.count(), Nodes);
    SysObj copy(root);
    ObjMStream out;
    copy.write(out);
    EXPECT_EQ(out.bytes(), content);
}

TEST(SettingsChain, ChainsNestedAsObjectsAreRefusedBeyondAnyRealDepth) {
    registerClasses();
    std::string content;
    for (int i = 0; i < 100000; ++i) content += i32(SysObj::ClassId) + i32(1);
    ObjMStream in(content);
    std::unique_ptr<BaseObj> root(in.readObject());
    EXPECT_EQ(in.status, ObjStream::ReadFailed);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(static_cast<SysObj*>(root.get())->isEnd());
}

TEST(SettingsChain, GarbageNeverCrashesTheReader) {
    registerClasses();
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string content = Golden;
        // Flip a few bytes of a valid store, or take bytes at random.
        if (round % 2 == 0) {
            for (int k = 0; k < 3; ++k)
                content[random() % content.size()] = static_cast<char>(random() & 0xFF);
        } else {
            content.resize(random() % 64);
            for (char& c : content) c = static_cast<char>(random() % 8 == 0 ? random() : 0);
        }
        ObjMStream in(content);
        SysObj root;
        root.read(in);
        if (in.status != ObjStream::Good) {
            EXPECT_TRUE(root.isEnd());
        }
        SysObj copy(root);
        ObjMStream out;
        copy.write(out);
    }
}

TEST(SettingsChain, ByteBlockRecord) {
    registerClasses();
    StructObj block("\x7f\0\x01", 3);
    ObjMStream out;
    out.writeObject(&block);
    EXPECT_EQ(out.bytes(), i32(4) + i32(3) + bytes({0x7f, 0, 1}));
    ObjMStream in(out.bytes());
    std::unique_ptr<BaseObj> back(in.readObject());
    auto* read = dynamic_cast<StructObj*>(back.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->size(), 3);
    EXPECT_EQ(std::memcmp(read->data(), "\x7f\0\x01", 3), 0);
}

// ---- Settings in a directory other users share ----

// A directory that another user can reach, where the test runs as root and acts as that user too
// (childprocess::startAs): made() is false, and the test skips, otherwise.
class SharedSettings : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs the superuser";
        if (!shared.made()) GTEST_SKIP() << "no directory that another user can reach";
    }
    // Runs work as childprocess::OtherUser, a member of childprocess::OtherGroup alone, and
    // answers its exit status (-1 when a signal ended it, after a minute at most).
    static int asColleague(const std::function<int()>& work) {
        const pid_t child = childprocess::startAs(childprocess::OtherUser, childprocess::OtherGroup,
                                                  {childprocess::OtherGroup}, [&] {
                                                      ::alarm(60);
                                                      return work();
                                                  });
        return child > 0 ? childprocess::wait(child).status : -1;
    }
    static struct stat statOf(const std::string& name) {
        struct stat info {};
        ::stat(name.c_str(), &info);
        return info;
    }

    ScratchDirectory shared{"kv_pmframe_shared", ScratchDirectory::ReachedByOthers};
    std::string directory = shared.directory().string();
    std::string file = directory + "/kalvor.ini";
};

// Colleagues share a group directory (set-group-ID: what is made there takes its group). One's
// damaged settings, saved by another member of the group, stay the owner's file: its owner, group
// and permissions as they were, holding the new store; the damaged bytes are copied aside.
TEST_F(SharedSettings, AColleaguesDamagedFileStaysTheirs) {
    ASSERT_EQ(::chown(directory.c_str(), 0, childprocess::OtherGroup), 0);
    ASSERT_EQ(::chmod(directory.c_str(), 02775), 0);
    const std::string damaged = Golden.substr(0, 10);
    writeFile(file, damaged);
    ASSERT_EQ(::chown(file.c_str(), 0, childprocess::OtherGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    EXPECT_EQ(asColleague([&] {
                  SystemObj store(file.c_str());
                  if (!store.damaged()) return 2;
                  store.put(800, Str("ab"));
                  return store.save() ? 0 : 1;
              }),
              0);
    const struct stat info = statOf(file);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, childprocess::OtherGroup);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(textAt(SystemObj(file.c_str()), 800), "ab");
    EXPECT_EQ(readFile(file + ".bad"), damaged);
}

// A damaged settings file is kept aside no more readable than it was: root's private file gives
// a private copy, a colleague's file in the group directory a copy of the group, as open as the
// file, whatever the saver's umask (022 here, which opens new files to everyone).
TEST_F(SharedSettings, ADamagedFileIsKeptAsideNoMoreReadableThanItWas) {
    const struct {
        const char* what;
        bool byColleague;
        gid_t group; // of the directory and the file
        mode_t directory;
        mode_t file;
    } cases[] = {
        {"root's private settings", false, 0, 0755, 0600},
        {"a colleague's settings", true, childprocess::OtherGroup, 02775, 0660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chown(directory.c_str(), 0, c.group), 0);
        ASSERT_EQ(::chmod(directory.c_str(), c.directory), 0);
        std::filesystem::remove(file + ".bad");
        const std::string damaged = Golden.substr(0, 10);
        writeFile(file, damaged);
        ASSERT_EQ(::chown(file.c_str(), 0, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.file), 0);
        const auto save = [&] {
            ::umask(022);
            SystemObj store(file.c_str());
            if (!store.damaged()) return 2;
            store.put(800, Str("ab"));
            return store.save() ? 0 : 1;
        };
        EXPECT_EQ(c.byColleague ? asColleague(save)
                                : childprocess::wait(childprocess::start(save)).status,
                  0);
        EXPECT_EQ(readFile(file + ".bad"), damaged);
        const struct stat kept = statOf(file + ".bad");
        EXPECT_EQ(kept.st_gid, c.group);
        EXPECT_EQ(kept.st_mode & 07777, c.file);
    }
}

// A colleague's settings that others may write but not read (0662) are no damaged store: the
// saver's store starts empty, the file is not saved over, not copied aside and stays its owner's.
TEST_F(SharedSettings, AColleaguesFileThatCannotBeReadIsLeftAlone) {
    ASSERT_EQ(::chmod(directory.c_str(), 0777), 0);
    writeFile(file, Golden);
    ASSERT_EQ(::chmod(file.c_str(), 0662), 0);
    EXPECT_EQ(asColleague([&] {
                  SystemObj store(file.c_str());
                  if (store.origin() != SystemObj::Origin::Unreadable || store.damaged()) return 2;
                  store.put(800, Str("new"));
                  return store.save() ? 1 : 0;
              }),
              0);
    const struct stat info = statOf(file);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0662u);
    EXPECT_EQ(readFile(file), Golden);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1);
}

// Another program keeps the settings file locked: the save waits its bounded turn, then refuses and
// says why; the file stays as it was. The save runs in a child killed after half a minute, so that
// a wait without end fails the test.
TEST_F(SharedSettings, ASaveRefusesWhileAnotherProgramKeepsTheFileLocked) {
    ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
    writeFile(file, Golden);
    LockHolder holder(file);
    ASSERT_TRUE(holder.locked());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const childprocess::Ending ending = childprocess::runWithin(30, [&] {
        SystemObj store(file.c_str(), std::chrono::milliseconds(100));
        store.put(800, Str("new"));
        const bool saved = store.save();
        const std::string report = store.saveReport().text();
        (void)!::write(fds[1], report.data(), report.size());
        store.discardChanges();
        return saved ? 0 : 1;
    });
    ::close(fds[1]);
    char said[512] = {};
    const ssize_t length = ::read(fds[0], said, sizeof said - 1);
    ::close(fds[0]);
    EXPECT_EQ(ending.status, 1) << "ended by signal " << ending.signal;
    EXPECT_EQ(std::string(said, length > 0 ? static_cast<std::size_t>(length) : 0),
              "The settings could not be saved: the settings file " + file +
                  " is in use by another program. The file is left as it is.");
    EXPECT_EQ(readFile(file), Golden);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1);
}

} // namespace
