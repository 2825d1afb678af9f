#pragma once

#include <cstdint>

// The last-write date and time of a file, taken from its packed date and time words (so seconds
// are even).
class FileStamp {
public:
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t valid = 0; // 1 when the fields were taken from a file

    FileStamp() = default;
    // All fields 0, then fromFile.
    explicit FileStamp(const char* file);

    // Clears the fields, then fills them from the file when it opens for reading (valid 1, true);
    // otherwise they stay 0 and the result is false.
    bool fromFile(const char* file);
    // False when either stamp is not valid; otherwise whether this stamp is later (earlier),
    // comparing year, month, day, hour, minute and second in turn.
    bool isLater(const FileStamp& other) const;
    bool isEarlier(const FileStamp& other) const;
    // All seven fields 0.
    void clear();
};
