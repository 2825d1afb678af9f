#pragma once

#include <vector>

#include "foundation/str.h"
#include "platform/pmdef.h"
#include "shell/windowlistqueries.h"

class Collection;
class Experiment;
class Stringcol;
class TempDatacol;

// What the main window needs of an experiment window. Experiment windows register themselves
// with the main window (UM_ADD_WINDOW, mp1 = the window as an ExpWindowLink), which owns them from
// then on: deleting the link closes its window.
class ExpWindowLink {
public:
    virtual ~ExpWindowLink() = default;

    // The experiment shown (owned by the window), or null.
    virtual Experiment* experiment() const = 0;
    // The window's own close checks (the experiment's save question, its tools, its threads).
    // Reason 0: true when they all agree, the caller then deletes the window. Any other reason:
    // when they agree the window reports UM_WINDOW_CLOSED to the main window; false.
    virtual bool canClose(int reason) = 0;
    // Saves the experiment; true when it was saved.
    virtual bool save() = 0;
    // The window's frame.
    virtual HWND frame() const = 0;
    // Appends the window's frame and, with tools, the frames of its tool windows.
    virtual void collectWindows(std::vector<HWND>& into, bool withTools);
    // Gives the window the focus.
    virtual void activate();

    // The experiment's name (its file path); empty without an experiment.
    Str experimentName() const;
};

// The experiment windows in the order in which they registered. An owning list deletes the
// windows it removes and those it holds when it goes.
class ExpWinList {
public:
    explicit ExpWinList(bool owning = true) : owning_(owning) {}
    ExpWinList(const ExpWinList&) = delete;
    ExpWinList& operator=(const ExpWinList&) = delete;
    ~ExpWinList();

    bool owning() const { return owning_; }
    int count() const { return static_cast<int>(windows_.size()); }
    bool empty() const { return windows_.empty(); }
    ExpWindowLink* at(int i) const;
    // The place of the window, -1 when it is not listed.
    int indexOf(const ExpWindowLink* window) const;
    // Appended at the end; null and a window already listed are ignored.
    void add(ExpWindowLink* window);
    // Out of the list; deleted when the list owns it. False when it was not listed.
    bool remove(ExpWindowLink* window);
    // Out of the list and handed to the caller (not deleted).
    ExpWindowLink* take(int i);
    const std::vector<ExpWindowLink*>& items() const { return windows_; }

    // The experiment of window i (null outside the list or without one).
    Experiment* experimentAt(int i) const;
    // Every window's experiment in list order (null for a window without one).
    ExperimentList experiments() const;
    // True when some window's experiment has the name, compared without regard to case.
    bool isOpen(const char* name) const;
    // The first window whose experiment has the name (without regard to case); null for none
    // and for an empty name.
    ExpWindowLink* windowOf(const char* name) const;
    // The window one place after (step > 0) or before (step < 0), wrapping at both ends; step 0,
    // and a window not listed, answer the window itself.
    ExpWindowLink* neighbour(ExpWindowLink* window, int step) const;
    // New answers for the message protocol; the caller owns them (their windows, experiments and
    // datasets stay owned by the windows).
    Stringcol* otherExperimentNames(const ExpWindowLink* window) const;
    ExpWinList* otherWindows(const ExpWindowLink* window) const;
    Collection* otherExperiments(const Experiment* experiment) const;
    TempDatacol* otherDatasets(const Experiment* experiment) const;

private:
    bool owning_;
    std::vector<ExpWindowLink*> windows_;
};
