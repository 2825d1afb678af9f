#pragma once

#include <cstdint>

#include "foundation/sortedcollection.h"
#include "shell/templaterec.h"

class Experiment;
class PlateModel;
class TableText;

// One plate experiment: the sample groups (TemplateRec, owned) of one template, the Control
// first, then the samples by ascending number; one record per sample number. Not a tagged object:
// the template file holds its collection record only.
class MicroPlTemplate : public SortedCollection {
public:
    // An empty template of the plate (number 0 until a set adds it); fromMarkup fills it from the
    // plate's wells that are in no template but carry a sample number.
    MicroPlTemplate(PlateModel& plate, bool fromMarkup);

    int compare(const void* key1, const void* key2) const override;
    // Only template records of a 96-well set and a sample 1 to 100 belong in a template.
    bool acceptsItem(const BaseObj& item) const override;

    PlateModel& plate() const { return *plate_; }
    uint8_t number = 0;

    TemplateRec* recordAt(int i) const { return static_cast<TemplateRec*>(at(i)); }
    // The record of that sample number, made (no wells, value 0) when there is none.
    TemplateRec* findOrAdd(uint8_t sampleNumber);
    // The record of that sample number, or null.
    TemplateRec* find(uint8_t sampleNumber) const;
    // Every record written into the plate's wells under this template's number.
    void apply() const;
    // The union of the records' 1-based bounding boxes; false when it is empty.
    bool bounds(uint8_t& rowMin, uint8_t& rowMax, uint8_t& colMin, uint8_t& colMax) const;
    // Whether the two templates share a well.
    bool overlaps(const MicroPlTemplate& other) const;
    // The wells of all records.
    Bitlist wells() const;

    // The result table of this template's records (see resulttable.h); null without records.
    TableText* resultTable(uint32_t mask, uint32_t treatment, bool withHeader) const;

    // Gives the samples (never the Control) values in record order from index start (backward:
    // toward the Control), first, then each one factor more (linear) or factor times more; the
    // number of records given a value.
    int dilute(int start, float first, float factor, bool backward, bool linear);
    // Every sample's value becomes its sample number; the number of samples.
    int valuesFromSampleNumbers();
    // times copies of the template, each one template height (direction 2) or width (direction
    // 1) beyond the one before, appended to out (which must not own them); the number made.
    int replicate(int times, int direction, Collection& out) const;
    // A new experiment named path holding one dataset of (value, treated statistic) points with
    // the statistic's SD as y error; null when no record gives a usable point.
    Experiment* reduce(const char* path, int kind, uint32_t treatment) const;
    // Copies of the datasets of every record's wells into target, tagged with the record's value;
    // true when any was added.
    bool addDatasets(Experiment& target) const;

private:
    PlateModel* plate_;
};
