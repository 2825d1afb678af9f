#pragma once

#include <functional>

class ObjFStream;

// Writes a file so that a reader sees either the old file or the whole new one: the writer fills
// a temporary file beside it ("<file>.tmp"), which then replaces the file. True when the writer
// answered true, the stream stayed good and the rename succeeded; otherwise the temporary file is
// removed and the old file is left untouched.
bool writeFileAtomically(const char* file, const std::function<bool(ObjFStream&)>& writer);
