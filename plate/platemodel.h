#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "foundation/bitlist.h"
#include "foundation/str.h"
#include "shell/templateplate.h"

class DColBase;
class MPTemplates;

// The microtitre plate without its windows: per well the markup, the bound dataset and its
// statistics; the plate's selection, common plot range, regression window, display options and
// template set. The plate window owns one and its well windows show it.
//
// Binding: a plate file's datasets carry the well they were read from (plateWellOf). Each well is
// bound to the first dataset that carries it, so that wells dropped at import (all-zero wells)
// stay empty instead of shifting the rest; only when no dataset carries a well are wells bound by
// position (well i to dataset i).
//
// The model reads the experiment's datasets in bind, computeRange and recomputeStatistics; the
// plate window holds the experiment window's mutex around these calls.
class PlateModel : public TemplatePlate {
public:
    static constexpr int WellCount = 96;
    static constexpr int Columns = 12;
    static constexpr int Rows = 8;
    // Well-contents flags.
    static constexpr int32_t ShowWellId = 1, ShowCurve = 2, ShowMeanY = 4, ShowMeanX = 8,
                             ShowSlope = 16, ShowYSD = 32, ShowXSD = 64, ShowSlopeSD = 128,
                             ShowBestLine = 256, ShowWellValue = 512;
    static constexpr int32_t DefaultContents = ShowWellId | ShowCurve | ShowMeanY | ShowYSD;

    PlateModel();
    ~PlateModel() override;
    PlateModel(const PlateModel&) = delete;
    PlateModel& operator=(const PlateModel&) = delete;

    PlateWell* well(int index) override;
    const PlateWell* well(int index) const override;

    // The experiment whose datasets the wells show (not owned; null for none). Binds the wells
    // (see above), takes the range with a fresh regression window and computes the statistics.
    void setExperiment(const DColBase* experiment);
    const DColBase* experiment() const { return experiment_; }
    // Binds the wells again to the experiment's current datasets and recomputes the statistics.
    void rebindWells();
    // The index of the dataset well index is bound to; -1 when none.
    int datasetIndexOf(int index) const { return boundIndex_[static_cast<std::size_t>(index)]; }
    // The common range of the datasets of the wells that are not deleted: every point of finite
    // values of each, x from its first and last finite read (DataExtent, XOrder::Rising;
    // maxPoints their largest last index, -1 without such a point,
    // when the range stays as it was); a flat x extent widened by 1, a flat y extent to one about
    // its value (widenFlatRange). With resetRegression the regression window becomes the x
    // extent. The experiment's own selection is not touched.
    void computeRange(bool resetRegression);
    // The eight statistics of every well from its dataset and the regression window.
    void recomputeStatistics();

    // Selection and markup.
    Bitlist selection{WellCount};
    void clearSelection() { selection.clearAll(); }
    // Every selected well takes the sample number and is deselected; false when none was
    // selected.
    bool assignSample(uint8_t sampleNumber);
    // Any well deleted or with a template or sample number.
    bool hasMarkup() const;
    // The selected wells (all when none is) lose template number, sample number and deleted mark.
    void clearMarkup();
    // Every well: template number 0, sample number 0 and the deleted mark (applyAll's start).
    void resetForTemplates();
    // The template set (owned, may be null); templateSet makes one on demand: an empty set gains a
    // template built from the markup.
    MPTemplates* templates() const { return templates_.get(); }
    MPTemplates& templateSet();
    void setTemplates(std::unique_ptr<MPTemplates> templates);
    std::unique_ptr<MPTemplates> takeTemplates();
    // The directory of the experiment file, with its trailing separator ("" without one).
    Str experimentDirectory() const;
    // The experiment's file name without directory and extension ("" without an experiment).
    Str experimentTitle() const;

    // Range and regression window.
    int32_t maxPoints = 0;
    double xMin = 0.0, yMin = 0.0, xMax = 1.0, yMax = 1.0;
    double regressionStart = 0.0, regressionStop = 1.0;

    // Display options (stored in the template file with the set).
    int32_t contents = DefaultContents;
    uint8_t scientific = 1;
    uint8_t digits = 3;
    uint8_t templateView = 0;
    int32_t backgroundColor = -2;
    int32_t dataColor = 1;
    int32_t textColor = -1;
    Str fontFace{"Helvetica"};
    uint8_t fontSize = 13;

private:
    void bindDatasets();
    // Statistics of one well (all 0 without a dataset; the value stays).
    void computeWell(int index);

    std::array<PlateWell, WellCount> wells_{};
    std::array<int, WellCount> boundIndex_{};
    const DColBase* experiment_ = nullptr;
    std::unique_ptr<MPTemplates> templates_;
};
