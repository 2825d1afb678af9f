/*
 * Fills a stamp from the file's packed date and time words and compares two stamps as six-field
 * arrays, year first.
 */
#include "foundation/filestamp.h"

#include <array>

#include "foundation/filetests.h"
#include "platform/fatdate.h"

namespace {
std::array<int32_t, 6> fieldsOf(const FileStamp& s) {
    return {s.year, s.month, s.day, s.hour, s.minute, s.second};
}
} // namespace

FileStamp::FileStamp(const char* file) {
    fromFile(file);
}

bool FileStamp::fromFile(const char* file) {
    clear();
    // Only a file that opens for reading has a stamp; a directory has none.
    FatStamp packed;
    // fileExists rules out directories, FIFOs and devices before the stamp is read; on either
    // failure the cleared fields stay, with valid 0.
    if (!fileExists(file) || !fatStampOfFile(file, packed)) return false;
    year = fatYear(packed.date);
    month = fatMonth(packed.date);
    day = fatDay(packed.date);
    hour = fatHour(packed.time);
    minute = fatMinute(packed.time);
    second = fatSecond(packed.time);
    valid = 1;
    return true;
}

bool FileStamp::isLater(const FileStamp& other) const {
    // std::array compares lexicographically, so year 5 month 12 is earlier than year 6 month 1:
    // the first differing field decides.
    return valid && other.valid && fieldsOf(*this) > fieldsOf(other);
}

bool FileStamp::isEarlier(const FileStamp& other) const {
    return valid && other.valid && fieldsOf(*this) < fieldsOf(other);
}

void FileStamp::clear() {
    *this = FileStamp();
}
