#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Companion files: a file that goes beside another one under its name and an ending, such as the
// backup copy "<file>.bak" or a damaged file kept aside as "<file>.bad".

// The longest name of a directory entry that the host's file systems take (NAME_MAX).
constexpr std::size_t LongestFileName = 255;

// What a shortened name keeps of a long one: its first 64 bytes at most, not cutting a UTF-8
// character in two, so that a listing still shows whose file it is.
std::string keptOfLongName(const std::string& name);

// The path of the companion of file (a path whose name is after its last '/'): file + ending
// wherever that name fits in LongestFileName bytes, the name users know. Where it does not, or
// when shortened is asked, the companion's name is the file name's first bytes (64 at most, no
// UTF-8 character cut in two), "~", 16 hexadecimal digits of a hash of the whole name, and the
// ending: companions of long names that begin alike stay apart, and the name fits where names
// are much shorter than the host's longest.
std::string sideName(const std::string& file, const std::string& ending, bool shortened = false);

// Does act on the companion's path (sideName), and once more on its shortened form when act
// failed with errno ENAMETOOLONG on a name that was not shortened yet (a file system whose names
// are shorter than the host's longest). Answers act's last answer; used, when given, gets the
// path it was last given.
bool withSideName(const std::string& file, const std::string& ending,
                  const std::function<bool(const std::string&)>& act, std::string* used = nullptr);
