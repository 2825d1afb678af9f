#pragma once

#include <cstdint>

// Whether a file opens for reading (false for null and for directories).
bool fileExists(const char* name);
// The length of the file in bytes; -1 when it cannot be opened for reading or is a directory.
// Lengths beyond the 32-bit range are reported as INT32_MAX.
int32_t fileLength(const char* name);
