#pragma once

#include <cstdint>

#include "core/dcolbase.h"
#include "foundation/sortedcollection.h"

class DataObject;
class EqnCollection;
class Equation;

// The collection of experiment datasets (DataObject only) with the settings of non-linear
// fitting. It applies model operations to every dataset, builds the parameter table, the "Linear
// Regressions" table and the data export file, and sorts its datasets.
//
// Stored record: the DColBase record, then use-epsilon, use-max-cycles (bytes), max cycles
// (int32), target epsilon, P-value (doubles). The settings are read only at format versions above
// 0; a stored max cycles of 0 reads as 100, an epsilon of 0 as 1e-4 and a P-value of 0 as the
// default 0.95.
class FitCol : public DataCollection {
public:
    static constexpr int32_t ClassId = 2204;
    static constexpr double DefaultEpsilon = 1e-4;
    static constexpr double DefaultPValue = 0.95;

    uint8_t useEpsilon = 0;   // stored and copied, not otherwise used
    uint8_t useMaxCycles = 0; // stored and copied, not otherwise used
    int32_t maxCycles = 200;
    double epsilon = DefaultEpsilon;
    double pValue = DefaultPValue;

    FitCol() = default;
    // Named, modified, with the use-max-cycles flag set.
    explicit FitCol(const char* name) : DataCollection(name), useMaxCycles(1) {}
    FitCol(const FitCol& other) = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new FitCol(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    // Experiment datasets only.
    bool acceptsItem(const BaseObj& item) const override;
    // Takes only experiment datasets (others stay the caller's): in a non-empty collection the
    // new dataset's models select the current model of dataset 0 (a clone when missing); the
    // models are bound to the dataset, which is appended.
    void insert(BaseObj* item) override;
    XYBas* newElement() const override;
    // That of DataCollection; for modes 0 and 2 the fit curves of the datasets whose fit is shown
    // follow (DF_OWNED: the receiver deletes them). All entries selected.
    TempDatacol* flaggedSubset(int mode) override;

    DataObject* datasetAt(int i) const;

    // --- model operations over every dataset
    void selectModelByText(const char* name, const char* text);
    void selectModel(const Equation* model);
    void mergeModels(const EqnCollection& other, bool all, bool update);
    // Only when models holds one entry per dataset: dataset i addOrUpdate(models[i]).
    void updateModels(const Collection& models);
    void removeModels(const Collection& models);
    bool allFitted(bool fully) const;
    bool anyInvalid(bool reparse) const;
    // A new collection of every dataset's current model: clones it owns, or the shared models
    // (not owned). Null when empty.
    Collection* models(bool cloned) const;
    // The current model of dataset i; null outside the datasets.
    Equation* modelOf(int i) const;

    // --- tables, export and sorting

    // The parameter table of the current models; null when empty. The caller owns it.
    TableText* parameterTable(bool withFit, bool withErrors) const;
    // The "Linear Regressions" table. The caller owns it.
    TableText* regressionTable() const;
    // Writes the datasets (what 0x2), their fit curves (0x4), with one x column (0x1), as text
    // columns to a new file replacing path whole (writeFileAtomically). False, with the old file
    // untouched, when there is nothing to write or the file cannot be written.
    bool exportData(const char* path, char separator, unsigned what);
    // Orders the datasets: |mode| 1 by name, 2 by variable value, 3 by the value of parameter
    // number parameter of the current model; descending for a negative mode. The key
    // sign(mode) * (parameter * 256 + |mode|) is kept as the sort key.
    void sort(int mode, int parameter);
    // Every character other than keep becomes '-'; answers text.
    static Str& dashLine(Str& text, char keep);
};

// The sorted view FitCol::sort builds over the datasets of a fit collection: it does not own them.
class ExpSorter : public SortedCollection {
public:
    ExpSorter(const FitCol& datasets, int mode, int parameter);
    // 1 or -1, never 0, so datasets with equal keys keep their order.
    int compare(const void* key1, const void* key2) const override;

private:
    int32_t mode_;
    int32_t parameter_;
};
