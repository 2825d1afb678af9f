#include "shell/exploadwork.h"

#include <new>

#include "core/experiment.h"
#include "foundation/collection.h"
#include "foundation/stringcol.h"
#include "foundation/unfinishedsave.h"
#include "platform/pmdos.h"

namespace {

// Tells the user that memory ran out reading the file at path; a box that cannot be had either
// is left out.
void tellNoMemoryToRead(const char* path) {
    try {
        coreUi().showError(notEnoughMemoryToRead(Str::fullPath(path).text()).c_str());
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

ExpLoadWork::ExpLoadWork(Stringcol* names, bool readOnly, std::vector<WindowRect> rects)
    : readOnly_(readOnly), rects_(std::move(rects)) {
    const int count = names ? names->count() : 0;
    names_ = std::make_unique<Stringcol>(count > 0 ? count : 1, 0);
    if (!names) return;
    try {
        names_->addAll(names, true);
    } catch (const std::bad_alloc&) {
        // names still holds every name (some taken here too): they stay its own alone.
        names_->setNotOwner(true);
        throw;
    }
}

ExpLoadWork::~ExpLoadWork() = default;

std::unique_ptr<ExpLoadWork> ExpLoadWork::make(Stringcol* names, bool readOnly,
                                               std::vector<WindowRect> rects) {
    if (!names) return nullptr;
    return std::make_unique<ExpLoadWork>(names, readOnly, std::move(rects));
}

std::unique_ptr<ExpLoadWork> ExpLoadWork::forFile(const char* path, bool readOnly) {
    auto* names = new Stringcol(1, 0);
    names->add(path);
    return make(names, readOnly);
}

void ExpLoadWork::tellNoMemory() {
    try {
        coreUi().showError(NotEnoughMemory);
    } catch (const std::bad_alloc&) {
    }
}

Str ExpLoadWork::statusText(int fileCount) {
    Str text("Loading experiment");
    if (fileCount > 1) text.append("s");
    text.append("...");
    return text;
}

Str ExpLoadWork::statusText() const {
    return statusText(names_->count());
}

WindowRect ExpLoadWork::rectAt(int i) const {
    return i >= 0 && static_cast<size_t>(i) < rects_.size() ? rects_[i] : WindowRect{};
}

bool ExpLoadWork::unreadable(int i) const {
    return i >= 0 && static_cast<size_t>(i) < unreadable_.size() && unreadable_[i];
}

std::unique_ptr<Collection> ExpLoadWork::run() {
    const int count = names_->count();
    std::unique_ptr<Collection> result;
    try {
        unreadable_.assign(static_cast<size_t>(count), false);
        result = std::make_unique<Collection>(count, 0);
    } catch (const std::bad_alloc&) {
        // Nothing is read: the files are not unreadable, and a quit now remembers them all.
        unreadable_.clear();
        tellNoMemory();
        return nullptr;
    }
    // A load asked to stop (the program quits) reads no further file.
    for (int i = 0; i < count && !threadStopRequested(); ++i) {
        const char* name = names_->textAt(i);
        if (!name) continue;
        Experiment* experiment = Experiment::open(name, readOnly_);
        if (!experiment) {
            unreadable_[i] = !threadStopRequested();
            continue;
        }
        // The rectangle stays with its own file even when an earlier file was skipped.
        const WindowRect r = rectAt(i);
        if (r.xRight > r.xLeft && r.yTop > r.yBottom) experiment->windowRect = r;
        try {
            result->insert(experiment);
        } catch (const std::bad_alloc&) {
            // No room to keep it: the experiment goes, and its file is told as an open that ran
            // out of memory is; the files after it are still read.
            delete experiment;
            unreadable_[i] = true;
            tellNoMemoryToRead(name);
        }
    }
    if (result->empty()) return nullptr;
    return result;
}
