#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/pmdos.h"
#include "platform/winmgr.h"

#if defined(__SANITIZE_ADDRESS__)
#define KV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// Stacks get at least this much whatever the caller asks: font, rendering and stream code of
// this system nests deeper than the old system's, and untouched stack costs nothing.
constexpr std::size_t MinimumStack = 1024 * 1024;
#ifdef KV_ADDRESS_SANITIZER
constexpr std::size_t SanitizerStackFactor = 4; // redzones and larger frames
#else
constexpr std::size_t SanitizerStackFactor = 1;
#endif

constexpr int LowestNice = 19;

struct ThreadRecord {
    TID id = 0;
    PFNTHREAD entry = nullptr;
    void* argument = nullptr;
    pthread_t handle{};
    std::atomic<bool> ended{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<pid_t> kernelId{0};
};

struct Registry {
    std::mutex lock;
    std::map<TID, std::shared_ptr<ThreadRecord>> threads;
    std::atomic<TID> nextId{2};
    std::atomic<bool> firstIdTaken{false};
};

Registry& registry() {
    static Registry r;
    return r;
}

// The calling thread's id and, for threads started here, its record (held by threadMain). Both
// trivially destroyed: a thread_local that needs a destructor makes the system register one at its
// first use in each thread, and a failed allocation there ends the process.
thread_local TID ownId = 0;
thread_local ThreadRecord* ownRecord = nullptr;

std::size_t stackBytes(unsigned requested) {
    std::size_t size = std::max<std::size_t>(requested, MinimumStack) * SanitizerStackFactor;
    size = std::max<std::size_t>(size, PTHREAD_STACK_MIN);
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t pageSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
    return (size + pageSize - 1) / pageSize * pageSize;
}

// Marks the thread ended however it leaves threadMain: by returning, or by _endthread's unwinding.
struct EndMark {
    ThreadRecord& record;
    ~EndMark() {
        kvwin::endStartedThreadQueue();
        ownRecord = nullptr;
        record.ended.store(true, std::memory_order_release);
    }
};

void* threadMain(void* raw) {
    std::unique_ptr<std::shared_ptr<ThreadRecord>> handed(
        static_cast<std::shared_ptr<ThreadRecord>*>(raw));
    const std::shared_ptr<ThreadRecord> own = std::move(*handed);
    handed.reset();
    ownRecord = own.get();
    ThreadRecord& record = *own;
    ownId = record.id;
    record.kernelId.store(gettid(), std::memory_order_release);
    EndMark mark{record};
    record.entry(record.argument);
    return nullptr;
}

// _beginthread's work, which may throw std::bad_alloc.
int startThread(PFNTHREAD entry, unsigned stackSize, void* argument);

std::shared_ptr<ThreadRecord> findRunning(TID id) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    const auto it = r.threads.find(id);
    if (it == r.threads.end() || it->second->ended.load(std::memory_order_acquire)) return nullptr;
    return it->second;
}

} // namespace

int _beginthread(PFNTHREAD entry, void*, unsigned stackSize, void* argument) {
    if (!entry) return -1;
    // Memory that cannot be had for the thread's record is a thread that could not start.
    try {
        return startThread(entry, stackSize, argument);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

namespace {

int startThread(PFNTHREAD entry, unsigned stackSize, void* argument) {
    auto record = std::make_shared<ThreadRecord>();
    record->entry = entry;
    record->argument = argument;

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return -1;
    if (stackSize != 0 && pthread_attr_setstacksize(&attributes, stackBytes(stackSize)) != 0) {
        pthread_attr_destroy(&attributes);
        return -1;
    }

    Registry& r = registry();
    int answer = -1;
    {
        // Registered before the thread runs, so that every call about it finds it.
        std::lock_guard guard(r.lock);
        // Everything allocated before the thread starts: once it runs, the start has succeeded.
        record->id = r.nextId.fetch_add(1);
        auto handed = std::make_unique<std::shared_ptr<ThreadRecord>>(record);
        const auto listed = r.threads.emplace(record->id, record).first;
        if (pthread_create(&record->handle, &attributes, threadMain, handed.get()) == 0) {
            handed.release();
            answer = static_cast<int>(record->id);
        } else {
            r.threads.erase(listed);
        }
    }
    pthread_attr_destroy(&attributes);
    return answer;
}

} // namespace

bool kvwin::startedByBeginThread() {
    return ownRecord != nullptr;
}

void _endthread() {
    if (!ownRecord) return;
    pthread_exit(nullptr);
}

APIRET DosCreateThread(TID* tid, PFNTHREAD entry, void* argument, ULONG, ULONG stackSize) {
    if (!tid || !entry) return ERROR_INVALID_PARAMETER;
    const int id = _beginthread(entry, nullptr, stackSize, argument);
    if (id < 0) return ERROR_MAX_THRDS_REACHED;
    *tid = static_cast<TID>(id);
    return NO_ERROR;
}

APIRET DosWaitThread(TID* tid, ULONG option) {
    if (!tid || (option != DCWW_WAIT && option != DCWW_NOWAIT)) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<ThreadRecord> record;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        const auto it = r.threads.find(*tid);
        if (it == r.threads.end() || *tid == currentThreadId()) return ERROR_INVALID_THREADID;
        if (option == DCWW_NOWAIT && !it->second->ended.load(std::memory_order_acquire))
            return ERROR_THREAD_NOT_TERMINATED;
        // Taken out before the join, so that a second waiter gets a clean refusal.
        record = it->second;
        r.threads.erase(it);
    }
    pthread_join(record->handle, nullptr);
    return NO_ERROR;
}

TID currentThreadId() {
    if (ownId == 0) {
        Registry& r = registry();
        bool expected = false;
        ownId = r.firstIdTaken.compare_exchange_strong(expected, true) ? 1 : r.nextId.fetch_add(1);
    }
    return ownId;
}

APIRET DosKillThread(TID tid) {
    const std::shared_ptr<ThreadRecord> record = findRunning(tid);
    if (!record) return ERROR_INVALID_THREADID;
    record->stopRequested.store(true, std::memory_order_release);
    return NO_ERROR;
}

bool threadStopRequested() {
    return ownRecord && ownRecord->stopRequested.load(std::memory_order_acquire);
}

APIRET DosSetPriority(ULONG scope, ULONG priorityClass, LONG delta, ULONG id) {
    if (scope != PRTYS_THREAD) return ERROR_INVALID_SCOPE;
    if (priorityClass > PRTYC_FOREGROUNDSERVER) return ERROR_INVALID_PCLASS;
    if (delta < PRTYD_MINIMUM || delta > PRTYD_MAXIMUM) return ERROR_INVALID_PDELTA;

    pid_t kernelId = 0;
    if (id == 0 || id == currentThreadId()) {
        kernelId = gettid();
    } else {
        const std::shared_ptr<ThreadRecord> record = findRunning(id);
        if (!record) return ERROR_INVALID_THREADID;
        // A thread just started may not have reached its first instruction yet.
        while ((kernelId = record->kernelId.load(std::memory_order_acquire)) == 0) {
            if (record->ended.load(std::memory_order_acquire)) return ERROR_INVALID_THREADID;
            DosSleep(0);
        }
    }

    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(kernelId));
    if (current == -1 && errno != 0) return ERROR_INVALID_THREADID;
    int wanted = current;
    if (priorityClass == PRTYC_IDLETIME) wanted = LowestNice;
    // The 63 steps of the delta range spread over the 20 nice levels below the current one.
    if (delta < 0) wanted = std::max(wanted, current + (-delta * LowestNice + 30) / 31);
    wanted = std::min(wanted, LowestNice);
    // Raising is left out: an unprivileged process may not, and refusing would break no caller.
    if (wanted > current) setpriority(PRIO_PROCESS, static_cast<id_t>(kernelId), wanted);
    return NO_ERROR;
}

APIRET DosEnterCritSec() {
    return NO_ERROR;
}
APIRET DosExitCritSec() {
    return NO_ERROR;
}
