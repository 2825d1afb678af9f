#include "experiment/fit/nlrobj.h"

#include "core/dataobject.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "experiment/fit/fitlist.h"
#include "experiment/fit/fitnlr.h"

NLRObj::NLRObj(DataObject* dataset, FitList* list, Equation* model)
    : dataset_(dataset), list_(list), model_(model),
      working_(model ? static_cast<Equation*>(model->clone()) : nullptr) {}

NLRObj::~NLRObj() {
    fit_.reset();
    working_.reset();
    watchSet.reset();
    watchData.reset();
}

bool NLRObj::isFittable() const {
    if (!working_ || working_->errorCode != 0) return false;
    if (!fit_) return working_->relativeChange > list_->epsilon();
    return !fit_->publishedDone();
}

bool NLRObj::hasResults(bool cycledOnly) const {
    const bool cycled = fit_ && fit_->publishedCycles() > 0;
    if (cycledOnly) return cycled;
    return cycled || (working_ && working_->isFitted());
}

bool NLRObj::fitFailed() const {
    return fit_ && fit_->publishedFailed();
}

std::string NLRObj::statusText() const {
    std::string text = dataset_->displayName(false).text();
    if (!working_ || working_->errorCode != 0) return text + status_;
    // The dialog makes the fit state as soon as it shows an item it may fit: until a cycle ran
    // (a failed one stops at its first cycle without counting it), that state says nothing.
    if (!fit_ || (fit_->publishedCycles() == 0 && !fit_->publishedFailed()))
        return text + (working_->relativeChange > list_->epsilon() ? " is ready for fitting."
                                                                   : ":  fitting completed.");
    if (fit_->publishedFailed()) return text + ":  fitting failed, " + fit_->failure() + ".";
    if (fit_->publishedStopped()) return text + ":  fitting stopped, " + fit_->stopReason() + ".";
    return text +
           (fit_->publishedWithinEpsilon() ? ":  fitting completed." : " is partially fitted.");
}

FitNLR* NLRObj::fitState() {
    if (!fit_ && working_) {
        fit_ = std::make_unique<FitNLR>(working_.get(), list_->experiment()->pValue,
                                        list_->epsilonWord(), list_->maxCycles(), list_->log());
    }
    return fit_.get();
}

bool NLRObj::keepResult() {
    // A failed fit has no result to keep: the dataset's model stays as it was.
    if (!working_ || !fit_ || fitFailed()) return false;
    if (!(fit_->relChange() < working_->relativeChange)) return false;
    fit_->setPValue(list_->experiment()->pValue);
    fit_->storeResults();
    model_->assign(*working_);
    return true;
}
