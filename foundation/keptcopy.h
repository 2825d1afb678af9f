#pragma once

#include <string>

// Copies of a file kept beside it: the backup copy of the model library ("<file>.bak") and a
// damaged settings file kept aside ("<file>.bad").

// Writes bytes as the copy of file kept under the name of its companion (withSideName: file +
// ending, or the shortened name where that is too long), made anew and put in place whole by a
// rename (FileReplacement for a kept copy): whoever may read file may read the copy, its owner
// first, and nobody else (fileaccess.h: giveCopyAccess), and a copy left by another user who saved
// the file is replaced, not written into. True when the copy is in place; otherwise errno tells why
// as the failing call left it. used, when given, gets the copy's path.
bool keepCopy(const std::string& file, const std::string& ending, const std::string& bytes,
              std::string* used = nullptr);

// Whether what is at path (not followed) is another user's entry that its directory keeps the
// user from removing or replacing: a sticky directory (one that everyone may write, like /tmp)
// lets only the entry's owner, its own owner and root do that; and another user's entry there
// that is no file nor link (a directory, a FIFO), which no copy replaces, whoever the user is.
// No copy can be kept at such a name, and nothing there is the copy of a file of the user. Leaves
// errno as it was.
bool keptFromUserBySticky(const std::string& path);
