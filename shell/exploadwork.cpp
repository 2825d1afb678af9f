#include "shell/exploadwork.h"

#include "core/experiment.h"
#include "foundation/collection.h"
#include "foundation/stringcol.h"
#include "platform/pmdos.h"

ExpLoadWork::ExpLoadWork(Stringcol* names, bool readOnly, std::vector<WindowRect> rects)
    : readOnly_(readOnly), rects_(std::move(rects)) {
    const int count = names ? names->count() : 0;
    names_ = std::make_unique<Stringcol>(count > 0 ? count : 1, 0);
    if (names) names_->addAll(names, true);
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
    unreadable_.assign(static_cast<size_t>(count), false);
    auto result = std::make_unique<Collection>(count, 0);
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
        result->insert(experiment);
    }
    if (result->empty()) return nullptr;
    return result;
}
