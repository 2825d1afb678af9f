#include "foundation/filestamp.h"

#include <array>

#include "foundation/fattime.h"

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
    FatDateTime packed;
    if (!fileFatDateTime(file, packed)) return false;
    year = ((packed.date >> 9) & 0x7F) + 1980;
    month = (packed.date >> 5) & 0xF;
    day = packed.date & 0x1F;
    hour = (packed.time >> 11) & 0x1F;
    minute = (packed.time >> 5) & 0x3F;
    second = 2 * (packed.time & 0x1F);
    valid = 1;
    return true;
}

bool FileStamp::isLater(const FileStamp& other) const {
    return valid && other.valid && fieldsOf(*this) > fieldsOf(other);
}

bool FileStamp::isEarlier(const FileStamp& other) const {
    return valid && other.valid && fieldsOf(*this) < fieldsOf(other);
}

void FileStamp::clear() {
    *this = FileStamp();
}
