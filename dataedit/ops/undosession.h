#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/bitlist.h"
#include "foundation/typedarrays.h"

class DataObject;
class DatasetLock;
class Experiment;
class XYBas;

// A dataset a tool holds on to between change notices: its address and its serial number. Another
// tool may free the dataset and make a new one at the same address; the number tells them apart.
struct HeldDataset {
    XYBas* dataset = nullptr;
    uint64_t serial = 0;

    HeldDataset() = default;
    explicit HeldDataset(XYBas* d);
    explicit operator bool() const { return dataset != nullptr; }
    // Whether d (a dataset that exists) is the one held.
    bool is(const XYBas* d) const;
    // The held dataset's index in the collection; -1 when it is no longer there.
    int indexIn(const Experiment& experiment) const;
};

// The undo record of one dataset tool: a copy of the experiment taken when the tool opened, the
// modified mark it had then, and for every dataset position at opening the dataset now standing
// for it (held by address and serial number) (an operation may remove it), with a mark when the
// tool changed or removed it. Datasets the tool appended are remembered too. Undo writes the copy
// back into the very dataset objects the experiment holds, so that no window is left with a freed
// one; a removed dataset comes back at its place among the others, and an undo of everything or a
// cancel takes away what the tool added.
//
// Every operation that reads or writes the experiment holds the lock (when one is given). A dataset
// the session takes out of the experiment is handed to the release hook, under the same hold,
// before it is freed: the window clears it from its plot there.
class UndoSession {
public:
    // Takes the copy of experiment now. lock may be null (no other thread sees the experiment).
    UndoSession(Experiment& experiment, DatasetLock* lock);
    ~UndoSession();
    UndoSession(const UndoSession&) = delete;
    UndoSession& operator=(const UndoSession&) = delete;

    Experiment& experiment() const { return experiment_; }
    DatasetLock* lock() const { return lock_; }
    const Experiment& snapshot() const { return *snapshot_; }
    // The experiment's modified mark at opening.
    bool keptModified() const { return keptModified_; }
    // The number of datasets at opening.
    int openingCount() const { return static_cast<int>(standing_.size()); }

    // Called with every dataset the session is about to free.
    void setReleaseHook(std::function<void(XYBas*)> hook) { releaseHook_ = std::move(hook); }

    // The position at opening that the dataset stands for; -1 for one added since.
    int openingPosition(const XYBas* dataset) const;
    // Marks the dataset's opening position changed; false (nothing marked) for a dataset that
    // stands for none.
    bool markChanged(const XYBas* dataset);
    bool isChanged(const XYBas* dataset) const;
    // Whether any of the datasets at these experiment positions is marked changed.
    bool anyChangedAt(const Bitlist& experimentPositions) const;
    // Whether any opening position is marked, or the session has added a dataset still present.
    bool anyChanged() const;
    // The marks, by position at opening.
    const Bitlist& changedMarks() const { return changed_; }

    // Appends the dataset (taken over) to the experiment as one this tool added.
    void appendDataset(DataObject* dataset);
    // Takes the dataset out of the experiment and frees it; when it stands for a position at
    // opening that position is marked and remembered as removed, so that undo brings it back.
    void removeDataset(XYBas* dataset);
    // After other tools changed the experiment: a dataset that is no longer in it stands for
    // nothing any more and loses its mark (the other tool's removal stands).
    void resync();

    // Puts back, in place, every dataset at the given experiment positions that is marked changed;
    // their marks are cleared. Datasets the tool added stay. Returns the number put back.
    int undoPositions(const Bitlist& experimentPositions);
    // Puts back every marked dataset (everything: every dataset of the copy), brings back in place
    // those the tool removed and frees those it added. When no mark is left afterwards the
    // experiment gets its modified mark from opening again. True when anything was put back or
    // taken away (with everything: when the copy holds a dataset).
    bool undo(bool everything);
    // Cancel: undo(false); the experiment is as at opening for everything this tool did.
    bool cancel() { return undo(false); }
    // A work array the session's operations reuse from one Apply to the next, so that a repeated
    // transform of a large dataset neither allocates nor clears its result array each time.
    DoubleArray& scratch() { return scratch_; }

    // OK: with resetModels every model of each dataset still marked is marked not fitted. True
    // when the tool left the experiment changed (the caller then reports the change).
    bool finish(bool resetModels);

private:
    // Restores opening position p; false when it cannot (no copy dataset).
    bool restorePosition(int p);
    // The experiment index at which a dataset removed from opening position p goes back.
    int insertionIndexFor(int p) const;
    void freeDataset(int experimentIndex);

    Experiment& experiment_;
    DatasetLock* lock_;
    std::unique_ptr<Experiment> snapshot_;
    bool keptModified_;
    uint32_t openingLimit_ = 0;         // the experiment's capacity at opening
    std::vector<HeldDataset> standing_; // empty: removed (by this tool or another)
    Bitlist changed_;
    Bitlist removed_; // removed by this tool
    std::vector<HeldDataset> added_;
    std::function<void(XYBas*)> releaseHook_;
    DoubleArray scratch_;
};
