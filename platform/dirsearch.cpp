/*
 * Lists the entries of one directory that match a wildcard pattern. The pattern becomes a host
 * path and is split into directory and name pattern. Each matching entry is stat'ed through links
 * and gets DOS-style attributes from its mode and name. Entries are filtered against the search
 * mask and returned with a saturated size and a FAT date and time, sorted by name. *ok reports
 * only whether the directory could be opened.
 */
#include "platform/dirsearch.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

#include "platform/fatdate.h"
#include "platform/hostpath.h"
#include "platform/wildcard.h"

namespace {

// Only these bits can exclude an entry; ReadOnly and Archive never do.
constexpr unsigned SearchableBits = FileAttr::Hidden | FileAttr::System | FileAttr::Directory;

uint8_t attributesOf(const std::string& name, const struct stat& info) {
    uint8_t attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= FileAttr::Directory;
    else if (S_ISREG(info.st_mode))
        attributes |= FileAttr::Archive;
    else
        attributes |= FileAttr::System;
    // Names starting with a dot are hidden, but "." (one character) and ".." are not. Example:
    // ".profile" gets Hidden.
    if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FileAttr::Hidden;
    // The owner's write permission, not access(): the answer must not depend on who asks.
    if ((info.st_mode & S_IWUSR) == 0) attributes |= FileAttr::ReadOnly;
    return attributes;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

bool attributesAccepted(uint8_t entryAttributes, unsigned mask) {
    // Example: an entry with Directory and Hidden searched with mask Directory leaves Hidden
    // uncovered and is rejected.
    return (entryAttributes & SearchableBits & ~mask) == 0;
}

std::vector<DirEntry> searchDirectory(std::string_view pattern, unsigned mask, bool* ok) {
    std::vector<DirEntry> found;
    if (ok) *ok = false;
    const std::string host = hostPath(pattern);
    std::string_view directory, namePattern;
    splitPath(host, directory, namePattern);
    // A pattern with no directory part searches the current directory.
    const std::string directoryName = directory.empty() ? std::string(".") : std::string(directory);

    std::unique_ptr<DIR, DirCloser> dir(opendir(directoryName.c_str()));
    if (!dir) return found;
    if (ok) *ok = true;
    const int fd = dirfd(dir.get());
    while (const dirent* item = readdir(dir.get())) {
        std::string name = item->d_name;
        if (!wildcardMatch(namePattern, name)) continue;
        struct stat info {};
        // Links are followed; a dangling one is skipped like a vanished file.
        if (fstatat(fd, name.c_str(), &info, 0) != 0) continue;
        DirEntry entry;
        entry.attributes = attributesOf(name, info);
        if (!attributesAccepted(entry.attributes, mask)) continue;
        if (!entry.isDirectory())
            entry.size =
                info.st_size >= 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
        const FatStamp stamp = fatStampFromTime(info.st_mtime);
        entry.fatDate = stamp.date;
        entry.fatTime = stamp.time;
        entry.name = std::move(name);
        found.push_back(std::move(entry));
    }
    // readdir gives no defined order, so the names are sorted byte-wise.
    std::sort(found.begin(), found.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return found;
}
