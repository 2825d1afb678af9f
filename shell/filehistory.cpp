#include "shell/filehistory.h"

#include <sstream>
#include <string>
#include <strings.h>

#include "foundation/atomicfile.h"
#include "foundation/filetests.h"
#include "foundation/objstream.h"
#include "foundation/savedfileopen.h"

namespace {

// The names of the experiments opened last, one a line.
constexpr SavedFileKind HistoryKind{std::size_t{1} << 20, "a list of recent experiments"};

} // namespace

ExpmFileHistory::ExpmFileHistory(const char* historyFile, int capacity, int baseId)
    : MenuList(capacity, baseId), historyFile_(historyFile ? historyFile : "") {}

ExpmFileHistory::~ExpmFileHistory() {
    // A list that was never loaded would only erase the file it never read.
    if (loaded()) save();
}

Str ExpmFileHistory::pathIn(const char* directory) {
    Str path(directory ? directory : "");
    if (!path.isEmpty()) path = path.withBackslash();
    path.append(FileName);
    return path;
}

bool ExpmFileHistory::isValid(const char* name) const {
    return name && *name && fileExists(name);
}

void ExpmFileHistory::load() {
    if (historyFile_.isEmpty()) return;
    // A save cut short is finished before the list is read; a file that cannot be finished is
    // not read, and the list is never written over it.
    SavedFileOpen opened = openSavedFile(historyFile_.text(), HistoryKind);
    refusal_ = std::move(opened.refusal);
    tooLarge_ = opened.tooLarge;
    if (!opened.readable) return;
    std::istringstream in(std::move(opened.bytes));
    std::string line;
    while (count() < capacity_ && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool seen = false;
        for (int i = 0; i < count() && !seen; ++i)
            seen = strcasecmp(entryAt(i)->fileName.text(), line.c_str()) == 0;
        if (!seen) insertName(line.c_str(), -1);
    }
}

std::string ExpmFileHistory::startReport() const {
    if (!tooLarge_) return {};
    return refusal_ + "  The program starts with an empty Recall list and leaves the file as it "
                      "is: the recent experiments of this session are not kept.";
}

bool ExpmFileHistory::save() const {
    if (historyFile_.isEmpty() || !refusal_.empty()) return false;
    return writeFileAtomically(historyFile_.text(), [&](ObjFStream& stream) {
        for (int i = 0; i < count(); ++i) {
            stream.stream() << entryAt(i)->fileName.text() << '\n';
        }
        return !stream.stream().fail();
    });
}
