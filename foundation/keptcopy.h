#pragma once

#include <string>
#include <sys/stat.h>

// Copies of a file kept beside it: the backup copy of the model library ("<file>.bak") and a
// damaged settings file kept aside ("<file>.bad").

// Writes bytes as the copy of file kept under the name of its companion (withSideName: file +
// ending, or the shortened name where that is too long), made anew and put in place whole by a
// rename (FileReplacement for a kept copy): whoever may read file may read the copy, its owner
// first, and nobody else (giveKeptCopyAccess), and a copy left by another user who saved the file
// is replaced, not written into.
// True when the copy is in place; otherwise errno tells why as the failing call left it. used,
// when given, gets the copy's path.
bool keepCopy(const std::string& file, const std::string& ending, const std::string& bytes,
              std::string* used = nullptr);

// Whether what is at path (not followed) is another user's entry that its directory keeps the
// user from removing or replacing: a sticky directory (one that everyone may write, like /tmp)
// lets only the entry's owner, its own owner and root do that. No copy can be kept at such a
// name, and nothing there is the copy of a file of the user. Leaves errno as it was.
bool keptFromUserBySticky(const std::string& path);

// Gives the copy of a file, open as fd and its maker's, what lets whoever may read the file read
// it, the file's owner first, and nobody else: file is the file's status, list its raw access
// list (empty for none). Where the maker may give it the file's owner and group (root, the owner
// in the file's group), the copy takes them with the file's read and write bits and access list.
// Otherwise it stays the maker's, of the file's group where the maker may give that, with an
// access list that names the file's owner, group and named users and groups with what the file
// lets them (accessForCopyOf). On a file system without access lists the copy takes the file's
// bits where it has the file's group, and otherwise lets its group and everyone only what the
// file lets both its group and everyone. Where none of that can be given it stays private
// (0600): never more readable than the file.
void giveKeptCopyAccess(int fd, const struct stat& file, const std::string& list);
