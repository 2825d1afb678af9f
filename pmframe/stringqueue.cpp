#include "pmframe/stringqueue.h"

#include <sstream>
#include <string>

#include "foundation/savedfileopen.h"
#include "foundation/textcase.h"
#include "pmframe/programtextfile.h"

namespace {

// Fifteen directories, one a line.
constexpr SavedFileKind QueueKind{std::size_t{1} << 20, "a list of directories"};

} // namespace

StringQueue::StringQueue() : StringQueue(fileName().text()) {}

StringQueue::StringQueue(const char* file) : Stringcol(Capacity, 0), file_(file ? file : "") {
    // A save cut short is finished before the file is read; a file that cannot be finished is
    // neither read nor written back.
    SavedFileOpen opened = openSavedFile(file_.text(), QueueKind);
    refusal_ = std::move(opened.refusal);
    if (!opened.readable) return;
    // Whole lines: a long path must not be cut into two entries.
    std::istringstream in(std::move(opened.bytes));
    std::string line;
    for (int read = 0; read < Capacity && in && std::getline(in, line); ++read) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Collection::insert(new Str(line.c_str()));
    }
    for (int i = count() - 1; i >= 0; --i)
        if (isBlank(*strAt(i))) atFree(i);
}

StringQueue::~StringQueue() {
    if (refusal_.empty()) rewriteTextFile(file_.text(), *this);
}

void StringQueue::insert(BaseObj* item) {
    if (auto* path = dynamic_cast<Str*>(item))
        push(path);
    else
        delete item;
}

void StringQueue::push(Str* path) {
    if (!path) return;
    int same = -1;
    for (int i = 0; i < count() && same < 0; ++i)
        if (const Str* entry = strAt(i); entry && sameTextIgnoringCase(entry->text(), path->text()))
            same = i;
    if (same >= 0)
        atFree(same);
    else if (count() >= Capacity)
        atFree(count() - 1);
    atInsert(0, path);
}

Str StringQueue::fileName() {
    return programTextFile(FileName);
}

bool isBlank(const Str& text) {
    return text.isEmpty();
}

void addRecentPath(const char* path) {
    if (!path || !*path) return; // a blank line would only be dropped again
    StringQueue queue;
    queue.push(new Str(path));
}
