#pragma once

#include "foundation/sortedcollection.h"
#include "foundation/str.h"
#include "pmframe/pmlistbox.h"

class DirList;

// One directory of a DirList: its path (case kept; the root "/" keeps its separator, deeper
// entries have none) and its level (0 for the root, else the number of names below it).
class DirRec : public BaseObj {
public:
    DirRec(const char* path, int level);
    DirRec(const DirRec&) = default;

    BaseObj* clone() const override { return new DirRec(*this); }

    // Every subdirectory of the path, any name but "." and "..", as an entry one level deeper,
    // inserted into the list in order; true when at least one was added.
    bool addSubdirectories(DirList* list) const;
    // level blanks followed by the last name of the path; the whole path at level 0; an empty
    // text for a deeper entry whose path holds no separator.
    void displayText(Str& out) const;

    const Str& path() const { return path_; }
    int level() const { return level_; }

private:
    Str path_;
    int level_;
};

// The chain of directories from the root down to the current directory, followed by the
// subdirectories of the current one, in the order of level, then path (byte order); equal entries
// are refused. Owns its entries.
class DirList : public SortedCollection {
public:
    // setPath of the path, without one trailing separator unless it is the root.
    explicit DirList(const char* path);

    // By level, then path.
    int compare(const void* key1, const void* key2) const override;

    // The current path becomes the absolute form of path (case kept, ending in "/"); the list is
    // rebuilt: the chain of prefixes, then the subdirectories of the deepest one, which becomes
    // the current index (-1 when the list is empty). A path that does not exist still gives its
    // chain; no subdirectories are found below it.
    void setPath(const char* path);
    // The current path cut at its (level + 1)-th separator: "/" for level 0, the path down to the
    // level-th name otherwise; false when the path has fewer separators.
    bool pathPrefix(int level, Str& out) const;
    // The entry's display text / path; an empty text for an index outside the list.
    void displayText(int index, Str& out) const;
    void pathAt(int index, Str& out) const;

    const DirRec* entryAt(int index) const;
    const Str& currentPath() const { return currentPath_; }
    int currentIndex() const { return currentIndex_; }

private:
    Str currentPath_;
    int16_t currentIndex_ = -1;
};

// A list box of a DirList (owned); a double click on an entry is the owner's cue to enter it.
class PmDirListBox : public PmListBox {
public:
    // A new DirList of the path becomes the items; the current index is the list's.
    PmDirListBox(int itemId, const char* path);
    ~PmDirListBox() override;

    // The entry's display text; false outside the list.
    bool itemText(int index, Str& text) override;

    // Enters path, or the selected entry for null or an empty path: the list is rebuilt on it
    // (one trailing separator dropped unless it is the root), refilled, and its current entry
    // selected.
    void enterDirectory(const char* path);

    DirList* dirList() const { return static_cast<DirList*>(items_); }
};
