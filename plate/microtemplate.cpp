/*
 * Groups a plate's wells into sample records (TemplateRec), kept sorted by sortKey so that the
 * Control comes first and the samples follow by number, and works on the group as a whole. The
 * constructor can gather records from the wells' markup, and apply writes them back to the plate.
 * bounds and wells give the template's footprint, which replicate uses to place shifted copies and
 * overlaps uses to compare templates. dilute and valuesFromSampleNumbers set each sample's x
 * value. reduce pairs that value with each record's statistic to build a new experiment, and
 * addDatasets copies the wells' datasets out.
 */
#include "plate/microtemplate.h"

#include <algorithm>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "foundation/typedarrays.h"
#include "plate/platemodel.h"
#include "plate/resulttable.h"

namespace {
// The Control sorts before every sample.
int sortKey(const TemplateRec& r) {
    // Mapping the Control to 0 puts it below every sample, because acceptsItem admits only numbers
    // from 1 up. For example, records of samples 3, Control and 1 sort as Control (key 0), 1, 3.
    return r.sampleNumber == TemplateRec::ControlSample ? 0 : r.sampleNumber;
}
} // namespace

MicroPlTemplate::MicroPlTemplate(PlateModel& plate, bool fromMarkup)
    : SortedCollection(96, 96), plate_(&plate) {
    // Without markup the template starts empty, so replicate and the template file reader can fill
    // it with records of their own.
    if (!fromMarkup) return;
    for (int i = 0; i < PlateModel::WellCount; ++i) {
        const PlateWell& w = *plate.well(i);
        // Wells already claimed by a numbered template, or carrying no sample, are left out. Every
        // other well joins the record of its sample number, so wells that share a number end up in
        // one record.
        if (w.templateNumber != 0 || w.sampleNumber == 0) continue;
        findOrAdd(w.sampleNumber)->wells.set(static_cast<uint32_t>(i));
    }
    // Texts are updated once per record, after all of its wells have been gathered.
    for (int i = 0; i < count(); ++i) recordAt(i)->updateTexts(plate);
}

// Only sortKey is compared, so two records of one sample number compare equal; findOrAdd keeps
// there being one record per number.
int MicroPlTemplate::compare(const void* key1, const void* key2) const {
    const int a = sortKey(*static_cast<const TemplateRec*>(key1));
    const int b = sortKey(*static_cast<const TemplateRec*>(key2));
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The dynamic_cast guards the field reads. Anything else, or a record of another class id,
// well-set size or sample range, is refused.
bool MicroPlTemplate::acceptsItem(const BaseObj& item) const {
    const auto* rec = dynamic_cast<const TemplateRec*>(&item);
    return rec && rec->classId() == TemplateRec::ClassId &&
           rec->wells.highest() == static_cast<uint32_t>(TemplateRec::WellCount) &&
           rec->sampleNumber >= 1 && rec->sampleNumber <= TemplateRec::ControlSample;
}

// The lookup comes before the insert, which keeps one record per sample number; insert puts the
// new record at its sorted position.
TemplateRec* MicroPlTemplate::findOrAdd(uint8_t sampleNumber) {
    if (TemplateRec* found = find(sampleNumber)) return found;
    auto* rec = new TemplateRec(sampleNumber);
    insert(rec);
    return rec;
}

// This is a linear scan rather than a sorted search; it answers the first record whose number
// matches.
TemplateRec* MicroPlTemplate::find(uint8_t sampleNumber) const {
    for (int i = 0; i < count(); ++i)
        if (recordAt(i)->sampleNumber == sampleNumber) return recordAt(i);
    return nullptr;
}

// Each record writes its wells under this template's number; MPTemplates::applyAll resets the
// plate before calling this.
void MicroPlTemplate::apply() const {
    for (int i = 0; i < count(); ++i) recordAt(i)->applyToWells(*plate_, number);
}

bool MicroPlTemplate::bounds(uint8_t& rowMin, uint8_t& rowMax, uint8_t& colMin,
                             uint8_t& colMax) const {
    // The box starts inverted so that the first record with a box replaces it, and records without
    // one are skipped. If no record has a box, the box stays inverted and false is returned. For
    // example, boxes of rows 2 to 3 and 5 to 6 give rows 2 to 6.
    rowMin = 8;
    rowMax = 1;
    colMin = 12;
    colMax = 1;
    for (int i = 0; i < count(); ++i) {
        uint8_t r0, r1, c0, c1;
        if (!recordAt(i)->bounds(r0, r1, c0, c1)) continue;
        rowMin = std::min(rowMin, r0);
        rowMax = std::max(rowMax, r1);
        colMin = std::min(colMin, c0);
        colMax = std::max(colMax, c1);
    }
    return rowMin <= rowMax && colMin <= colMax;
}

Bitlist MicroPlTemplate::wells() const {
    // The union starts as an empty set of WellCount bits, and each record's wells are ORed into
    // it.
    Bitlist all(TemplateRec::WellCount);
    for (int i = 0; i < count(); ++i) all |= recordAt(i)->wells;
    return all;
}

bool MicroPlTemplate::overlaps(const MicroPlTemplate& other) const {
    // Boxes miss a copy enclosed by a template and crossing shapes: only a shared well counts.
    return (wells() & other.wells()).any();
}

// v advances at every index, the Control's included, but only samples take it. Example: first 10,
// factor 2, forward from index 0 where the Control sits gives v = 20 after the Control, so samples
// 1 and 2 get 20 and 40.
int MicroPlTemplate::dilute(int start, float first, float factor, bool backward, bool linear) {
    int n = 0;
    float v = first;
    // Going backward the loop stops below index 0, going forward at count; a start outside that
    // range gives nothing.
    for (int i = start; i >= 0 && i < count(); i += backward ? -1 : 1) {
        TemplateRec* rec = recordAt(i);
        if (rec->sampleNumber < TemplateRec::ControlSample) {
            rec->value = v;
            ++n;
        }
        v = linear ? v + factor : v * factor;
    }
    return n;
}

// The Control, and any number at or above it, is skipped, so only samples are counted.
int MicroPlTemplate::valuesFromSampleNumbers() {
    int n = 0;
    for (int i = 0; i < count(); ++i) {
        TemplateRec* rec = recordAt(i);
        if (rec->sampleNumber >= TemplateRec::ControlSample) continue;
        rec->value = static_cast<float>(rec->sampleNumber);
        ++n;
    }
    return n;
}

// Each copy is shifted from the previous copy rather than from this template, so the copies step
// further each time. If rows 1 to 3 bound the template, the step is 3 and the copies start at rows
// 4, 7 and so on. With no bounded record, nothing is made.
int MicroPlTemplate::replicate(int times, int direction, Collection& out) const {
    uint8_t rowMin, rowMax, colMin, colMax;
    if (!bounds(rowMin, rowMax, colMin, colMax)) return 0;
    const int step = direction == 2 ? rowMax - rowMin + 1 : colMax - colMin + 1;
    const MicroPlTemplate* previous = this;
    int made = 0;
    for (; times > 0; --times) {
        // fromMarkup is false, so the copy starts empty and holds only the shifted records.
        auto* copy = new MicroPlTemplate(*plate_, false);
        for (int i = 0; i < count(); ++i) {
            // previous has as many records as this template, because each copy receives one
            // shifted record per original record.
            TemplateRec* rec = previous->recordAt(i)->shiftedCopy(direction, step);
            rec->updateTexts(*plate_);
            copy->insert(rec);
        }
        // The copies keep number 0 here; the caller owns them and numbers them when it adds them.
        out.insert(copy);
        previous = copy;
        ++made;
    }
    return made;
}

// With a treatment, the Control's statistic is needed first. If the Control is missing or gives no
// statistic, controlOk is false, the loop never runs and null is returned. A record adds a point
// only when both its statistic and applyTreatment succeed, so a record without data leaves no
// point.
Experiment* MicroPlTemplate::reduce(const char* path, int kind, uint32_t treatment) const {
    const TemplateRec* control = treatment != 0 ? find(TemplateRec::ControlSample) : nullptr;
    double c = 0.0, cSd = 0.0;
    const bool controlOk = treatment == 0 || (control && control->statistic(kind, *plate_, c, cSd));
    DoubleArray xs, ys, errors;
    for (int i = 0; controlOk && i < count(); ++i) {
        double s, sSd, value, sd;
        if (!recordAt(i)->statistic(kind, *plate_, s, sSd)) continue;
        if (!applyTreatment(s, sSd, c, cSd, treatment, value, sd)) continue;
        xs.appendValue(recordAt(i)->value);
        ys.appendValue(value);
        errors.appendValue(sd);
    }
    // No experiment is allocated when no point survived.
    if (xs.count() == 0) return nullptr;
    auto* e = new Experiment();
    e->name = path;
    e->modified = 1;
    auto* d = new DataObject();
    Str dataName = Str(path).fileName();
    dataName.append("_data.expm");
    d->name = dataName.text();
    d->setData(&xs, &ys);
    d->setErrors(nullptr, &errors);
    Str description("Dataset reduced from Microplate Template experiment #");
    description.appendInt(number);
    description.append(".");
    d->description = description.text();
    e->insert(d);
    return e;
}

// Sums the number of datasets each record added; any positive total means target received
// something.
bool MicroPlTemplate::addDatasets(Experiment& target) const {
    int added = 0;
    for (int i = 0; i < count(); ++i) added += recordAt(i)->addDatasets(target, *plate_);
    return added > 0;
}
