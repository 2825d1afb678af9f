#pragma once

#include <map>
#include <memory>

#include "dataedit/ops/undosession.h"
#include "dataedit/ops/xyarrays.h"

class Str;
class XYBas;

// The dataset editor's edits over an undo session: a working copy of the points of each dataset,
// made when the dataset is first shown (so a dataset another tool added later has one too), the
// copies that differ from their datasets, and the texts written at once. Copies are held by the
// dataset's serial number, so a dataset made where a freed one was never takes the freed one's.
class EditorSession {
public:
    explicit EditorSession(UndoSession& session) : session_(session) {}

    // The working copy of the dataset, made from it on first use.
    XYArrays& copyOf(XYBas* dataset);
    // Marks the dataset's copy as differing from the dataset.
    void markEdited(XYBas* dataset);
    bool isEdited(XYBas* dataset) const;
    bool anyEdited() const;

    // Writes the texts that differ (case-sensitive) into the dataset at once and marks it changed
    // in the undo session. True when any differed.
    bool commitTexts(XYBas& dataset, const char* name, const char* description, const char* xUnit,
                     const char* yUnit);

    // Apply: every edited copy is written into its dataset (XYArrays::applyTo) and marked changed.
    // Returns the number written.
    int applyEdited();

    // The copy of the dataset is made again from it (after an undo put the dataset back) and its
    // edits dropped.
    void reload(XYBas* dataset);
    // Every copy made again from its dataset (after an undo of everything) and every edit dropped.
    void reloadAll();
    // Copies of datasets no longer in the experiment are dropped.
    void resync();

private:
    // A dataset's working copy, keyed by the dataset's serial number (an address may be another
    // dataset's after the first is freed).
    struct Copy {
        HeldDataset dataset;
        std::unique_ptr<XYArrays> points;
        bool edited = false;
    };
    Copy* find(const XYBas* dataset);
    const Copy* find(const XYBas* dataset) const;

    UndoSession& session_;
    std::map<uint64_t, Copy> copies_;
};
