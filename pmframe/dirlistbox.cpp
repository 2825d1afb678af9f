/*
 * Builds the directory list of a chooser. A DirList turns a path into its absolute form and keeps
 * the chain of its prefixes from the root down, then the subdirectories of the deepest one, sorted
 * by level and then by path. DirRec holds one entry, lists its own subdirectories into the list,
 * and renders its indented line. PmDirListBox owns a DirList and shows it. enterDirectory rebuilds
 * the list through setPath, refills the box, and selects the list's current index.
 */
#include "pmframe/dirlistbox.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dirsearch.h"

namespace {

// One trailing separator dropped, unless the path is the root.
std::string withoutTrailingSeparator(const char* path) {
    std::string p = path ? path : "";
    // The size check keeps the root: "/" stays "/", while "/tmp/" becomes "/tmp".
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

} // namespace

// ---- DirRec ----

DirRec::DirRec(const char* path, int level) : path_(path ? path : ""), level_(level) {}

bool DirRec::addSubdirectories(DirList* list) const {
    std::string pattern = path_.text();
    if (pattern.empty() || pattern.back() != '/') pattern += '/';
    const std::string directory = pattern;
    pattern += '*';
    bool added = false;
    for (const DirEntry& entry : searchDirectory(pattern, FileAttr::Directory | FileAttr::Hidden)) {
        if (!entry.isDirectory() || entry.name == "." || entry.name == "..") continue;
        auto* rec = new DirRec((directory + entry.name).c_str(), level_ + 1);
        const int before = list->count();
        list->insert(rec);
        // The collection refuses equal entries without saying so. A count that does not change is
        // the only sign, and the refused record is still owned here.
        if (list->count() == before) {
            delete rec; // refused: already there
        } else {
            added = true;
        }
    }
    return added;
}

void DirRec::displayText(Str& out) const {
    if (level_ == 0) {
        out = path_;
        return;
    }
    // Deeper entries have no trailing separator, so the last '/' comes just before the last name.
    // For level 2 and "/home/u", the text is two blanks and then "u".
    const char* slash = std::strrchr(path_.text(), '/');
    if (!slash) {
        out.assign("");
        return;
    }
    Str text("");
    text.fill(' ', level_);
    text.append(slash + 1);
    out = text;
}

// ---- DirList ----

DirList::DirList(const char* path) : SortedCollection(10, 10), currentPath_("") {
    setPath(withoutTrailingSeparator(path).c_str());
}

int DirList::compare(const void* key1, const void* key2) const {
    const auto* a = static_cast<const DirRec*>(key1);
    const auto* b = static_cast<const DirRec*>(key2);
    if (a->level() != b->level()) return a->level() < b->level() ? -1 : 1;
    const int order = std::strcmp(a->path().text(), b->path().text());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void DirList::setPath(const char* path) {
    std::error_code ec;
    // An empty or null path means the current directory. A failed absolute() leaves ec set and is
    // not checked.
    std::filesystem::path full = std::filesystem::absolute(path && *path ? path : ".", ec);
    std::string text = full.lexically_normal().string();
    if (text.empty() || text.back() != '/') text += '/';
    currentPath_.assign(text.c_str());

    // The old entries are deleted before the chain is rebuilt, so a list never mixes two paths.
    freeAll();
    Str prefix("");
    for (int level = 0; pathPrefix(level, prefix); ++level) {
        auto* rec = new DirRec(prefix.text(), level);
        const int before = count();
        insert(rec);
        if (count() == before) delete rec;
    }
    if (empty()) {
        currentIndex_ = -1;
        return;
    }
    // Entries sort by level first, so the last one is the deepest prefix. Its index is taken
    // before addSubdirectories, because that call raises count().
    const auto* deepest = static_cast<const DirRec*>(at(count() - 1));
    const int deepestIndex = count() - 1;
    deepest->addSubdirectories(this);
    // The subdirectories are one level deeper, so they sort after it and its index stays valid.
    currentIndex_ = static_cast<int16_t>(deepestIndex); // the subdirectories sort behind it
}

bool DirList::pathPrefix(int level, Str& out) const {
    if (level < 0) return false;
    const std::string path = currentPath_.text();
    std::size_t at = std::string::npos;
    int found = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        // For "/home/u/", the separators are at 0, 5 and 7. Level 0 gives "/", level 1 gives
        // "/home", level 2 gives "/home/u", and level 3 finds none and returns false, which ends
        // the loop in setPath.
        if (found++ == level) {
            at = i;
            break;
        }
    }
    if (at == std::string::npos) return false;
    out.assign(path.substr(0, level == 0 ? at + 1 : at).c_str());
    return true;
}

const DirRec* DirList::entryAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return static_cast<const DirRec*>(at(index));
}

void DirList::displayText(int index, Str& out) const {
    if (const DirRec* rec = entryAt(index))
        rec->displayText(out);
    else
        out.assign("");
}

void DirList::pathAt(int index, Str& out) const {
    if (const DirRec* rec = entryAt(index))
        out = rec->path();
    else
        out.assign("");
}

// ---- PmDirListBox ----

PmDirListBox::PmDirListBox(int itemId, const char* path)
    : PmListBox(itemId, new DirList(path), false) {
    current_ = dirList()->currentIndex();
}

PmDirListBox::~PmDirListBox() {
    // The box owns the DirList it created in its constructor.
    delete items_;
}

bool PmDirListBox::itemText(int index, Str& text) {
    if (!dirList()->entryAt(index)) return false;
    dirList()->displayText(index, text);
    return true;
}

void PmDirListBox::enterDirectory(const char* path) {
    Str target(path ? path : "");
    // With no path given, the selected entry's path is used instead. pathAt gives an empty text
    // when nothing is selected.
    if (target.isEmpty()) dirList()->pathAt(selection(), target);
    if (target.isEmpty()) return; // nothing given and nothing selected
    dirList()->setPath(withoutTrailingSeparator(target.text()).c_str());
    refill();
    select(dirList()->currentIndex());
}
