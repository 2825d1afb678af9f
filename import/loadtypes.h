#pragma once

#include <cstdint>
#include <string>

#include "foundation/baseobj.h"
#include "foundation/str.h"

class Stringcol;

// The application's record for the import commands: where the file-type table is, the directory
// the file selector opens and the last data file name. Its questions read the table anew each
// time (in the user-interface thread: a read replaces the program's code list).
//
// Stored record (class id 2120, not registered): type-table path, data directory, data file name
// (Str records), then a flag byte.
class LoadTypes : public BaseObj {
public:
    static constexpr int32_t ClassId = 2120;
    static constexpr const char* TableName = "LOADTYPES.EXT";

    // The table beside the program (empty without a program path); the data directory given, or
    // the current directory.
    LoadTypes(const char* programPath, const char* dataDirectory);
    LoadTypes(const LoadTypes&) = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new LoadTypes(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;

    // The type code of a data file by a freshly read table (see FTypeList::detectType). A table
    // that is there but could not be read gives the file no code: 0, with refusal (when given)
    // saying why (FTypeList::refusal); refusal is emptied otherwise.
    int32_t fileTypeOf(const char* path, std::string* refusal = nullptr) const;
    // A new list of the enabled extensions of a freshly read table; the caller owns it. A table
    // that is there but could not be read gives an empty list, with refusal (when given) saying
    // why; refusal is emptied otherwise.
    Stringcol* enabledExtensions(std::string* refusal = nullptr) const;
    // The extension of the first entry with the code in a freshly read table, or an empty text.
    void extensionOf(int32_t code, Str& out) const;
    // Data directory := the path's directory (with its trailing separator); data file name :=
    // its name and extension.
    void setDataPath(const char* path);
    // The data directory followed by the data file name.
    void dataPath(Str& out) const;

    const Str& typeTablePath() const { return typeTablePath_; }
    const Str& dataDirectory() const { return dataDirectory_; }
    // The data directory itself, for the file selector whose "Keep Directory" changes it.
    Str* dataDirectoryField() { return &dataDirectory_; }
    const Str& dataFileName() const { return dataFileName_; }

private:
    Str typeTablePath_;
    Str dataDirectory_;
    Str dataFileName_;
    uint8_t flag_ = 0;
};
