/*
 * Builds one NLRObj per dataset, in dataset order, and answers the fit dialog's counts and choices
 * over them. The working selection lives in selection_: readSelection refreshes it from the
 * Selection source before each walk over the selected items, and without a source it stays the
 * copy of the experiment's selection taken at construction. Walks over all items skip that
 * refresh. The target epsilon is stored both in the experiment and in an atomic word that fit
 * states can read through epsilonWord. The maximum cycles go into the experiment and into fit
 * states already made.
 */
#include "experiment/fit/fitlist.h"

#include <ostream>

#include "core/dataobject.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "experiment/fit/fitnlr.h"
#include "experiment/fit/nlrobj.h"

FitList::FitList(Experiment* experiment, std::ostream* log, Selection* selection)
    : Collection(experiment->count(), experiment->count()), experiment_(experiment), log_(log),
      source_(selection), epsilon_(experiment->epsilon) {
    // With a source, this copy is overwritten on the first readSelection.
    selection_ = experiment->selection;
    if (log_) *log_ << "Begin equation parsing/validation:" << '\n';
    for (int i = 0; i < experiment->count(); ++i) {
        DataObject* dataset = experiment->datasetAt(i);
        auto* item = new NLRObj(dataset, this, dataset->currentModel());
        if (Equation* working = item->workingModel()) {
            // Writes the parse and validation trace to the log and sets errorCode and errorText.
            working->isValid(true, log_);
            if (log_) *log_ << '\n';
            // Any nonzero code marks the item, but count mode 2 counts only codes above 0.
            if (working->errorCode != 0)
                item->setStatus(std::string("Error: ") + working->errorText.text());
            // A change of 0 on a model never fitted stands for none; a fitted model keeps its 0:
            // an exact fit, which has nothing left to fit.
            if (working->relativeChange == 0.0 && !working->isFitted())
                working->relativeChange = 1.0;
        }
        // Insertion follows dataset order, so item(i) belongs to dataset i and to list row i.
        insert(item);
    }
    if (log_)
        *log_ << "End equation parsing/validation." << '\n' << std::string(42, '=') << '\n' << '\n';
    selection_.set(count(), false);
}

NLRObj* FitList::item(int i) const {
    return static_cast<NLRObj*>(at(i));
}

void FitList::readSelection() {
    if (source_) source_->read(selection_);
}

NLRObj* FitList::nextSelected(const NLRObj* after) {
    readSelection();
    // Only indices below highest() are tested, so bits past the stored range count as unselected.
    for (int i = after ? indexOf(after) + 1 : 0; i < count(); ++i)
        if (static_cast<uint32_t>(i) < selection_.highest() && selection_.test(i)) return item(i);
    return nullptr;
}

NLRObj* FitList::nextFittable(const NLRObj* after) {
    // Each step calls nextSelected, which reads the list's selection again.
    for (NLRObj* next = nextSelected(after); next; next = nextSelected(next))
        if (next->isFittable()) return next;
    return nullptr;
}

NLRObj* FitList::nextFittableWrapping(const NLRObj* after) {
    NLRObj* next = nextFittable(after);
    // Wraps around. With fittable selected items 1 and 3 and after at 3, nextFittable finds
    // nothing past 3, so the search restarts and returns item 1.
    return next ? next : nextFittable(nullptr);
}

int FitList::count(int mode, bool all) {
    // Counting all items leaves selection_ as it was last read.
    if (!all) readSelection();
    int n = 0;
    for (int i = 0; i < count(); ++i) {
        if (!all && !(static_cast<uint32_t>(i) < selection_.highest() && selection_.test(i)))
            continue;
        const NLRObj* it = item(i);
        const Equation* working = it->workingModel();
        bool holds = false;
        switch (mode) {
        case 0:
            // A failed fit is an error, whatever it reached before it failed.
            holds = it->hasResults(false) && !it->fitFailed();
            break;
        case 1:
            holds = it->isFittable();
            break;
        case 2:
            // A negative error code is not counted as an error here.
            holds = (working && working->errorCode > 0) || it->fitFailed();
            break;
        case 3:
            holds = it->hasResults(true);
            break;
        default:
            break;
        }
        if (holds) ++n;
    }
    return n;
}

int FitList::maxCycles() const {
    // A stored value of 0 or below falls back to 100.
    return experiment_->maxCycles > 0 ? experiment_->maxCycles : 100;
}

void FitList::setMaxCycles(int n) {
    experiment_->maxCycles = n;
    // Only items whose fit state already exists are updated; later ones take maxCycles when made.
    for (int i = 0; i < count(); ++i)
        if (FitNLR* fit = item(i)->existingFitState()) fit->setMaxCycles(n);
}

void FitList::setEpsilon(double epsilon) {
    experiment_->epsilon = epsilon;
    epsilon_.store(epsilon);
}

int FitList::selectedCount() {
    readSelection();
    int n = 0;
    // Reads the list first, then counts the set bits over every item index.
    for (int i = 0; i < count(); ++i)
        if (selection_.test(i)) ++n;
    return n;
}

int FitList::keepResults(bool all) {
    if (!all) readSelection();
    int kept = 0;
    for (int i = 0; i < count(); ++i) {
        if (!all && !(static_cast<uint32_t>(i) < selection_.highest() && selection_.test(i)))
            continue;
        // Counts only the items whose keepResult reports true.
        if (item(i)->keepResult()) ++kept;
    }
    return kept;
}

void FitList::selectFittable() {
    // Starts from an empty set of the list's size, so earlier selections are dropped before the
    // fittable items are marked and pushed to the list.
    selection_.setSize(count());
    selection_.clearAll();
    for (int i = 0; i < count(); ++i)
        if (item(i)->isFittable()) selection_.set(i);
    if (source_) source_->select(selection_);
}
