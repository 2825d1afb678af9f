#include "foundation/filelock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/lockholder.h"
#include "foundation/tests/tempdir.h"

namespace {

using namespace std::chrono_literals;

// What a FileLock made in a child found, as its exit status: 2 held, 3 busy, 4 neither. The
// child is killed when the lock has not answered within half a minute (before the holder lets go
// of its own accord).
int lockIn(const std::string& file, std::chrono::milliseconds limit) {
    const childprocess::Ending ending = childprocess::runWithin(30, [&] {
        const FileLock lock(file, limit);
        return lock.held() ? 2 : lock.busy() ? 3 : 4;
    });
    EXPECT_EQ(ending.signal, 0) << "the lock did not answer within half a minute";
    return ending.status;
}

// A file locked by another program: the lock is refused as busy once the wait is over, rather
// than waited for without end; once it is let go, it is taken.
TEST(FileLock, ALockHeldElsewhereIsRefusedAfterTheWait) {
    TempDir dir("kv_dirlock", TempDir::ReachedByOthers);
    if (!dir.made()) GTEST_SKIP() << "no directory that another user can reach";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string file = dir.file("settings.ini", "settings");
    LockHolder holder(file);
    ASSERT_TRUE(holder.locked());
    EXPECT_EQ(lockIn(file, 100ms), 3);
    holder.release();
    EXPECT_EQ(lockIn(file, 100ms), 2);
}

// A lock let go during the wait is taken then.
TEST(FileLock, ALockLetGoDuringTheWaitIsTaken) {
    TempDir dir("kv_dirlock", TempDir::ReachedByOthers);
    if (!dir.made()) GTEST_SKIP() << "no directory that another user can reach";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    LockHolder holder(dir.file("settings.ini", "settings"));
    ASSERT_TRUE(holder.locked());
    std::thread letGo([&] {
        std::this_thread::sleep_for(200ms);
        holder.release();
    });
    EXPECT_EQ(lockIn(dir.path("settings.ini"), 50s), 2);
    letGo.join();
}

// The holder of the lock replaces the file, as a save does: the next taker, who waited on the
// file replaced, locks the file now at the name. The holder's own save into the file (a file of
// two names) does not wait for the lock it holds.
TEST(FileLock, TheLockMovesToTheFileThatReplacedTheLockedOne) {
    TempDir dir("kv_dirlock");
    const std::string file = dir.file("settings.ini", "old");
    {
        const FileLock lock(file, 100ms);
        ASSERT_TRUE(lock.held());
        EXPECT_TRUE(writeFileAtomically(file.c_str(), [](ObjFStream& stream) {
            stream.stream() << "new";
            return true;
        }));
        EXPECT_EQ(lockIn(file, 100ms), 2);
        ASSERT_EQ(::link(file.c_str(), dir.path("second.ini").c_str()), 0);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(writeFileAtomically(file.c_str(), [](ObjFStream& stream) {
            stream.stream() << "newer";
            return true;
        }));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    }
    EXPECT_EQ(lockIn(file, 100ms), 2);
}

// A file that is not there, or that cannot be reached, has no lock: the caller goes on unguarded.
TEST(FileLock, ADirectoryThatCannotBeOpenedIsNeitherHeldNorBusy) {
    TempDir dir("kv_dirlock");
    const FileLock lock(dir.path("missing/settings.ini"), 100ms);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.busy());
}

} // namespace
