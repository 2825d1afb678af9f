/* Preloaded into a program a test starts (LD_PRELOAD), stands between it and the system where the
   test cannot reach otherwise:
   - KALVOR_LOOKUP_LOG=path (a file made beforehand): every question to the account database (a user
   or group by id or name, a user's groups) appends a line to the file at path, "<call> <id or
   name>", so that a test can tell which were asked more than once, whatever code path asked them;
   - KALVOR_LOOKUP_MILLISECONDS=n: each such question takes n ms longer, as of a slow network
     directory;
   - KALVOR_LOOKUP_FAILS=uid: a question about the user of that id by id fails with an error (EIO),
     as when a network directory is down;
   - KALVOR_FAIL_ALLOCATIONS_FROM=bytes: an allocation (malloc) of that many bytes or more fails
     (ENOMEM) on any thread but the main one, as an allocator that runs out there would; with
     KALVOR_FAIL_ALLOCATIONS_EVERYWHERE=1, on the main thread as well;
   - KALVOR_FAIL_ALLOCATION=n: the n-th allocation (malloc, calloc, realloc, an aligned one) that
   the program asks for after it called systemedgeCountAllocations (found with dlsym, so that a
     program runs without this library too) fails (ENOMEM), whatever its size, on whichever thread
     asks for it; with KALVOR_FAIL_ALLOCATION_OFF_MAIN=1, only the allocations of threads other
     than the main one count; with KALVOR_FAIL_ALLOCATION_NEW=1, only those of C++'s operator new
     (plain or nothrow, single or array; the one to fail throws std::bad_alloc, or answers null):
     the C libraries beneath (Xlib's connection among them) are not made to outlive a malloc that
     fails, and would end the program their own way. KALVOR_ALLOCATION_COUNT=path (a file made
     beforehand) gets, as the program ends, how many allocations counted: a sweep learns from it
     how far to go; a program whose counted work ends before it does may ask
     systemedgeAllocationsCounted instead. Between systemedgeStarveAllocations(1) and
     systemedgeStarveAllocations(0) (found with dlsym too) every allocation that counts fails, as
     while memory stays short: a program learns from the count how often it tried meanwhile. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

/* Notes one question: the call and what it asked of. Keeps the caller's errno. */
static void asked(const char* call, const char* key) {
    const int error = errno;
    const char* log = getenv("KALVOR_LOOKUP_LOG");
    if (log && *log) {
        char line[512];
        const int size = snprintf(line, sizeof line, "%s %s\n", call, key);
        const int fd = open(log, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0) {
            if (size > 0)
                (void)!write(fd, line, (size_t)size < sizeof line ? (size_t)size : sizeof line - 1);
            close(fd);
        }
    }
    const char* slow = getenv("KALVOR_LOOKUP_MILLISECONDS");
    if (slow && *slow) usleep((useconds_t)(atol(slow) * 1000));
    errno = error;
}

static void askedId(const char* call, unsigned long id) {
    char key[32];
    snprintf(key, sizeof key, "%lu", id);
    asked(call, key);
}

/* A question asked again with a larger buffer or array, when the first was too small, is the same
   one: of the calls that take one, only an answer that fits is noted. */

/* The call as the system answers it, past this library. */
#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

/* Whether a question about the user by id fails (KALVOR_LOOKUP_FAILS). */
static int lookupFails(uid_t user) {
    const char* failing = getenv("KALVOR_LOOKUP_FAILS");
    return failing && *failing && strtoul(failing, NULL, 10) == (unsigned long)user;
}

struct passwd* getpwuid(uid_t user) {
    askedId("user", user);
    if (lookupFails(user)) {
        errno = EIO;
        return NULL;
    }
    return REAL(getpwuid)(user);
}

int getpwuid_r(uid_t user, struct passwd* entry, char* buffer, size_t size, struct passwd** found) {
    if (lookupFails(user)) {
        askedId("user", user);
        *found = NULL;
        return EIO;
    }
    const int answer = REAL(getpwuid_r)(user, entry, buffer, size, found);
    if (answer != ERANGE) askedId("user", user);
    return answer;
}

struct passwd* getpwnam(const char* name) {
    asked("user", name);
    return REAL(getpwnam)(name);
}

int getpwnam_r(const char* name, struct passwd* entry, char* buffer, size_t size,
               struct passwd** found) {
    const int answer = REAL(getpwnam_r)(name, entry, buffer, size, found);
    if (answer != ERANGE) asked("user", name);
    return answer;
}

struct group* getgrgid(gid_t group) {
    askedId("group", group);
    return REAL(getgrgid)(group);
}

int getgrgid_r(gid_t group, struct group* entry, char* buffer, size_t size, struct group** found) {
    const int answer = REAL(getgrgid_r)(group, entry, buffer, size, found);
    if (answer != ERANGE) askedId("group", group);
    return answer;
}

struct group* getgrnam(const char* name) {
    asked("group", name);
    return REAL(getgrnam)(name);
}

int getgrnam_r(const char* name, struct group* entry, char* buffer, size_t size,
               struct group** found) {
    const int answer = REAL(getgrnam_r)(name, entry, buffer, size, found);
    if (answer != ERANGE) asked("group", name);
    return answer;
}

int getgrouplist(const char* user, gid_t group, gid_t* groups, int* count) {
    const int wanted = *count;
    const int answer = REAL(getgrouplist)(user, group, groups, count);
    if (answer >= 0 || *count <= wanted) asked("groups-of", user);
    return answer;
}

int initgroups(const char* user, gid_t group) {
    asked("groups-of", user);
    return REAL(initgroups)(user, group);
}

/* The allocations counted since systemedgeCountAllocations (0 before it), and the one to fail. */
static long counted = 0;
static int counting = 0;
static long failAt = 0;
static int offMainOnly = 0;

static int newOnly = 0;
/* Set while every allocation that counts fails (systemedgeStarveAllocations). */
static int starving = 0;

/* Whether the allocation asked for now is the one KALVOR_FAIL_ALLOCATION names; viaNew: asked of
   operator new, which alone counts with KALVOR_FAIL_ALLOCATION_NEW. */
static int failsAsked(int viaNew) {
    if (!__atomic_load_n(&counting, __ATOMIC_ACQUIRE)) return 0;
    if (newOnly != viaNew) return 0;
    if (offMainOnly && syscall(SYS_gettid) == getpid()) return 0;
    const long number = __atomic_add_fetch(&counted, 1, __ATOMIC_RELAXED);
    return (failAt > 0 && number == failAt) || __atomic_load_n(&starving, __ATOMIC_ACQUIRE);
}

static int failsByNumber(void) {
    return failsAsked(0);
}

/* Called by the program where its work starts: allocations count from here. */
void systemedgeCountAllocations(void) {
    const char* at = getenv("KALVOR_FAIL_ALLOCATION");
    const char* off = getenv("KALVOR_FAIL_ALLOCATION_OFF_MAIN");
    const char* viaNew = getenv("KALVOR_FAIL_ALLOCATION_NEW");
    failAt = at && *at ? atol(at) : 0;
    offMainOnly = off && strcmp(off, "1") == 0;
    newOnly = viaNew && strcmp(viaNew, "1") == 0;
    __atomic_store_n(&counting, 1, __ATOMIC_RELEASE);
}

/* From on (1) until off (0), every allocation that counts fails, whatever KALVOR_FAIL_ALLOCATION
   names; systemedgeCountAllocations must have started the count. */
void systemedgeStarveAllocations(int on) {
    __atomic_store_n(&starving, on, __ATOMIC_RELEASE);
}

/* The allocations counted so far (found with dlsym, as systemedgeCountAllocations). */
long systemedgeAllocationsCounted(void) {
    return __atomic_load_n(&counted, __ATOMIC_RELAXED);
}

/* Writes the count where KALVOR_ALLOCATION_COUNT says, as the program ends. */
__attribute__((destructor)) static void tellCount(void) {
    const char* path = getenv("KALVOR_ALLOCATION_COUNT");
    if (!path || !*path || !__atomic_load_n(&counting, __ATOMIC_ACQUIRE)) return;
    char line[32];
    const int size =
        snprintf(line, sizeof line, "%ld\n", __atomic_load_n(&counted, __ATOMIC_RELAXED));
    const int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return;
    if (size > 0) (void)!write(fd, line, (size_t)size);
    close(fd);
}

void* malloc(size_t size) {
    /* Read once; the environment is in place before the program's first allocation. -1: unset. */
    static long from = -2;
    static int everywhere = 0;
    if (from == -2) {
        const char* given = getenv("KALVOR_FAIL_ALLOCATIONS_FROM");
        const char* all = getenv("KALVOR_FAIL_ALLOCATIONS_EVERYWHERE");
        everywhere = all && strcmp(all, "1") == 0;
        from = given && *given ? atol(given) : -1;
    }
    if (from > 0 && size >= (size_t)from && (everywhere || syscall(SYS_gettid) != getpid())) {
        errno = ENOMEM;
        return NULL;
    }
    if (failsByNumber()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    if (failsByNumber()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    /* A release (size 0) is no allocation. */
    if (size > 0 && failsByNumber()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_realloc(block, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
    if (failsByNumber()) return ENOMEM;
    void* made = __libc_memalign(alignment, size);
    if (!made) return ENOMEM;
    *block = made;
    return 0;
}

void* aligned_alloc(size_t alignment, size_t size) {
    if (failsByNumber()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
    if (failsByNumber()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}

/* C++'s operator new (_Znwm, _Znam, and their nothrow forms), counted where
   KALVOR_FAIL_ALLOCATION_NEW asks: the plain forms are the library's own, which throws
   std::bad_alloc when asked for more than any memory holds; the nothrow forms take their block from
   malloc, as the library's do. */
typedef void* (*PlainNew)(size_t);

static void* plainNew(size_t size, int counted) {
    static PlainNew real = NULL;
    if (!real) real = (PlainNew)dlsym(RTLD_NEXT, "_Znwm");
    return real(counted && failsAsked(1) ? (size_t)-1 : size);
}

static void* nothrowNew(size_t size) {
    if (failsAsked(1)) return NULL;
    return malloc(size ? size : 1);
}

void* _Znwm(size_t size) {
    return plainNew(size, 1);
}

void* _Znam(size_t size) {
    return plainNew(size, 1);
}

void* _ZnwmRKSt9nothrow_t(size_t size, const void* tag) {
    (void)tag;
    return nothrowNew(size);
}

void* _ZnamRKSt9nothrow_t(size_t size, const void* tag) {
    (void)tag;
    return nothrowNew(size);
}
