#include "import/loadtypes.h"

#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "import/filetypes.h"

LoadTypes::LoadTypes(const char* programPath, const char* dataDirectory) {
    if (programPath && *programPath) {
        typeTablePath_ = Str(programPath).directory();
        typeTablePath_.append(TableName);
    } else {
        typeTablePath_ = "";
    }
    if (dataDirectory && *dataDirectory)
        dataDirectory_ = dataDirectory;
    else
        dataDirectory_ = Str::currentDirectory().withBackslash();
    dataFileName_ = "";
}

ObjStream& LoadTypes::read(ObjStream& s) {
    typeTablePath_.read(s);
    dataDirectory_.read(s);
    dataFileName_.read(s);
    s.get(flag_);
    return s;
}

ObjStream& LoadTypes::write(ObjStream& s) const {
    typeTablePath_.write(s);
    dataDirectory_.write(s);
    dataFileName_.write(s);
    s.put(flag_);
    return s;
}

int32_t LoadTypes::fileTypeOf(const char* path) const {
    const FTypeList table(typeTablePath_.text());
    return table.detectType(path);
}

Stringcol* LoadTypes::enabledExtensions() const {
    const FTypeList table(typeTablePath_.text());
    return table.enabledExtensions();
}

void LoadTypes::extensionOf(int32_t code, Str& out) const {
    const FTypeList table(typeTablePath_.text());
    table.extensionOf(code, out);
}

void LoadTypes::setDataPath(const char* path) {
    const Str full(path);
    dataDirectory_ = full.directory();
    dataFileName_ = full.fileNameExt();
}

void LoadTypes::dataPath(Str& out) const {
    out = dataDirectory_ + dataFileName_;
}
