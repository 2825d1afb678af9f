#pragma once

#include "foundation/str.h"

class Stringcol;

// The text files kept beside the program ("kalvor.paths", "kalvor.units"): where they are, and
// their rewriting, which never leaves a half-written file behind.

// The full path of the text file: the application's files directory (OS2App::programFile;
// without an application, that of the running executable), or the directory set with
// setProgramTextDirectory.
Str programTextFile(const char* name);
// Makes programTextFile answer files of this directory (tests); null or empty goes back to the
// program's own.
void setProgramTextDirectory(const char* directory);

// Replaces the file with the lines, each ended by a line end, through writeFileAtomically. False,
// with the old file unchanged, when that fails.
bool rewriteTextFile(const char* fileName, const Stringcol& lines);
