/*
 * Holds one directory entry: its name, attributes, time, date and size. The record is built from a
 * search result or read from a stream, and it answers numeric fields for filtering and a formatted
 * description for display. The name as found is kept apart from the displayed name, so that an
 * upper-cased name can still open its file.
 */
#include "pmframe/filerec.h"

#include <string>

#include "foundation/datetext.h"
#include "foundation/objstream.h"

FileRec::FileRec(const DirEntry& found, bool upperCase)
    : name_(found.name.c_str()), pathName_(found.name), attributes_(found.attributes),
      time_(found.fatTime), date_(found.fatDate), size_(found.size) {
    // Only the displayed name is upper-cased. pathName_ keeps the case that was found.
    if (upperCase) name_.toUpper();
}

ObjStream& FileRec::read(ObjStream& s) {
    s.get(attributes_);
    s.get(time_);
    s.get(date_);
    s.get(size_);
    name_.read(s);
    // The path name is not stored, so a record read back opens the file under its stored name.
    pathName_ = name_.text();
    return s;
}

ObjStream& FileRec::write(ObjStream& s) const {
    s.put(attributes_);
    s.put(time_);
    s.put(date_);
    s.put(size_);
    name_.write(s);
    return s;
}

BaseObj* FileRec::newFromStream(ObjStream& s) {
    auto* record = new FileRec();
    record->read(s);
    return record;
}

int64_t FileRec::field(int code) const {
    switch (code) {
    case FieldAttributes:
        return attributes_;
    case FieldTime:
        return time_;
    case FieldDate:
        return date_;
    case FieldDateTime:
        return dateTime();
    default:
        // Codes without a case, size among them, read as 0, so every entry matches a range that
        // includes 0.
        return 0;
    }
}

bool FileRec::fieldInRange(int code, int64_t lo, int64_t hi) const {
    const int64_t value = field(code);
    return lo <= value && value <= hi;
}

bool FileRec::fieldAtLeast(int code, int64_t lo) const {
    return lo <= field(code);
}

void FileRec::describe(Str& out, const char* separator, int dateStyle, int flags) const {
    const std::string gap = separator ? separator : "";
    std::string text;
    if (flags & ShowName)
        text = name_.text();
    else if (flags & ShowBareName)
        text = name_.fileNameExt().text();
    if (flags & ShowAttributes) {
        const auto letter = [this](uint8_t bit, char upper) {
            // A set bit shows the capital letter, and a clear one its lower case. Read-only and
            // archive alone give "(RhsA)".
            return (attributes_ & bit) ? upper : static_cast<char>(upper - 'A' + 'a');
        };
        text += gap + "(" + letter(FileAttr::ReadOnly, 'R') + letter(FileAttr::Hidden, 'H') +
                letter(FileAttr::System, 'S') + letter(FileAttr::Archive, 'A') + ")";
    }
    if (flags & ShowDate) text += gap + fatDateText(date_, dateStyle).text();
    if (flags & ShowTime) text += gap + fatTimeText(time_).text();
    if (flags & ShowSize) {
        // Sizes round up to whole kilobytes: 0 bytes gives 0 kB, 1024 gives 1 kB, and 1025 gives 2
        // kB.
        const uint64_t kilobytes = (static_cast<uint64_t>(size_) + 1023) / 1024;
        text += gap + std::to_string(kilobytes) + " kB";
    }
    out.assign(text.c_str());
}
