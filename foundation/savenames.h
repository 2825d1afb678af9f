#pragma once

#include <string>
#include <sys/stat.h>

// The names of a save's own files beside the file it saves (see atomicfile.h): its temporary,
// ".<file name>.<process id>-<serial>.kv<check>.new", and the unfinished copy that a save writing
// into the file renames its whole temporary to, the same name ending ".unfinished". Where the
// name would be longer than a name may be, "<file name>" is its first bytes and the numbers are
// followed by "-<mark>", 16 hex digits of a hash of the whole file name.

// Where the name of a host path starts: after its last '/' (only '/' separates on the host).
std::string::size_type nameStart(const std::string& path);
// The directory that holds the entry a path names (the path has no '/' at its end).
std::string directoryOf(const std::string& path);

// The temporary's name for a target (a path), in the whole or the shortened form.
std::string temporaryNameFor(const std::string& target, long serial, bool shortened);
// Whether the target's temporaries need the shortened form of their names: their whole form
// would be longer than a name may be, for the largest process ids and serials.
bool needsShortening(const std::string& target);
// The unfinished copy's name for a temporary's (a path): its end ".new" becomes ".unfinished".
std::string unfinishedNameFor(const std::string& temporary);

// A save's file as its name describes it.
struct SaveFileName {
    std::string base;        // the name of the file it saves, or the kept part of a long one
    std::string mark;        // the long name's mark; empty for the whole form
    long pid = 0;            // the process that made it
    bool unfinished = false; // an unfinished copy rather than a temporary
};

// Whether an entry name is that of a temporary or an unfinished copy of this program, either
// form: its check mark must check, which a name a user chose does not by chance.
bool isSaveFileName(const std::string& entry, SaveFileName* described);
// Whether a save's file belongs to the file of that name (an entry name), either form.
bool isSaveFileOf(const SaveFileName& described, const std::string& name);

// Whether the two statuses are of one file (device and inode).
bool sameFile(const struct stat& a, const struct stat& b);
// Whether a user who could have saved in the directory (status given) owns the file: the user
// looking, root, or one whom the directory's permissions let write there. A group that may write
// counts for a file of that group. The question for a temporary, which a save of a new file, or
// of a copy kept beside another file, makes as well: an unfinished copy is only ever made by a
// user who may write its file (fileaccess.h: writeRightOf).
bool ownedByAPossibleSaver(const struct stat& file, const struct stat& directory);
