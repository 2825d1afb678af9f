/*
 * Holds the paths the import commands use and answers each question from a table that FTypeList
 * reads afresh, so edits to the table file take effect at once. fileTypeOf and enabledExtensions
 * pass the table's refusal on, and fileTypeOf also withholds a type code when there is one.
 */
#include "import/loadtypes.h"

#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "import/filetypes.h"

LoadTypes::LoadTypes(const char* programPath, const char* dataDirectory) {
    if (programPath && *programPath) {
        // The table lies in the program's directory: the directory part of the program path with
        // the table name appended.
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

// Fields are read in the order write puts them, so a change to one of the two needs the same
// change in the other.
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

int32_t LoadTypes::fileTypeOf(const char* path, std::string* refusal) const {
    const FTypeList table(typeTablePath_.text());
    if (refusal) *refusal = table.refusal();
    // Without the table the type would be guessed from the file's first line alone, and the
    // file given to another reader than the user chose for its extension.
    if (!table.refusal().empty()) return 0;
    return table.detectType(path);
}

Stringcol* LoadTypes::enabledExtensions(std::string* refusal) const {
    const FTypeList table(typeTablePath_.text());
    if (refusal) *refusal = table.refusal();
    // On a refusal the freshly made table holds no entries, so the list that comes back is empty.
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
