#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The directory search of the old platform: the entries of one directory whose names match a
// wildcard name (see wildcardMatch), filtered by an attribute mask.

// Attribute bits of a directory entry. On this system: read-only when the owner lacks write
// permission; hidden for names that begin with "." (other than "." and ".."); system for entries
// that are neither files nor directories (devices, pipes, sockets); archive for every file.
namespace FileAttr {
constexpr uint8_t ReadOnly = 0x01;
constexpr uint8_t Hidden = 0x02;
constexpr uint8_t System = 0x04;
constexpr uint8_t Directory = 0x10;
constexpr uint8_t Archive = 0x20;
} // namespace FileAttr

struct DirEntry {
    std::string name; // without directory
    uint8_t attributes = 0;
    uint16_t fatDate = 0; // last write, packed (see fatdate.h)
    uint16_t fatTime = 0;
    uint32_t size = 0; // bytes; 0xFFFFFFFF for files of 4 GiB and more; 0 for directories

    bool isDirectory() const { return (attributes & FileAttr::Directory) != 0; }
};

// True when an entry with these attributes is found by a search with this mask: the hidden,
// system and directory bits of the entry must all be in the mask (0 finds normal files only; 16
// adds directories); read-only and archive never keep an entry out.
bool attributesAccepted(uint8_t entryAttributes, unsigned mask);

// The entries of the directory part of pattern (drive prefix and either separator accepted; the
// current directory when there is none) whose names match its last part, accepted by the mask,
// sorted by name (byte order). "." and ".." are entries like any other when pattern and mask take
// them. An entry that vanishes or cannot be examined during the search is left out. ok (when
// given) is false when the directory cannot be read; the result is then empty.
std::vector<DirEntry> searchDirectory(std::string_view pattern, unsigned mask, bool* ok = nullptr);
