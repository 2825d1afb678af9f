#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "foundation/collection.h"
#include "foundation/str.h"
#include "foundation/typedarrays.h"

class LoadTypes;
class Stringcol;
class XYLoader;

// Makes a new loader for a type code.
using LoaderFactory = XYLoader* (*)(int32_t typeCode);
// Installs the factory of a type code (null removes it). Codes without one get: 11 the base
// loader, 13 TutsimLdr, 15 RawLoader, 16 Ab2, any other an AsciiLoader of that code. The plate
// reader module installs its loader for 17 this way.
void setLoaderFactory(int32_t typeCode, LoaderFactory factory);
// A new loader for the code, with its type code set; the caller owns it.
XYLoader* makeLoader(int32_t typeCode);

// One file of an import run: its loader (owned by the first file of each type code, shared by
// the later ones), its path (not owned) and whether the user declined its options.
class LoaderObj : public BaseObj {
public:
    LoaderObj(XYLoader* loader, bool ownsLoader, const Str* file)
        : loader(loader), ownsLoader(ownsLoader), file(file) {}
    LoaderObj(const LoaderObj&) = delete;
    LoaderObj& operator=(const LoaderObj&) = delete;
    // Deletes the loader only when it owns it.
    ~LoaderObj() override;

    BaseObj* clone() const override { return nullptr; }

    XYLoader* loader;
    bool ownsLoader;
    const Str* file;
    bool cancelled = false;
    // Why the file is not read, when its type could not be told (the type table is there but
    // could not be read): its loader, of its own, then only stands for it in the run.
    std::string unread;
};

// One import run: a list of files, each given a type code and a loader, read into new datasets
// (DataObject) that are inserted into the target collection. Each result writes one line to the
// log when there is one.
class DataLoader : public Collection {
public:
    // Gives every file its type code through types (every code 0 without types) and its loader:
    // the first file of a code makes it, later files of that code share it. A file that types
    // gives no code for want of its table is marked unread (code 0, a base loader of its own).
    // Memory that runs out throws std::bad_alloc.
    DataLoader(const Stringcol& files, Collection& target, std::ostream* log,
               const LoadTypes* types);
    DataLoader(const DataLoader&) = delete;
    DataLoader& operator=(const DataLoader&) = delete;

    BaseObj* clone() const override { return nullptr; }

    // Analyses, configures and reads every file in the calling thread; true when the target holds
    // more datasets afterwards. A file whose analysis memory cannot hold is not read, and its log
    // line says so (as loadFile's).
    bool run();
    // Reads file index into the target; true when at least one of its datasets was added. A file
    // marked unread is not read: its line is "Unable to load dataset:  <name>.  " and why (the
    // program's memory message, NotEnoughMemory, where memory could not hold the table). Every
    // dataset offered writes a line to the log, a dataset its reader fills with no point being
    // one that cannot be loaded (and is not added); a file that offers none writes one line
    // saying that its (first) dataset cannot be loaded. Memory that runs out while the file is
    // read ends its reading with a line "Unable to load dataset:  <name>." and the program's
    // memory message (NotEnoughMemory) for the dataset it was reading; those added before stay.
    bool loadFile(int index);
    // Writes the log's line for file index that memory could not hold: "Unable to load dataset:
    // <name>." and the program's memory message (NotEnoughMemory). Nothing for an index outside
    // the files.
    void logOutOfMemory(int index);
    // The current loader's progress; false when no file is being read.
    bool progress(int32_t& size, int32_t& position, uint16_t& percent) const;
    // The number of files not marked cancelled.
    int activeCount() const;

    LoaderObj* file(int i) const { return static_cast<LoaderObj*>(at(i)); }
    int32_t typeCode(int i) const { return typeCodes_[i]; }
    bool allOfOneType() const { return allOfOneType_; }

private:
    Collection& target_;
    const Stringcol& files_;
    const LoadTypes* types_;
    IntArray typeCodes_;
    bool allOfOneType_ = true;
    std::ostream* log_;
    std::atomic<XYLoader*> current_{nullptr};
};

// The sum of the lengths of the listed files in bytes (-1 for each that cannot be opened).
int64_t totalFileSize(const Stringcol& files);
