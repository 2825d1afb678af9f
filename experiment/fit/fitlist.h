#pragma once

#include <atomic>
#include <iosfwd>

#include "foundation/bitlist.h"
#include "foundation/collection.h"

class Experiment;
class NLRObj;

// The fit items of an experiment, item i for dataset i, and the counts and choices over them. The
// dialog's dataset list shows the datasets in the same order, so a list index is an item index;
// the list reaches it through a Selection. User-interface thread.
class FitList : public Collection {
public:
    // The dialog's multiple-selection dataset list.
    class Selection {
    public:
        virtual ~Selection() = default;
        // The selected indices into into.
        virtual void read(Bitlist& into) = 0;
        // Deselects everything, then selects exactly the set indices.
        virtual void select(const Bitlist& flagged) = 0;
    };

    // Builds an item per dataset, parsing and validating each working model with its trace in
    // the log between "Begin equation parsing/validation:" and "End equation parsing/validation."
    // and a line of 42 "=". A working model whose stored relative change is 0 gets 1.0 unless it is
    // marked fitted (an exact fit). Without a selection the list works on its own selection set,
    // which starts as the experiment's.
    FitList(Experiment* experiment, std::ostream* log, Selection* selection);

    using Collection::count;
    NLRObj* item(int i) const;

    // The first selected item after the given one (from the first when null); null when none.
    NLRObj* nextSelected(const NLRObj* after);
    // As nextSelected, passing over items that are not fittable.
    NLRObj* nextFittable(const NLRObj* after);
    // The next fittable selected item after the given one, else the first fittable selected item
    // (which may be the given one); null when no selected item is fittable.
    NLRObj* nextFittableWrapping(const NLRObj* after);
    // How many items, of all or of the selected ones, are: 0 with results (fitted or cycled, and
    // not failed); 1 fittable; 2 in error (parse error code above 0, or a fit that failed); 3
    // cycled.
    int count(int mode, bool all);
    // Stores the experiment's maximum cycles (not marking it changed) and gives them to every fit
    // state made so far; those made later start with them too.
    void setMaxCycles(int n);
    // The experiment's maximum cycles (100 for a stored 0): what a new fit state starts with.
    int maxCycles() const;
    // The experiment's target epsilon, as every fit state reads it.
    double epsilon() const { return epsilon_.load(); }
    // Stores the target epsilon in the experiment and hands it to the fit states.
    void setEpsilon(double epsilon);
    const std::atomic<double>* epsilonWord() const { return &epsilon_; }
    // The number of items selected in the dataset list.
    int selectedCount();
    // keepResult on every item, or on the selected ones; the number kept.
    int keepResults(bool all);
    // Selects exactly the fittable items.
    void selectFittable();

    Experiment* experiment() const { return experiment_; }
    std::ostream* log() const { return log_; }
    // The working set of indices, as last read from the selection.
    Bitlist& selection() { return selection_; }

private:
    void readSelection();

    Experiment* experiment_;
    std::ostream* log_;
    Selection* source_;
    Bitlist selection_;
    std::atomic<double> epsilon_;
};
