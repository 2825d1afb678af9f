#pragma once

#include <cstdint>
#include <memory>

#include "foundation/sortedcollection.h"
#include "foundation/str.h"
#include "platform/dirsearch.h"
#include "pmframe/filerec.h"

// The sorted list of the directory entries that match a search pattern, each a FileRec;
// persistent with class id 24. Limit 10, growth 10; entries with equal sort keys are refused.
//
// The pattern is a directory, a separator and a wildcard name ("data/*.asc"; "\" and a drive
// prefix are accepted too). The search follows the old wildcard rules without regard to case
// (see wildcardMatch) and the attribute mask of searchDirectory (0: normal files; 16: directories
// too).
//
// Stored record: sort key (1 byte), pattern as a Str record, then the Collection record whose
// items are FileRec records tagged 23. The upper-case choice and the attribute mask are not
// stored: a list read back has both 0.
class FileList : public SortedCollection {
public:
    static constexpr int32_t ClassId = 24;

    // Sort keys: the order of the entries. Keys 1 to 5 compare the numbers (unsigned, as the
    // fields are); ByExtension compares the text after the name's last "." (names without one
    // first), then the name; Arrival keeps the order in which entries come.
    enum SortKey : uint8_t {
        ByName = 0,
        ByAttributes = 1,
        ByTime = 2,
        ByDate = 3,
        ByDateTime = 4,
        BySize = 5,
        ByExtension = 6,
        Arrival = 7,
    };

    // An empty pattern; what the stream factory fills.
    FileList();
    // Sort key ByName, attribute mask 0; reads the directory at once when fill is set.
    FileList(const char* pattern, bool upperCase, bool fill);
    // The same pattern, key, mask and case choice, with copies of the entries.
    FileList(const FileList& other);

    int32_t classId() const override { return ClassId; }
    // A FileList copy (the plain Collection copy of the base would lose pattern and sort key).
    BaseObj* clone() const override { return new FileList(*this); }
    // Reads the record into an empty list. Items of any other class set status -2; the entries
    // stored as none are dropped.
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    bool acceptsItem(const BaseObj& item) const override;
    // The stream factory of class id 24: an empty list, then read.
    static BaseObj* newFromStream(ObjStream& s);

    // By the sort key: below 0 when the stored entry sorts before the new one, 0 when equal.
    // A sort key beyond Arrival (read from a file) orders by name.
    int compare(const void* stored, const void* key) const override;

    // Searches the pattern with the attribute mask; every entry that accept takes becomes
    // makeRecord(entry), inserted in the order of the sort key (an entry whose key is present is
    // dropped). A pattern that matches nothing, or names a missing directory, adds nothing.
    void fill();
    // Unless keep, the entries are deleted first; the pattern is replaced; then fill.
    void refresh(const char* pattern, bool keep);
    // Whether the search's entry joins the list: every entry with a name.
    virtual bool accept(const DirEntry& entry) const;
    // A new record of the entry, its name upper-cased when the list asks for it.
    virtual FileRec* makeRecord(const DirEntry& entry) const;

    // The entry at index; null outside the list.
    const FileRec* entryAt(int index) const;
    // The entry's name; an empty text outside the list.
    void nameAt(int index, Str& out) const;
    // The directory of the pattern (host form, with its trailing separator) followed by the
    // entry's name as found (the name that opens the file); the directory alone outside the list.
    Str fullPathAt(int index) const;
    // FileRec::describe of the entry; an empty text outside the list.
    void describeAt(int index, Str& out, const char* separator, int dateStyle, int flags) const;
    // A new collection of Str (appending; limit the entry count, at least 1; growth 5) holding
    // every entry's full path or name, in list order.
    std::unique_ptr<Collection> names(bool fullPath) const;

    // Deletes the entries whose field(code) lies outside lo..hi, makes code the sort key and
    // re-sorts (an entry whose key is already present is deleted). Answers the count left.
    int keepInRange(char code, int64_t lo, int64_t hi);
    // The same with only the lower bound.
    int keepAtLeast(char code, int64_t lo);

    const Str& pattern() const { return pattern_; }
    uint8_t sortKey() const { return sortKey_; }
    bool upperCase() const { return upperCase_ != 0; }
    int attributeMask() const { return attributeMask_; }
    void setAttributeMask(int mask) { attributeMask_ = mask; }

private:
    // Keeps the entries for which keep(entry) is true, then re-sorts by code.
    template <class Keep>
    int keepWhere(char code, Keep keep);

    Str pattern_;
    uint8_t sortKey_ = ByName;
    uint8_t upperCase_ = 0;
    int attributeMask_ = 0;
};

// The pattern of the wildcard name in the absolute form of the directory, the current directory
// when it is empty (a first start keeps no data path): the pattern a file dialog lists, so that the
// names it hands out are full paths whatever directory it was given, and agree with the directory
// list beside it, which shows that absolute form.
Str filePatternIn(const char* directory, const char* wildcard);
