#pragma once

// Forces a written file's data to the disk (fsync), so that a rename that puts it in place of an
// older file cannot leave an empty or torn file behind after a power cut. False when the file
// cannot be opened or the disk refuses.
bool syncFileToDisk(const char* name);
