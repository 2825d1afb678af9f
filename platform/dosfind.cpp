/*
 * Runs directory searches through numbered handles. DosFindFirst takes all matches at once from
 * searchDirectory, hands out the first and stores the rest under a new handle. DosFindNext hands
 * out one more match per call, and DosFindClose drops the handle. One lock guards the shared
 * handle table. DosQueryFileTime reports a file's FAT date and time.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/dirsearch.h"
#include "platform/fatdate.h"
#include "platform/pmdos.h"

namespace {

// An open search: the matches taken when it started, and the next one to hand out.
struct Search {
    std::vector<DirEntry> entries;
    std::size_t next = 0;
};

struct SearchTable {
    std::mutex lock;
    std::map<HDIR, Search> open;
    HDIR nextHandle = 1; // never reused, so a stale handle fails cleanly
};

SearchTable& searches() {
    static SearchTable table;
    return table;
}

void fillResult(const DirEntry& entry, FILEFINDBUF3& result) {
    result.fdateLastWrite = entry.fatDate;
    result.ftimeLastWrite = entry.fatTime;
    result.cbFile = entry.size;
    result.attrFile = entry.attributes;
    // Names longer than the field are cut to CCHMAXPATHCOMP - 1 characters, leaving room for the
    // NUL.
    const std::size_t length = std::min(entry.name.size(), CCHMAXPATHCOMP - 1);
    std::memcpy(result.achName, entry.name.data(), length);
    result.achName[length] = '\0';
    result.cchName = static_cast<UCHAR>(length);
}

} // namespace

APIRET DosFindFirst(PCSZ pattern, HDIR* dir, ULONG attributes, FILEFINDBUF3* result) {
    if (!dir || !result) return ERROR_INVALID_PARAMETER;
    *dir = NULLHANDLE;
    if (!pattern) return ERROR_INVALID_PARAMETER;
    bool readable = false;
    Search search{searchDirectory(pattern, attributes, &readable), 0};
    if (!readable) return ERROR_PATH_NOT_FOUND;
    // A readable directory with no match fails without opening a handle, so nothing needs closing.
    if (search.entries.empty()) return ERROR_NO_MORE_FILES;
    fillResult(search.entries[0], *result);
    search.next = 1;

    SearchTable& table = searches();
    std::lock_guard guard(table.lock);
    // Handles start at 1 and only increase under the lock, so two searches never share one.
    const HDIR handle = table.nextHandle++;
    table.open.emplace(handle, std::move(search));
    *dir = handle;
    return NO_ERROR;
}

APIRET DosFindNext(HDIR dir, FILEFINDBUF3* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    SearchTable& table = searches();
    std::lock_guard guard(table.lock);
    const auto it = table.open.find(dir);
    if (it == table.open.end()) return ERROR_INVALID_HANDLE;
    Search& search = it->second;
    // An exhausted search stays open until DosFindClose; further calls keep answering
    // ERROR_NO_MORE_FILES.
    if (search.next >= search.entries.size()) return ERROR_NO_MORE_FILES;
    fillResult(search.entries[search.next++], *result);
    return NO_ERROR;
}

APIRET DosFindClose(HDIR dir) {
    SearchTable& table = searches();
    std::lock_guard guard(table.lock);
    return table.open.erase(dir) != 0 ? NO_ERROR : ERROR_INVALID_HANDLE;
}

APIRET DosQueryFileTime(PCSZ path, USHORT* fatDate, USHORT* fatTime) {
    if (!path || !fatDate || !fatTime) return ERROR_INVALID_PARAMETER;
    FatStamp stamp;
    if (!fatStampOfFile(path, stamp)) return ERROR_FILE_NOT_FOUND;
    *fatDate = stamp.date;
    *fatTime = stamp.time;
    return NO_ERROR;
}
