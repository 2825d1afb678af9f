/*
 * Checks the thread calls. _beginthread and DosCreateThread start a worker with the requested
 * stack, and DosWaitThread collects it, waiting or not. _endthread unwinds the calling worker's
 * stack. DosKillThread sets a stop request that the worker reads itself, and DosSetPriority
 * changes the worker's nice value. Each worker shares a Work record with the test: the worker
 * fills in what it saw and sets done last. The owner either polls done and then waits, or waits
 * directly, and a thread id is unknown once it has been collected.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/pmdos.h"

namespace {

// What a worker saw and did; the done flag is set last, as the framework's thread objects do.
struct Work {
    std::atomic<bool> done{false};
    // While false, plainWork spins after recording its id, so a test can hold the thread in the
    // running state.
    std::atomic<bool> release{true};
    std::size_t stackSize = 0;
    TID seenId = 0;
    // -100 is outside the nice range getpriority can return, so an unchanged value shows that the
    // read never happened.
    int nice = -100;
    bool stopSeen = false;
    bool destructorRan = false;
};

void plainWork(void* arg) {
    auto* work = static_cast<Work*>(arg);
    pthread_attr_t attributes;
    // The attributes of the running thread give the stack size actually set up, which may be
    // rounded up from the request.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &work->stackSize);
        pthread_attr_destroy(&attributes);
    }
    work->seenId = currentThreadId();
    while (!work->release.load()) DosSleep(1);
    // Reading the nice value by the thread's own kernel id gives this thread's value, not the
    // process's.
    work->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    work->stopSeen = threadStopRequested();
    // The release store pairs with the owner's acquire load, so every field written above is
    // visible once done reads true.
    work->done.store(true, std::memory_order_release);
}

// Uses most of a 0x32000-byte stack in one frame.
void deepWork(void* arg) {
    // 180 KiB of the 0x32000-byte (200 KiB) stack. volatile and the memset that touches every byte
    // force the frame to be real, so a smaller stack would fault.
    volatile char block[180 * 1024];
    std::memset(const_cast<char*>(block), 1, sizeof block);
    static_cast<Work*>(arg)->done.store(block[sizeof block - 1] == 1, std::memory_order_release);
}

void endingWork(void* arg) {
    struct Guard {
        Work* work;
        ~Guard() { work->destructorRan = true; }
    } guard{static_cast<Work*>(arg)};
    // _endthread does not return here. The stack unwinds, so the Guard destructor runs and sets
    // destructorRan, while done stays false.
    _endthread();
    guard.work->done = true; // never reached
}

TEST(DosThread, StartsWithTheStackAskedForAndJoins) {
    Work work;
    const int tid = _beginthread(plainWork, nullptr, 0x32000, &work);
    ASSERT_GT(tid, 1);
    // The owner's side of the done idiom: poll the flag, then wait for the thread itself.
    while (!work.done.load(std::memory_order_acquire)) DosSleep(1);
    TID id = static_cast<TID>(tid);
    EXPECT_EQ(DosWaitThread(&id, DCWW_WAIT), NO_ERROR);
    // The stack is at least the 0x32000 bytes asked for, and the id the worker saw matches the id
    // _beginthread returned.
    EXPECT_GE(work.stackSize, 0x32000u);
    EXPECT_EQ(work.seenId, static_cast<TID>(tid));
    EXPECT_FALSE(work.stopSeen);
    // Collected: the id is unknown now.
    EXPECT_EQ(DosWaitThread(&id, DCWW_WAIT), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosKillThread(id), ERROR_INVALID_THREADID);
}

TEST(DosThread, DeepStackFitsTheRequestedSize) {
    Work work;
    TID id = 0;
    ASSERT_EQ(DosCreateThread(&id, deepWork, &work, 0, 0x32000), NO_ERROR);
    EXPECT_EQ(DosWaitThread(&id, DCWW_WAIT), NO_ERROR);
    EXPECT_TRUE(work.done);
}

TEST(DosThread, NoWaitReportsARunningThread) {
    Work work;
    work.release = false;
    TID id = static_cast<TID>(_beginthread(plainWork, nullptr, 0x32000, &work));
    // The worker is held by release, so a no-wait query reports that it is still running. The
    // polling loop then collects it once it is released.
    EXPECT_EQ(DosWaitThread(&id, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
    work.release = true;
    while (DosWaitThread(&id, DCWW_NOWAIT) == ERROR_THREAD_NOT_TERMINATED) DosSleep(1);
    EXPECT_TRUE(work.done);
}

TEST(DosThread, EndThreadUnwindsTheStack) {
    Work work;
    TID id = static_cast<TID>(_beginthread(endingWork, nullptr, 0x32000, &work));
    EXPECT_EQ(DosWaitThread(&id, DCWW_WAIT), NO_ERROR);
    EXPECT_TRUE(work.destructorRan);
    EXPECT_FALSE(work.done);
    _endthread(); // not a thread of this layer: nothing happens
}

TEST(DosThread, KillAndPriority) {
    Work work;
    work.release = false;
    TID id = static_cast<TID>(_beginthread(plainWork, nullptr, 0x32000, &work));
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 0, id), NO_ERROR);
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_TIMECRITICAL, PRTYD_MAXIMUM, id), NO_ERROR);
    // Killing only requests a stop: the worker still runs to its end, reads the request as
    // stopSeen, and is collected normally.
    EXPECT_EQ(DosKillThread(id), NO_ERROR);
    work.release = true;
    EXPECT_EQ(DosWaitThread(&id, DCWW_WAIT), NO_ERROR);
    EXPECT_TRUE(work.stopSeen);
    EXPECT_EQ(work.nice, 19); // lowered, and not raised again

    // Only thread scope is accepted. Class 5 and delta 32 are refused. After the wait, id is no
    // longer a known thread.
    EXPECT_EQ(DosSetPriority(PRTYS_PROCESS, PRTYC_REGULAR, 0, 0), ERROR_INVALID_SCOPE);
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, 5, 0, 0), ERROR_INVALID_PCLASS);
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 32, 0), ERROR_INVALID_PDELTA);
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, id), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 1, 0), NO_ERROR); // own thread, raise
}

TEST(DosThread, RefusalsAndIds) {
    // A null function gives -1, and a null id pointer gives a parameter error, before any thread
    // starts.
    EXPECT_EQ(_beginthread(nullptr, nullptr, 0x32000, nullptr), -1);
    TID id = 0;
    EXPECT_EQ(DosCreateThread(nullptr, plainWork, nullptr, 0, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosWaitThread(&id, DCWW_WAIT), ERROR_INVALID_THREADID);
    id = currentThreadId();
    EXPECT_EQ(currentThreadId(), id); // stable
    // The calling thread's id is stable, but the calling thread cannot be waited for. Wait option
    // 7 is neither DCWW_WAIT nor DCWW_NOWAIT and is refused.
    EXPECT_EQ(DosWaitThread(&id, DCWW_WAIT), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosWaitThread(&id, 7), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosEnterCritSec(), NO_ERROR);
    EXPECT_EQ(DosExitCritSec(), NO_ERROR);
}

TEST(DosThread, ManyThreadsGetDistinctIds) {
    constexpr int count = 16;
    Work work[count];
    TID ids[count];
    for (int i = 0; i < count; ++i) {
        const int tid = _beginthread(plainWork, nullptr, 0x32000, &work[i]);
        ASSERT_GT(tid, 1);
        ids[i] = static_cast<TID>(tid);
    }
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(DosWaitThread(&ids[i], DCWW_WAIT), NO_ERROR);
        EXPECT_EQ(work[i].seenId, ids[i]);
        // Each new id is compared against every earlier one, so the 16 ids are pairwise distinct.
        for (int j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
    }
}

} // namespace
