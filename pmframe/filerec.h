#pragma once

#include <cstdint>
#include <string>

#include "foundation/baseobj.h"
#include "foundation/str.h"
#include "platform/dirsearch.h"

// One directory entry as the directory search reports it, persistent with class id 23: name,
// attributes (FileAttr bits), packed last-write time and date, and size in bytes.
//
// Stored record: attributes (1 byte), time (2), date (2), size (4), then the name as a Str record.
//
// A list may ask for upper-case names, which are what the record shows and stores. File names on
// this system keep their case, so the record also keeps the name as found (not stored): pathName()
// is the name that opens the file.
class FileRec : public BaseObj {
public:
    static constexpr int32_t ClassId = 23;

    // Codes of field().
    static constexpr int FieldAttributes = 1;
    static constexpr int FieldTime = 2;
    static constexpr int FieldDate = 3;
    static constexpr int FieldDateTime = 4;

    // Flags of describe().
    static constexpr int ShowName = 0x01;
    static constexpr int ShowBareName = 0x02;
    static constexpr int ShowAttributes = 0x04;
    static constexpr int ShowTime = 0x08;
    static constexpr int ShowDate = 0x10;
    static constexpr int ShowSize = 0x20;

    // An empty record: empty name, every field 0 (what the stream factory fills).
    FileRec() : name_("") {}
    // The record of a directory entry, its name upper-cased on request.
    FileRec(const DirEntry& found, bool upperCase);
    FileRec(const FileRec& other) = default;
    FileRec& operator=(const FileRec&) = delete;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new FileRec(*this); }
    // Reads the record; a record read back has the stored name as its path name.
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    // The stream factory of class id 23: an empty record, then read.
    static BaseObj* newFromStream(ObjStream& s);

    const Str& name() const { return name_; }
    // The name that opens the file: as found by the search (its case kept), or as stored.
    const std::string& pathName() const { return pathName_; }
    uint8_t attributes() const { return attributes_; }
    uint16_t time() const { return time_; }
    uint16_t date() const { return date_; }
    uint32_t size() const { return size_; }

    // date x 65536 + time, unsigned, so that it orders the records by moment (also after 2043,
    // where the date word's top bit is set).
    uint32_t dateTime() const { return static_cast<uint32_t>(date_) << 16 | time_; }
    // Code 1 attributes, 2 time, 3 date, 4 dateTime(); any other code 0. Never negative.
    int64_t field(int code) const;
    // lo <= field(code) <= hi.
    bool fieldInRange(int code, int64_t lo, int64_t hi) const;
    // lo <= field(code).
    bool fieldAtLeast(int code, int64_t lo) const;

    // One line describing the record; out is replaced. The parts, in this order, as the flags ask:
    // ShowName the name as stored, or else ShowBareName the name without its directory;
    // ShowAttributes the letters R, H, S, A between parentheses, upper case when the attribute is
    // set; ShowDate fatDateText(date, dateStyle); ShowTime fatTimeText(time); ShowSize the size in
    // kilobytes, rounded up, and " kB". Every part after the name is preceded by the separator
    // (without a name the text begins with it). A null separator counts as empty.
    void describe(Str& out, const char* separator, int dateStyle, int flags) const;

private:
    Str name_;
    std::string pathName_;
    uint8_t attributes_ = 0;
    uint16_t time_ = 0;
    uint16_t date_ = 0;
    uint32_t size_ = 0;
};
