/*
 * Checks the directory search calls on a fixed set of entries: a DATA directory, RUN1.EXP,
 * run2.expm, an empty notes.txt and the dot-named .hidden.expm. findAll runs a full
 * DosFindFirst/DosFindNext/DosFindClose cycle. It checks the end and closed-handle results on the
 * way and gathers each entry by name, so the tests can look at which names a pattern and attribute
 * mask return. They also check the packed date and time words, the failure results and the
 * independence of handles.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <utime.h>

#include "platform/pmdos.h"

namespace fs = std::filesystem;

namespace {

class DosFindTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kv_dosfind_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "DATA");
        std::ofstream(dir / "RUN1.EXP") << "old";
        std::ofstream(dir / "run2.expm") << "new file";
        std::ofstream(dir / "notes.txt") << "";
        std::ofstream(dir / ".hidden.expm") << "h";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Every entry a complete search hands out, by name.
    std::map<std::string, FILEFINDBUF3> findAll(const std::string& pattern, ULONG mask) {
        std::map<std::string, FILEFINDBUF3> found;
        // 99 is a stale value that a failed DosFindFirst must overwrite with NULLHANDLE.
        HDIR handle = 99;
        FILEFINDBUF3 entry{};
        APIRET rc = DosFindFirst(pattern.c_str(), &handle, mask, &entry);
        if (rc != NO_ERROR) {
            EXPECT_EQ(handle, NULLHANDLE);
            return found;
        }
        while (rc == NO_ERROR) {
            EXPECT_EQ(entry.cchName, std::strlen(entry.achName));
            found[entry.achName] = entry;
            rc = DosFindNext(handle, &entry);
        }
        EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
        // Once the search is exhausted, DosFindNext keeps returning no more files. After the
        // close, the handle is unknown to both DosFindNext and DosFindClose.
        EXPECT_EQ(DosFindNext(handle, &entry), ERROR_NO_MORE_FILES);
        EXPECT_EQ(DosFindClose(handle), NO_ERROR);
        EXPECT_EQ(DosFindNext(handle, &entry), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosFindClose(handle), ERROR_INVALID_HANDLE);
        return found;
    }
};

TEST_F(DosFindTest, WildcardsAndAttributeMasks) {
    // Matching ignores case, and a trailing "?" may match no character, so "*.exp?" finds both
    // RUN1.EXP and run2.expm. The dot-named file is left out because FILE_NORMAL does not include
    // hidden entries. A plain file is reported as archived.
    auto files = findAll((dir / "*.exp?").string(), FILE_NORMAL);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.count("RUN1.EXP"), 1u);
    EXPECT_EQ(files["run2.expm"].cbFile, 8u);
    EXPECT_EQ(files["run2.expm"].attrFile, FILE_ARCHIVED);
    EXPECT_FALSE(files["run2.expm"].isDirectory());

    // With FILE_DIRECTORY, directories including "." and ".." are returned as well. Plain files
    // still come back, and the dot-named file still does not.
    auto all = findAll((dir / "*.*").string(), FILE_DIRECTORY);
    EXPECT_EQ(all.size(), 6u); // ".", "..", DATA and three visible files
    ASSERT_EQ(all.count("DATA"), 1u);
    EXPECT_TRUE(all["DATA"].isDirectory());
    EXPECT_TRUE(all["."].isDirectory());
    EXPECT_EQ(all["DATA"].attrFile, FILE_DIRECTORY);

    // "*." matches only a name with no extension. Of all the entries, only DATA matches: "." and
    // ".." do not.
    auto bare = findAll((dir / "*.").string(), FILE_DIRECTORY);
    EXPECT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare.count("DATA"), 1u);

    // FILE_HIDDEN brings in the dot-named file and marks it hidden as well as archived. The
    // upper-case pattern still matches both lower-case names.
    auto hidden = findAll((dir / "*.EXPM").string(), FILE_HIDDEN);
    EXPECT_EQ(hidden.size(), 2u);
    EXPECT_EQ(hidden[".hidden.expm"].attrFile, FILE_ARCHIVED | FILE_HIDDEN);
}

TEST_F(DosFindTest, DatesAndTimesArePacked) {
    // 5 March 1996, 09:05:06 local time. It packs to year field 1996-1980 = 16, month 3 and day 5,
    // and to hour 9, minute 5 and 6/2 = 3 two-second units.
    std::tm parts{};
    parts.tm_year = 1996 - 1900;
    parts.tm_mon = 2;
    parts.tm_mday = 5;
    parts.tm_hour = 9;
    parts.tm_min = 5;
    parts.tm_sec = 6;
    parts.tm_isdst = -1;
    const std::time_t when = std::mktime(&parts);
    const utimbuf times{when, when};
    ASSERT_EQ(utime((dir / "notes.txt").c_str(), &times), 0);
    parts.tm_year = 1975 - 1900;
    const std::time_t early = std::mktime(&parts);
    const utimbuf earlyTimes{early, early};
    ASSERT_EQ(utime((dir / "RUN1.EXP").c_str(), &earlyTimes), 0);

    auto found = findAll((dir / "*.*").string(), FILE_NORMAL);
    EXPECT_EQ(found["notes.txt"].fdateLastWrite, (16 << 9) | (3 << 5) | 5);
    EXPECT_EQ(found["notes.txt"].ftimeLastWrite, (9 << 11) | (5 << 5) | 3);
    EXPECT_EQ(found["notes.txt"].cbFile, 0u);
    // Before 1980: the first moment the words can hold.
    EXPECT_EQ(found["RUN1.EXP"].fdateLastWrite, (1 << 5) | 1);
    EXPECT_EQ(found["RUN1.EXP"].ftimeLastWrite, 0);

    USHORT date = 0, time = 0;
    // DosQueryFileTime gives the same words as the search entry for the same file.
    EXPECT_EQ(DosQueryFileTime((dir / "notes.txt").c_str(), &date, &time), NO_ERROR);
    EXPECT_EQ(date, found["notes.txt"].fdateLastWrite);
    EXPECT_EQ(time, found["notes.txt"].ftimeLastWrite);
    EXPECT_EQ(DosQueryFileTime((dir / "gone").c_str(), &date, &time), ERROR_FILE_NOT_FOUND);
}

TEST_F(DosFindTest, FailuresLeaveNoHandle) {
    HDIR handle = 5;
    FILEFINDBUF3 entry{};
    // A pattern that matches nothing returns no more files and leaves no open handle.
    EXPECT_EQ(DosFindFirst((dir / "*.zzz").c_str(), &handle, 0, &entry), ERROR_NO_MORE_FILES);
    EXPECT_EQ(handle, NULLHANDLE);
    handle = 5;
    EXPECT_EQ(DosFindFirst((dir / "missing" / "*.*").c_str(), &handle, 0x10, &entry),
              ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(handle, NULLHANDLE);
    EXPECT_EQ(DosFindFirst(nullptr, &handle, 0, &entry), ERROR_INVALID_PARAMETER);
    // Closing NULLHANDLE is refused.
    EXPECT_EQ(DosFindClose(NULLHANDLE), ERROR_INVALID_HANDLE);
    // An old-style pattern with a drive and backslashes searches the same directory.
    const std::string oldStyle = "C:" + dir.string() + "\\RUN?.EXP";
    // "RUN?.EXP" has no wildcard in the extension, so run2.expm is excluded and only RUN1.EXP
    // matches.
    EXPECT_EQ(findAll(oldStyle, 0).size(), 1u);
}

TEST_F(DosFindTest, SearchesAreIndependent) {
    HDIR first = 0, second = 0;
    FILEFINDBUF3 a{}, b{};
    // Mask 0 excludes directories and the hidden file, leaving RUN1.EXP, notes.txt and run2.expm.
    // 'R' sorts below 'n', which sorts below 'r', so both searches start at RUN1.EXP. Each handle
    // then advances on its own, and closing the first does not disturb the second.
    ASSERT_EQ(DosFindFirst((dir / "*.*").c_str(), &first, 0, &a), NO_ERROR);
    ASSERT_EQ(DosFindFirst((dir / "*.*").c_str(), &second, 0, &b), NO_ERROR);
    EXPECT_NE(first, second);
    EXPECT_STREQ(a.achName, b.achName); // byte order: RUN1.EXP first
    EXPECT_STREQ(a.achName, "RUN1.EXP");
    ASSERT_EQ(DosFindNext(first, &a), NO_ERROR);
    EXPECT_STREQ(a.achName, "notes.txt");
    EXPECT_EQ(DosFindClose(first), NO_ERROR);
    ASSERT_EQ(DosFindNext(second, &b), NO_ERROR);
    EXPECT_STREQ(b.achName, "notes.txt");
    EXPECT_EQ(DosFindClose(second), NO_ERROR);
}

} // namespace
