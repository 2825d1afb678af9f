#pragma once

#include <string>

// Copies of a file kept beside it: the backup copy of the model library ("<file>.bak") and a
// damaged settings file kept aside ("<file>.bad").

// Writes bytes as the copy of file kept under the name of its companion (withSideName: file +
// ending, or the shortened name where that is too long), made anew and put in place whole by a
// rename (FileReplacement for a kept copy): the copy is no more readable than file (its owner or
// group, read and write bits and access list where the user may give them, otherwise its maker's
// alone), and a copy left by another user who saved the file is replaced, not written into.
// True when the copy is in place; otherwise errno tells why as the failing call left it. used,
// when given, gets the copy's path.
bool keepCopy(const std::string& file, const std::string& ending, const std::string& bytes,
              std::string* used = nullptr);
