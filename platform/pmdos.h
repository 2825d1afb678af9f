#pragma once

// The base services of the platform: sleeping and beeping, threads, the directory search, file
// copy, the current directory and the drives. Linux has one file-system root and no drives: the
// drive calls answer a single drive (1, "A:"), and a drive prefix on an input path is ignored.
// Paths may be given with "/" or "\" separators.

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/pmdef.h"
#include "platform/pmerr.h"

// ---- Time and sound -----------------------------------------------------------------------------

// Suspends the calling thread for at least ms milliseconds; 0 gives up the rest of the time slice.
APIRET DosSleep(ULONG ms);

// One tone asked for by DosBeep.
struct BeepRecord {
    ULONG frequency; // Hz
    ULONG duration;  // ms
    bool operator==(const BeepRecord&) const = default;
};

// Sounds a tone of frequency Hz (37 to 32767) for duration ms, synchronously: the call returns
// when the tone has ended. Every tone is appended to the process-wide beep log; the sound itself
// is made by the handler a backend installs (none when headless: the call then returns at once).
// ERROR_INVALID_FREQUENCY, with nothing logged, for a frequency outside the range.
APIRET DosBeep(ULONG frequency, ULONG duration);

// Installs the handler that makes the sound (an empty function removes it). The handler runs in
// the beeping thread and should return when the tone has ended.
void setBeepHandler(std::function<void(ULONG frequency, ULONG duration)> handler);
// The tones sounded since the start or the last clearBeepLog, oldest first.
std::vector<BeepRecord> beepLog();
void clearBeepLog();

// ---- Threads ------------------------------------------------------------------------------------
//
// Threads are POSIX threads with ids of this layer: small numbers that are never reused. A thread
// started here stays joinable until DosWaitThread collects it.
//
// The old "done flag in a critical section" idiom (a worker enters a critical section that it
// never leaves, sets its done flag and ends, so that an owner who sees the flag knows the thread
// has gone) cannot be had on Linux, where no thread can stop the others. The replacement: the
// worker sets a std::atomic<bool> done flag (release order) as its very last action; the owner
// waits for the flag (acquire) and then calls DosWaitThread(DCWW_WAIT), which returns once the
// thread has really ended. A thread object whose start failed, or that ran its work in the
// caller's thread, has no thread to wait for and is done without a wait.

using PFNTHREAD = void (*)(void* argument);

// Starts entry(argument) in a new thread with a stack of at least stackSize bytes (larger under
// the address sanitizer, whose frames are bigger; 0 takes the system's default). stackBottom is
// ignored (the system places the stack). Answers the new thread's id (above 1), or -1 when no
// thread could be started.
int _beginthread(PFNTHREAD entry, void* stackBottom, unsigned stackSize, void* argument);

// Ends the calling thread, which must have been started by _beginthread; the objects on its stack
// are destroyed as the stack unwinds. Returning from the entry function does the same. Does
// nothing in a thread that this layer did not start.
void _endthread();

// Thread creation in the system's own form: as _beginthread, the id stored in *tid. flags is
// reserved (0). ERROR_MAX_THRDS_REACHED when the thread could not be started.
APIRET DosCreateThread(TID* tid, PFNTHREAD entry, void* argument, ULONG flags, ULONG stackSize);

// Wait options of DosWaitThread.
constexpr ULONG DCWW_WAIT = 0;
constexpr ULONG DCWW_NOWAIT = 1;

// Waits for the thread *tid (started here) to end and releases what is left of it; afterwards the
// id is unknown. DCWW_NOWAIT: ERROR_THREAD_NOT_TERMINATED, and nothing released, while the thread
// still runs. ERROR_INVALID_THREADID for an unknown id (0 included), for one already collected,
// and for the calling thread's own id.
APIRET DosWaitThread(TID* tid, ULONG option);

// The calling thread's id: the id _beginthread answered for threads started here; 1 for the
// first thread that asks outside them (normally the user-interface thread), later ones get new
// ids.
TID currentThreadId();

// Asks a thread started here to stop. A thread cannot be ended from outside without leaking what
// it holds, so this only raises the thread's stop request (see threadStopRequested); the work ends
// when it polls and returns. ERROR_INVALID_THREADID for an unknown or already ended thread.
APIRET DosKillThread(TID tid);
// True once DosKillThread asked the calling thread to stop.
bool threadStopRequested();

// Scopes, classes and the delta range of DosSetPriority.
constexpr ULONG PRTYS_PROCESS = 0;
constexpr ULONG PRTYS_PROCESSTREE = 1;
constexpr ULONG PRTYS_THREAD = 2;
constexpr ULONG PRTYC_NOCHANGE = 0;
constexpr ULONG PRTYC_IDLETIME = 1;
constexpr ULONG PRTYC_REGULAR = 2;
constexpr ULONG PRTYC_TIMECRITICAL = 3;
constexpr ULONG PRTYC_FOREGROUNDSERVER = 4;
constexpr LONG PRTYD_MINIMUM = -31;
constexpr LONG PRTYD_MAXIMUM = 31;

// Changes the priority of thread id (0: the calling thread) of this process. Only PRTYS_THREAD is
// offered. Linux lets an unprivileged process lower a thread's priority but not raise it again:
// PRTYC_IDLETIME and negative deltas lower it (nice values up to 19); PRTYC_REGULAR with a delta
// of 0 or more, PRTYC_TIMECRITICAL and PRTYC_FOREGROUNDSERVER are accepted and change nothing.
// ERROR_INVALID_SCOPE, ERROR_INVALID_PCLASS, ERROR_INVALID_PDELTA or ERROR_INVALID_THREADID for
// arguments out of range or an unknown thread.
APIRET DosSetPriority(ULONG scope, ULONG priorityClass, LONG delta, ULONG id);

// Critical sections cannot be had on Linux (no thread can freeze the others). Both calls succeed
// and do nothing; code that relied on them uses the done-flag-and-wait idiom described above.
APIRET DosEnterCritSec();
APIRET DosExitCritSec();

// ---- Directory search ---------------------------------------------------------------------------

// Attribute bits of directory entries and of search masks. On Linux: read-only when the owner
// lacks write permission; hidden for names beginning with "." (not "." and ".."); system for
// devices, pipes and sockets; archive for every regular file.
constexpr ULONG FILE_NORMAL = 0x00;
constexpr ULONG FILE_READONLY = 0x01;
constexpr ULONG FILE_HIDDEN = 0x02;
constexpr ULONG FILE_SYSTEM = 0x04;
constexpr ULONG FILE_DIRECTORY = 0x10;
constexpr ULONG FILE_ARCHIVED = 0x20;

constexpr std::size_t CCHMAXPATH = 260;     // a full path with its terminating zero
constexpr std::size_t CCHMAXPATHCOMP = 256; // one name with its terminating zero

using HDIR = LHANDLE;

// One entry found by the directory search.
struct FILEFINDBUF3 {
    USHORT fdateLastWrite;        // packed date: (year - 1980) << 9 | month << 5 | day
    USHORT ftimeLastWrite;        // packed time: hour << 11 | minute << 5 | second / 2
    ULONG cbFile;                 // size in bytes (0 for directories; 0xFFFFFFFF from 4 GiB up)
    ULONG attrFile;               // FILE_* bits
    UCHAR cchName;                // length of achName
    CHAR achName[CCHMAXPATHCOMP]; // the name without directory, zero-terminated

    bool isDirectory() const { return (attrFile & FILE_DIRECTORY) != 0; }
};

// Starts a search for the entries of the pattern's directory whose names match its last part
// under the old wildcard rules, ignoring case: "*.*" every name, "*." the names without a dot,
// "*.exp?" both ".EXP" and ".expm" (see platform/wildcard.h). attributes: the entries with the
// hidden, system or directory attribute are found only when the mask holds that bit (0: normal
// files; FILE_DIRECTORY: directories too); "." and ".." are found like other directories. The
// first match goes into *result and *dir receives the handle for DosFindNext and DosFindClose.
// Matches come in the byte order of their names. When nothing matches: ERROR_NO_MORE_FILES (or
// ERROR_PATH_NOT_FOUND for a directory that cannot be read) and *dir is NULLHANDLE.
APIRET DosFindFirst(PCSZ pattern, HDIR* dir, ULONG attributes, FILEFINDBUF3* result);
// The next match of the search; ERROR_NO_MORE_FILES after the last one (the handle stays open).
APIRET DosFindNext(HDIR dir, FILEFINDBUF3* result);
// Ends the search; ERROR_INVALID_HANDLE for a handle that is not open.
APIRET DosFindClose(HDIR dir);

// The packed last-write date and time of a file or directory: NO_ERROR or ERROR_FILE_NOT_FOUND.
APIRET DosQueryFileTime(PCSZ path, USHORT* fatDate, USHORT* fatTime);

// ---- Files --------------------------------------------------------------------------------------

// DosCopy options: replace an existing target.
constexpr ULONG DCPY_EXISTING = 0x01;

// Copies the file source to target, with its last-write time. The target is written beside its
// final place and renamed over it at the end, so a failed copy leaves an existing target as it
// was. ERROR_FILE_NOT_FOUND (no source, or the source is a directory), ERROR_FILE_EXISTS (target
// exists, no DCPY_EXISTING), ERROR_ACCESS_DENIED (target is the source itself, a directory, or
// cannot be written), ERROR_PATH_NOT_FOUND (target directory missing), ERROR_WRITE_FAULT.
APIRET DosCopy(PCSZ source, PCSZ target, ULONG option);

// ---- Current directory and drives ---------------------------------------------------------------

// The current directory without drive and without its leading separator ("" at the root), as the
// old system answered; disk 0 is the current drive, 1 the only other valid one. *length is the
// buffer size in, and the size needed (terminating zero included) out. ERROR_BUFFER_OVERFLOW when
// it does not fit; ERROR_INVALID_DRIVE for other disks.
APIRET DosQueryCurrentDir(ULONG disk, PSZ buffer, ULONG* length);
// Makes path (drive prefix and either separator accepted) the current directory; a bare drive
// ("C:") leaves it as it is. ERROR_PATH_NOT_FOUND when it is no directory one may enter.
APIRET DosSetCurrentDir(PCSZ path);

// The current drive (always 1) and the map of drives present (bit 0 for drive 1, always 1).
APIRET DosQueryCurrentDisk(ULONG* disk, ULONG* driveMap);
// Makes disk the current drive: NO_ERROR for 1, ERROR_INVALID_DRIVE otherwise.
APIRET DosSetDefaultDisk(ULONG disk);

// The run time's forms: the current drive, 1-based; making a drive current and learning how many
// there are (*count becomes 1).
int _getdrive();
void _dos_setdrive(unsigned drive, unsigned* count);

// The absolute, normalised host form of path (drive prefix and "\" accepted; "." and ".."
// resolved; the file need not exist) in buffer of size bytes, which is answered; null when the
// buffer is null, the path is null or empty, or the result (with its terminating zero) does not
// fit.
char* _fullpath(char* buffer, const char* path, std::size_t size);
