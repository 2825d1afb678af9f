#include "dataedit/ops/undosession.h"

#include <algorithm>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "dataedit/ops/datasetcopy.h"
#include "dataedit/ops/datasetlock.h"

HeldDataset::HeldDataset(XYBas* d) : dataset(d), serial(d ? d->serial() : 0) {}

bool HeldDataset::is(const XYBas* d) const {
    return d && d == dataset && d->serial() == serial;
}

int HeldDataset::indexIn(const Experiment& experiment) const {
    if (!dataset) return -1;
    const int index = experiment.indexOf(dataset);
    return index >= 0 && experiment.dataset(index)->serial() == serial ? index : -1;
}

UndoSession::UndoSession(Experiment& experiment, DatasetLock* lock)
    : experiment_(experiment), lock_(lock) {
    LockHold hold(lock_);
    snapshot_.reset(static_cast<Experiment*>(experiment.clone()));
    keptModified_ = experiment.modified != 0;
    openingLimit_ = experiment.limit();
    const int n = experiment.count();
    standing_.resize(n);
    for (int i = 0; i < n; ++i) standing_[i] = HeldDataset(experiment.dataset(i));
    changed_ = Bitlist(n);
    removed_ = Bitlist(n);
}

UndoSession::~UndoSession() = default;

int UndoSession::openingPosition(const XYBas* dataset) const {
    if (!dataset) return -1;
    auto it = std::find_if(standing_.begin(), standing_.end(),
                           [dataset](const HeldDataset& h) { return h.is(dataset); });
    return it == standing_.end() ? -1 : static_cast<int>(it - standing_.begin());
}

bool UndoSession::markChanged(const XYBas* dataset) {
    const int p = openingPosition(dataset);
    if (p < 0) return false;
    changed_.set(p);
    return true;
}

bool UndoSession::isChanged(const XYBas* dataset) const {
    const int p = openingPosition(dataset);
    return p >= 0 && changed_.test(p);
}

bool UndoSession::anyChangedAt(const Bitlist& experimentPositions) const {
    LockHold hold(lock_);
    const int n =
        std::min<int>(experiment_.count(), static_cast<int>(experimentPositions.highest()) + 1);
    for (int i = 0; i < n; ++i)
        if (experimentPositions.test(i) && isChanged(experiment_.dataset(i))) return true;
    return false;
}

bool UndoSession::anyChanged() const {
    if (changed_.any()) return true;
    LockHold hold(lock_);
    for (const HeldDataset& d : added_)
        if (d.indexIn(experiment_) >= 0) return true;
    return false;
}

void UndoSession::appendDataset(DataObject* dataset) {
    LockHold hold(lock_);
    experiment_.atInsert(experiment_.count(), dataset);
    added_.push_back(HeldDataset(dataset));
}

void UndoSession::freeDataset(int index) {
    XYBas* d = experiment_.dataset(index);
    if (releaseHook_) releaseHook_(d);
    experiment_.atRemove(index);
    delete d;
}

void UndoSession::removeDataset(XYBas* dataset) {
    LockHold hold(lock_);
    const int index = experiment_.indexOf(dataset);
    if (index < 0) return;
    const int p = openingPosition(dataset);
    if (p >= 0) {
        standing_[p] = HeldDataset();
        changed_.set(p);
        removed_.set(p);
    }
    added_.erase(std::remove_if(added_.begin(), added_.end(),
                                [dataset](const HeldDataset& h) { return h.is(dataset); }),
                 added_.end());
    freeDataset(index);
}

void UndoSession::resync() {
    LockHold hold(lock_);
    for (size_t p = 0; p < standing_.size(); ++p) {
        if (standing_[p] && standing_[p].indexIn(experiment_) < 0) {
            standing_[p] = HeldDataset();
            changed_.set(static_cast<uint32_t>(p), false);
        }
    }
    added_.erase(
        std::remove_if(added_.begin(), added_.end(),
                       [this](const HeldDataset& d) { return d.indexIn(experiment_) < 0; }),
        added_.end());
}

int UndoSession::insertionIndexFor(int p) const {
    for (int q = p - 1; q >= 0; --q) {
        const int index = standing_[q].indexIn(experiment_);
        if (index >= 0) return index + 1;
    }
    return 0;
}

bool UndoSession::restorePosition(int p) {
    if (p < 0 || p >= snapshot_->count()) return false;
    const XYBas* copy = snapshot_->dataset(p);
    if (standing_[p].indexIn(experiment_) >= 0) {
        copyDatasetInto(*standing_[p].dataset, *copy);
    } else if (removed_.test(p)) {
        auto* back = static_cast<XYBas*>(copy->clone());
        experiment_.atInsert(insertionIndexFor(p), back);
        standing_[p] = HeldDataset(back);
        removed_.set(p, false);
    } else {
        return false; // another tool removed it: that stands
    }
    changed_.set(p, false);
    return true;
}

int UndoSession::undoPositions(const Bitlist& experimentPositions) {
    LockHold hold(lock_);
    std::vector<int> positions;
    const int n =
        std::min<int>(experiment_.count(), static_cast<int>(experimentPositions.highest()) + 1);
    for (int i = 0; i < n; ++i) {
        if (!experimentPositions.test(i)) continue;
        const int p = openingPosition(experiment_.dataset(i));
        if (p >= 0 && changed_.test(p)) positions.push_back(p);
    }
    int count = 0;
    for (int p : positions)
        if (restorePosition(p)) ++count;
    return count;
}

bool UndoSession::undo(bool everything) {
    LockHold hold(lock_);
    bool any = false;
    for (int p = 0; p < openingCount(); ++p)
        if ((everything || changed_.test(p)) && restorePosition(p)) any = true;
    for (const HeldDataset& d : added_) {
        const int index = d.indexIn(experiment_);
        if (index < 0) continue;
        freeDataset(index);
        any = true;
    }
    added_.clear();
    if (everything) any = snapshot_->count() > 0;
    if (!changed_.any() && (everything || any)) {
        experiment_.modified = keptModified_ ? 1 : 0;
        // Datasets added and taken away again may have grown the collection, whose capacity the
        // file stores: it goes back to what it was, so that the file is as it was too.
        if (experiment_.limit() != openingLimit_ &&
            static_cast<uint32_t>(experiment_.count()) <= openingLimit_)
            experiment_.setLimit(openingLimit_);
    }
    return any;
}

bool UndoSession::finish(bool resetModels) {
    LockHold hold(lock_);
    const bool changed = anyChanged();
    if (resetModels) {
        for (int p = 0; p < openingCount(); ++p) {
            if (!changed_.test(p) || standing_[p].indexIn(experiment_) < 0) continue;
            if (auto* d = dynamic_cast<DataObject*>(standing_[p].dataset))
                d->models.setFitted(false, true);
        }
    }
    return changed;
}
