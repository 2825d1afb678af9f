#pragma once

#include <memory>
#include <string>

#include "foundation/baseobj.h"

class DataObject;
class Equation;
class FitList;
class FitNLR;

// One fit item: a dataset of the experiment, its current model, a working copy of that model which
// the fit changes, and the fit state, made when first needed. The dataset and its model are the
// experiment's; nothing is written into them until keepResult.
class NLRObj : public BaseObj {
public:
    // The working model is a clone of model (none for a null model).
    NLRObj(DataObject* dataset, FitList* list, Equation* model);
    // Deletes the fit state, the working model, the watch set and the watch data, in this order.
    ~NLRObj() override;
    NLRObj(const NLRObj&) = delete;
    NLRObj& operator=(const NLRObj&) = delete;
    // Items are not copied.
    BaseObj* clone() const override { return nullptr; }

    // Not when the working model has an error code; without fit state, when its stored relative
    // change is above the target epsilon; with one, when it is not done (as of its last cycle, so
    // that this may be asked while a cycle runs).
    bool isFittable() const;
    // Cycled: has a fit state that counted a cycle. With cycledOnly whether cycled; otherwise
    // cycled or the working model carries the fitted flag.
    bool hasResults(bool cycledOnly) const;
    // The fit stopped without a result (FitNLR::failure): counted among the errors, not fitted.
    bool fitFailed() const;
    // The dataset's name without extension and the item's state: its error, " is ready for
    // fitting." (also with a fit state that has not cycled yet), ":  fitting completed.",
    // " is partially fitted." or, for a fit that failed, ":  fitting failed, " and why
    // (FitNLR::failure) with a full stop; for one that stopped short of epsilon (failed cycles, a
    // parameter without influence, the maximum cycles), ":  fitting stopped, " and why
    // (FitNLR::stopReason) with a full stop.
    std::string statusText() const;
    // The fit state, made on first call with the list's maximum cycles. User-interface thread:
    // the dialog makes it before it lets the fit thread cycle it.
    FitNLR* fitState();
    // The fit state, or null when none was made.
    FitNLR* existingFitState() const { return fit_.get(); }
    // Writes the fit's results into the dataset's model: false without working model or fit state,
    // when the fit failed, or when the fit did not lower the working model's stored relative
    // change; otherwise the confidence limits at the experiment's P-value are stored in the working
    // model, which the dataset's model becomes a copy of. The fit thread must not be running.
    bool keepResult();

    DataObject* dataset() const { return dataset_; }
    Equation* model() const { return model_; }
    Equation* workingModel() const { return working_.get(); }
    // Empty, or "Error: " and the working model's error text.
    const std::string& status() const { return status_; }
    void setStatus(std::string status) { status_ = std::move(status); }

    // The watch window's data and point set for this item; made and used by the watch window.
    std::unique_ptr<BaseObj> watchData;
    std::unique_ptr<BaseObj> watchSet;

private:
    DataObject* dataset_;
    FitList* list_;
    Equation* model_;
    std::unique_ptr<Equation> working_;
    std::string status_;
    std::unique_ptr<FitNLR> fit_;
};
