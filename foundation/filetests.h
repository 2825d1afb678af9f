#pragma once

#include <cstdint>

// Whether a regular file opens for reading (false for null, for directories, and for FIFOs and
// devices, which are not opened).
bool fileExists(const char* name);
// The length of the file in bytes; -1 when it cannot be opened for reading or is no regular file.
// Lengths beyond the 32-bit range are reported as INT32_MAX.
int32_t fileLength(const char* name);
