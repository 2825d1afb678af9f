#pragma once

#include <cstdint>

#include "core/eqncollection.h"
#include "core/ranger.h"
#include <vector>

#include "core/xybas.h"

class Equation;
class FitData;

// The dataset an experiment holds (class id 2103): a plain dataset with its own models (one
// current), the x ranges left out of computations and its value of the experiment's variable.
// Its index operations combine the current model's x window with the omitted ranges, so fits,
// statistics and exports see only the points that count.
//
// Stored record: the XYBas record, the EqnCollection record, the Ranger record, the variable value
// (double), then two reserved references as tagged objects. The references are never used: objects
// a file holds there are deleted on reading, and they are written as the id 0.
class DataObject : public XYData {
public:
    static constexpr int32_t ClassId = 2103;

    EqnCollection models;  // bound to this dataset
    Ranger omitted;        // x ranges left out
    double variable = 0.0; // this dataset's value of the experiment's variable

    // An empty dataset holding a copy of the global default model, no omitted ranges.
    DataObject();
    // Copies of the models (bound to the new dataset) and of the ranges.
    DataObject(const DataObject& other);
    DataObject& operator=(const DataObject&) = delete;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new DataObject(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    static BaseObj* newFromStream(ObjStream& s);

    // Mode 1: the first point not omitted; mode 2: the same from the first point of the model's
    // window (pointsWithin); mode 3: every omitted range is dropped, then 0; others 0. When no
    // point is left the answer is past the last one (count for mode 1), so that first > last
    // and a walk over the range visits nothing.
    int firstIndex(int mode) const override;
    // Mode 1: the last point not omitted; mode 2: the same from the last point of the model's
    // window; mode 3: the ranges dropped, then count - 1; others count - 1. Below the first one
    // when no point is left (-1 for mode 1).
    int lastIndex(int mode) const override;
    // Inside the points, and (for a model with a text) among the points of its x window (its
    // ends hold the point's x, in constant time) and in no omitted range.
    bool isValid(int i) const override;
    // The model's window as indexes (found once), and the omitted ranges checked per point (none
    // to check when there are none).
    ValidBounds validBounds() const override;
    bool isValidWithin(int i, const ValidBounds& b) const override;
    XYBas* newEmpty() const override { return new DataObject(); }
    // An x move also drops the omitted ranges, and moves every narrowed model window with the x
    // (EqnCollection::shiftWindows); a window nobody narrowed stays so.
    bool shiftOrigin(unsigned axes, float newX0, float newY0) override;

    // The current model (see EqnCollection::current).
    Equation* currentModel() const { return models.current(); }
    // A new curve of the current model; the caller owns it.
    FitData* fitData();
    // A new dataset of the residuals of the current model over its window (relative: divided by
    // |y|, points with y = 0 dropped, and the points between the window's first and last whose
    // x it leaves out); null when the model cannot be evaluated or fewer than two points remain.
    // The caller owns it.
    DataObject* residuals(bool relative);
    // Reads one dataset of the old binary format (tag 1008). False on a wrong tag (status -2) or
    // any error inside the record.
    bool readOld(ObjStream& s);
    // One row of the "Linear Regressions" table, over the points of the window of the model
    // named "Linear Regression" (pointsWithin), every point without one; its point count is that
    // of the points the line went through (a point whose x or y is missing is not among them);
    // below two points the slope, the intercept and their SDs are empty cells.
    void regressionSummary(Str& out) const;

private:
    // An empty dataset without any model, for newFromStream: the read brings the models in.
    explicit DataObject(EqnCollection::Unfilled);

    // The points of the current model's x window.
    PointRange modelWindow() const;
    bool omittedAt(int i) const;
    int skipOmittedForward(int i) const;
    int skipOmittedBackward(int i) const;
};

// The curve of a dataset's current model over the model's x window (class id 2104, never stored):
// one point for each read the window takes (its x lies between the window's ends, and is a
// number), at that read's x and the model's value there, in the source's order. Reads between
// them that the window leaves out (x out of order, or missing) have no point of the curve, so
// that whoever draws or writes its points gives exactly the window's reads. It does not follow
// later changes of the source and must not outlive it.
class FitData : public XYData {
public:
    static constexpr int32_t ClassId = 2104;

    // The curve of the source's current model: named "Fit_" and the source's name, the source's
    // colour, the opposite line thickness and DF_OWNED.
    explicit FitData(DataObject* source);
    FitData(const FitData& other) = default;
    FitData& operator=(const FitData&) = delete;

    int32_t classId() const override { return ClassId; }
    // A plain XYData copy of the curve's points and settings.
    BaseObj* clone() const override { return new XYData(static_cast<const XYBas&>(*this)); }

    // Evaluates the model over its window again. A model that cannot be evaluated there (not
    // validated, a window of fewer than two reads, or an evaluation that fails) leaves the curve
    // without points.
    void update();

    // The source's index of the curve's point i; -1 outside the points.
    int sourceIndex(int i) const;
    // The curve's point at the source's point s; -1 where the curve has none (s outside the
    // window, or left out by it).
    int pointAt(int s) const;

    DataObject* source() const { return source_; }
    Equation* model() const { return model_; }

private:
    DataObject* source_;
    Equation* model_;
    std::vector<int32_t> sourceIndexes_; // of the curve's points, rising
};
