#pragma once

#include <string>
#include <string_view>

class Stringcol;

// The message of a file that could not be written.
std::string unableToWriteText(std::string_view path);

// A new, empty file made exclusively (mkstemp) in the temporary directory (TMPDIR, else /tmp),
// readable only by its owner, so no other user can place or read it; its path, empty when it
// could not be made.
std::string createTemporaryFile(std::string_view prefix);

// Writes every line followed by a newline to a new file replacing path whole (Stringcol::saveAs).
// False, with the old file untouched, when it cannot be written.
bool writeLinesTo(const Stringcol& lines, const std::string& path);
