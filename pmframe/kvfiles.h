#pragma once

#include <memory>

#include "foundation/bitlist.h"
#include "foundation/stringcol.h"
#include "pmframe/filelist.h"

// The data files of one directory whose extensions are switched on: a FileList (class id 24 as
// its base) over the directory's entries, subdirectories included, filtered by a list of
// extension texts as the file-type table holds them (upper case, without the dot; "*" stands for
// every entry), each of which can be switched off.
class KvFiles : public FileList {
public:
    // The entries of directory ("*.*" in its absolute path, attribute mask 16, names as found),
    // filtered by the extensions, which the list takes over (null: nothing is listed). Every
    // extension starts switched on.
    KvFiles(const char* directory, Stringcol* extensions);

    // False without an extension list and for "." and ".."; otherwise true when the list holds
    // "*" and that entry is on, or when it holds the name's extension (the text after its last
    // ".", compared without case) and that entry is on. The first equal text in the list decides.
    bool accept(const DirEntry& entry) const override;

    // Copies the flags into the switches (as far as both reach) and deletes flags; null is
    // ignored. The list is not read again.
    void setEnabled(Bitlist* flags);

    Stringcol* extensions() const { return extensions_.get(); }
    const Bitlist& enabled() const { return enabled_; }

    // "*.*" in the absolute form of the directory.
    static Str patternFor(const char* directory);

private:
    std::unique_ptr<Stringcol> extensions_;
    Bitlist enabled_;
};
