#pragma once

#include <cstdint>

#include "foundation/bitlist.h"
#include "foundation/collection.h"
#include "foundation/str.h"

class LongArray;
class Stringcol;
class TableText;
class TempDatacol;
class XYBas;

// A collection of datasets with the attributes of an experiment: its name (for experiments the
// path of the ".expm" file), a description, the name of the experimental variable, read-only and
// modified marks, a selection (bit i: dataset i), the creation time and the key of the last sort.
// It owns its datasets (limit 8, step 8).
//
// Stored record: the Collection record (tagged datasets), name, description, variable name (Str
// records), selection (Bitlist record), creation time (int32), read-only, reserved flag (bytes),
// sort key (int32). Reading clears the modified mark. Not registered: the record lives inside
// that of a fit collection or experiment.
class DColBase : public Collection {
public:
    static constexpr int32_t ClassId = 2201;

    Str name;
    Str description;
    Str variableName;
    uint8_t readOnly = 0;
    uint8_t reservedFlag = 1; // stored and copied, not otherwise used
    uint8_t modified = 0;
    Bitlist selection;
    int32_t created = 0; // seconds since 1970
    int32_t sortKey = 0; // of the last sort; 0 = never sorted

    // Empty name, not modified, selection of N = 0, created now.
    DColBase();
    // The name given, modified, selection of N = 8, created now.
    explicit DColBase(const char* name);
    // Copies of the datasets and every field.
    DColBase(const DColBase& other);
    DColBase& operator=(const DColBase&) = delete;

    int32_t classId() const override { return ClassId; }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    // Datasets only.
    bool acceptsItem(const BaseObj& item) const override;

    // A new empty dataset of the kind the collection holds.
    virtual XYBas* newElement() const;
    // The text report: name, creation time, count, description, variable, the table of datasets
    // and (withHeader) the header lines of the first dataset that has some. The caller owns it.
    virtual TableText* report(bool withHeader) const;

    XYBas* dataset(int i) const;

    // The name, " *" when modified, in brackets when read-only, upper-cased.
    Str title() const;
    // A new list (limit 5, step 5) of the datasets' display names; null when empty.
    Stringcol* nameList(bool withExtension) const;
    // The extent of the selected datasets (dataset 0 when none is selected) that an automatic
    // plot range holds: every point of finite values of each, whatever their number and order
    // (DataExtent), and maxLast their largest lastIndex(0). False, with nothing changed, when no
    // such dataset has such a point.
    bool dataRange(int& maxLast, double& xMin, double& xMax, double& yMin, double& yMax) const;
    // The extent of the index window from..to over all datasets.
    void rangeOfWindow(int from, int to, double& xMin, double& xMax, double& yMin,
                       double& yMax) const;
    // Every dataset without a fixed colour gets the next colour of the list, passing over skip.
    void autoColours(const LongArray& colours, int skip, bool clearFixed);
    void setLineWidths(bool thin, bool clearFixed);
    // The number of points to draw (see the modes in the source).
    int pointCount(int mode) const;
};

// The plain collection of datasets, with the operations on display flags and selections.
class DataCollection : public DColBase {
public:
    static constexpr int32_t ClassId = 2202;

    DataCollection() = default;
    explicit DataCollection(const char* name) : DColBase(name) {}
    DataCollection(const DataCollection& other) = default;

    int32_t classId() const override { return ClassId; }

    // Resizes the selection to the datasets (all clear); mask > 0 selects those whose flags share
    // a bit with mask, mask < 0 all, 0 none; the bit past the last dataset is cleared.
    Bitlist& selectByFlags(int mask);
    void setFlagsSelected(const Bitlist& chosen, uint32_t bits, bool on);
    void setFlagsAll(uint32_t bits, bool on);
    void colourIndexes(LongArray& out) const;
    void flagWords(LongArray& out) const;
    // A new view of the shown datasets (mode below 2), all selected; the caller deletes it.
    virtual TempDatacol* flaggedSubset(int mode);
    // The Dataset Selector over this collection; the choice goes to chosen, or to the selection
    // when chosen is null. True on OK.
    bool chooseDatasets(const char* prompt, bool multiple, Bitlist* chosen);
    // Lets the user choose datasets to delete (never all of them). True when any was deleted.
    bool deleteInteractive();
    // A view of the datasets of the other open experiments (the caller deletes it), or null.
    TempDatacol* otherDatasets();
    // Forgets its own list and lists the datasets of the experiment's other experiments instead;
    // it no longer owns what it lists.
    void refillFromOthers(DColBase* experiment);
    // A new DataCollection read from the stream.
    static BaseObj* newFromStream(ObjStream& s);
};

// A read-only view of datasets owned elsewhere; destroying it (or a copy) leaves them alive.
class TempDatacol : public DataCollection {
public:
    TempDatacol();
    TempDatacol(const TempDatacol& other);
    ~TempDatacol() override;
};
