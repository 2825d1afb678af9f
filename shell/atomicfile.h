#pragma once

#include <functional>

class ObjFStream;

// Writes a file so that a reader sees either the old file or the whole new one: the writer fills
// a temporary file beside it ("<file>.tmp"; one a killed save left there is written over), which
// is forced to the disk and then replaces the file. True when the writer answered true, the
// stream stayed good, the data reached the disk and the rename succeeded; otherwise the temporary
// file is removed and the old file is left untouched.
bool writeFileAtomically(const char* file, const std::function<bool(ObjFStream&)>& writer);
