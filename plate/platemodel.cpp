/*
 * Implements the plate model. setExperiment binds each of the 96 wells to a dataset, takes the
 * common range with a fresh regression window and computes every well's statistics. rebindWells
 * repeats the binding and statistics but keeps the range and regression window. boundIndex_ is
 * rebuilt from -1 on each bind and then turned into each well's dataset pointer. The markup calls
 * work on wells_ and the selection Bitlist, and templateSet creates the template set only when it
 * is first needed.
 */
#include "plate/platemodel.h"

#include <cmath>
#include <cstring>

#include "core/dataextent.h"
#include "core/dcolbase.h"
#include "core/flatrange.h"
#include "core/xybas.h"
#include "import/ascentloader.h"
#include "plate/microtemplate.h"
#include "plate/mptemplates.h"
#include "plate/wellstatistics.h"

PlateModel::PlateModel() {
    // -1 marks every well as unbound until an experiment is bound; datasetIndexOf reads this
    // array.
    boundIndex_.fill(-1);
}

PlateModel::~PlateModel() = default;

PlateWell* PlateModel::well(int index) {
    // An index that is negative or 96 or more gives null rather than reading past the array.
    return index >= 0 && index < WellCount ? &wells_[static_cast<std::size_t>(index)] : nullptr;
}

const PlateWell* PlateModel::well(int index) const {
    return index >= 0 && index < WellCount ? &wells_[static_cast<std::size_t>(index)] : nullptr;
}

void PlateModel::setExperiment(const DColBase* experiment) {
    experiment_ = experiment;
    // The order matters: computeRange reads the dataset pointers that bindDatasets sets, and
    // recomputeStatistics uses the regression window that computeRange(true) resets.
    bindDatasets();
    computeRange(true);
    recomputeStatistics();
}

void PlateModel::rebindWells() {
    bindDatasets();
    recomputeStatistics();
}

void PlateModel::bindDatasets() {
    boundIndex_.fill(-1);
    const int count = experiment_ ? experiment_->count() : 0;
    bool anyCarried = false;
    for (int i = 0; i < count; ++i) {
        const int w = plateWellOf(*experiment_->dataset(i));
        if (w < 0 || w >= WellCount) continue;
        anyCarried = true;
        auto& bound = boundIndex_[static_cast<std::size_t>(w)];
        // Only the first dataset carrying a well binds it, and later duplicates are ignored; with
        // datasets 3 and 7 both carrying well 5, well 5 binds to dataset 3.
        if (bound < 0) bound = i;
    }
    // The positional fallback applies only when no dataset carried a valid well: 10 datasets bind
    // wells 0..9 and leave wells 10..95 at -1, while 100 datasets bind wells 0..95.
    if (!anyCarried)
        for (int i = 0; i < WellCount && i < count; ++i)
            boundIndex_[static_cast<std::size_t>(i)] = i;
    for (int i = 0; i < WellCount; ++i) {
        const int d = boundIndex_[static_cast<std::size_t>(i)];
        // Every pointer is written, null included, so a well left unbound on this pass drops a
        // dataset from an earlier experiment.
        wells_[static_cast<std::size_t>(i)].dataset = d >= 0 ? experiment_->dataset(d) : nullptr;
    }
}

void PlateModel::computeRange(bool resetRegression) {
    // Every point of finite values of the wells that are not deleted, as the experiment's plot
    // ranges its datasets, x from the first and last read of each; without one the range stays as
    // it was and no curve is drawn.
    DataExtent extent(DataExtent::XOrder::Rising);
    for (const PlateWell& w : wells_)
        if (!w.deleted && w.dataset) extent.add(*w.dataset);
    maxPoints = extent.maxLast;
    if (!extent.empty()) {
        xMin = extent.xMin;
        xMax = extent.xMax;
        yMin = extent.yMin;
        yMax = extent.yMax;
    }
    // A single x value such as xMin = xMax = 5 becomes 5..6, so the x extent is never zero wide.
    if (xMax == xMin) xMax = xMin + 1.0;
    // Wells of values all alike are drawn level across the middle of their cells; adding 1 would
    // change nothing for a value beyond 2^53, and the cells would stay empty.
    widenFlatRange(yMin, yMax);
    if (resetRegression) {
        regressionStart = xMin;
        regressionStop = xMax;
    }
}

void PlateModel::recomputeStatistics() {
    for (int i = 0; i < WellCount; ++i) computeWell(i);
}

void PlateModel::computeWell(int index) {
    PlateWell& w = wells_[static_cast<std::size_t>(index)];
    // The well's statistics come from its dataset pointer, which may be null, and the current
    // regression window, and are written into the well itself.
    computeWellStatistics(w.dataset, regressionStart, regressionStop, w);
}

bool PlateModel::assignSample(uint8_t sampleNumber) {
    bool any = false;
    for (int pos = -1; selection.next(pos, true);) {
        // next walks the set bits upward from pos, and any bit beyond the 96 wells ends the walk.
        if (pos >= WellCount) break;
        wells_[static_cast<std::size_t>(pos)].sampleNumber = sampleNumber;
        any = true;
    }
    // The selection is cleared even when no well was selected.
    selection.clearAll();
    return any;
}

bool PlateModel::hasMarkup() const {
    for (const PlateWell& w : wells_)
        if (w.deleted || w.templateNumber != 0 || w.sampleNumber != 0) return true;
    return false;
}

void PlateModel::clearMarkup() {
    if (!hasMarkup()) return;
    // When nothing is selected, every well is cleared.
    const bool all = !selection.any();
    for (int i = 0; i < WellCount; ++i) {
        if (!all && !selection.test(static_cast<uint32_t>(i))) continue;
        PlateWell& w = wells_[static_cast<std::size_t>(i)];
        w.templateNumber = 0;
        w.sampleNumber = 0;
        w.deleted = false;
    }
}

void PlateModel::resetForTemplates() {
    for (PlateWell& w : wells_) {
        w.templateNumber = 0;
        w.sampleNumber = 0;
        // Every well starts out deleted and stays so unless a template written into it afterwards
        // (applyAll) changes that.
        w.deleted = true;
    }
}

MPTemplates& PlateModel::templateSet() {
    if (!templates_) templates_ = std::make_unique<MPTemplates>(*this);
    // A new or emptied set always gains one template built from the markup, so the returned set is
    // never empty.
    if (templates_->empty()) templates_->add(new MicroPlTemplate(*this, true));
    return *templates_;
}

void PlateModel::setTemplates(std::unique_ptr<MPTemplates> templates) {
    templates_ = std::move(templates);
}

std::unique_ptr<MPTemplates> PlateModel::takeTemplates() {
    // This leaves the model without a set; a later templateSet call builds a fresh one.
    return std::move(templates_);
}

Str PlateModel::experimentDirectory() const {
    if (!experiment_) return Str("");
    const char* name = experiment_->name.text();
    const char* slash = std::strrchr(name, '/');
    // The directory keeps its trailing '/': "/data/run.exp" gives "/data/", and a name without '/'
    // gives "".
    return slash ? Str(name, 0).substr(0, static_cast<int>(slash - name) + 1) : Str("");
}

Str PlateModel::experimentTitle() const {
    return experiment_ ? experiment_->name.fileName() : Str("");
}
