/*
 * Stores and reads the fit collection's settings after the base record, applies model operations
 * to each dataset's model list, builds the parameter and regression tables, and reorders the
 * datasets. Sorting packs mode and parameter into one key and fills a non-owning ExpSorter whose
 * comparator never answers 0. It then empties the item list and re-inserts the datasets forwards
 * or backwards by the sign of the key.
 */
#include "core/fitcol.h"

#include <cstring>
#include <memory>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "foundation/numbertext.h"
#include "foundation/objstream.h"
#include "foundation/tabletext.h"

ObjStream& FitCol::read(ObjStream& s) {
    DColBase::read(s);
    if (s.version > 0) {
        s.get(useEpsilon);
        s.get(useMaxCycles);
        s.get(maxCycles);
        s.get(epsilon);
        s.get(pValue);
    }
    // A stored zero in any of these three settings is replaced by its default: max cycles becomes
    // 100, not the 200 a new collection starts with. At version 0 the fields keep their current
    // values.
    if (maxCycles == 0) maxCycles = 100;
    if (epsilon == 0.0) epsilon = DefaultEpsilon;
    if (pValue == 0.0) pValue = DefaultPValue;
    return s;
}

ObjStream& FitCol::write(ObjStream& s) const {
    DColBase::write(s);
    s.put(useEpsilon);
    s.put(useMaxCycles);
    s.put(maxCycles);
    s.put(epsilon);
    s.put(pValue);
    return s;
}

bool FitCol::acceptsItem(const BaseObj& item) const {
    return item.classId() == DataObject::ClassId;
}

void FitCol::insert(BaseObj* item) {
    if (!item || item->classId() != DataObject::ClassId) return;
    auto* d = static_cast<DataObject*>(item);
    // Before the models are bound, a newcomer selects dataset 0's current model, so the datasets
    // of a non-empty collection share one current model.
    if (!empty()) d->models.selectModel(datasetAt(0)->currentModel());
    d->models.setOwner(d);
    atInsert(count(), d);
}

XYBas* FitCol::newElement() const {
    return new DataObject();
}

TempDatacol* FitCol::flaggedSubset(int mode) {
    TempDatacol* view = DataCollection::flaggedSubset(mode);
    // Only modes 0 and 2 append the fit curves of datasets flagged DF_FIT_SHOWN after the base
    // subset; selectByFlags(-1) then selects every entry.
    if (mode == 0 || mode == 2)
        for (int i = 0; i < count(); ++i)
            if (datasetAt(i)->flags & DF_FIT_SHOWN) view->insert(datasetAt(i)->fitData());
    view->selectByFlags(-1);
    return view;
}

DataObject* FitCol::datasetAt(int i) const {
    return static_cast<DataObject*>(at(i));
}

void FitCol::selectModelByText(const char* name, const char* text) {
    for (int i = 0; i < count(); ++i) datasetAt(i)->models.selectOrAdd(name, text);
}

void FitCol::selectModel(const Equation* model) {
    for (int i = 0; i < count(); ++i) datasetAt(i)->models.selectModel(model);
}

void FitCol::mergeModels(const EqnCollection& other, bool all, bool update) {
    for (int i = 0; i < count(); ++i) datasetAt(i)->models.merge(other, all, update);
}

void FitCol::updateModels(const Collection& models) {
    // Models pair with datasets by position, so a count mismatch changes nothing, and entries that
    // are not equations are skipped.
    if (models.count() != count()) return;
    for (int i = 0; i < count(); ++i) {
        const auto* m = dynamic_cast<const Equation*>(models.at(i));
        if (m) datasetAt(i)->models.addOrUpdate(*m);
    }
}

void FitCol::removeModels(const Collection& models) {
    for (int i = 0; i < count(); ++i)
        for (int k = 0; k < models.count(); ++k)
            if (const auto* m = dynamic_cast<const Equation*>(models.at(k)))
                datasetAt(i)->models.removeModel(*m);
}

bool FitCol::allFitted(bool fully) const {
    for (int i = 0; i < count(); ++i)
        if (!datasetAt(i)->models.isFitted(fully)) return false;
    return true;
}

bool FitCol::anyInvalid(bool reparse) const {
    for (int i = 0; i < count(); ++i)
        if (!datasetAt(i)->currentModel()->isValid(reparse, nullptr)) return true;
    return false;
}

Collection* FitCol::models(bool cloned) const {
    if (empty()) return nullptr;
    auto* list = new Collection(count(), 0);
    // Without cloning, the list only borrows the datasets' models and must not delete them.
    if (!cloned) list->setNotOwner(true);
    for (int i = 0; i < count(); ++i) {
        Equation* m = datasetAt(i)->currentModel();
        list->insert(cloned ? m->clone() : m);
    }
    return list;
}

Equation* FitCol::modelOf(int i) const {
    if (i < 0 || i >= count()) return nullptr;
    return datasetAt(i)->currentModel();
}

TableText* FitCol::parameterTable(bool withFit, bool withErrors) const {
    if (empty()) return nullptr;
    // The header lines come from dataset 0's current model, while each row comes from that
    // dataset's own model.
    const Equation& m = *modelOf(0);
    auto* head = new TableText(10, 5);
    head->add((Str("Model:\t") + m.name).text());
    head->add((Str("Equation:\t") + m.text).text());
    if (withErrors)
        head->add((Str("Confidence Limit:  ") + numberString(pValue, 2).c_str()).text());
    head->add("");

    Str names;
    Str dashes;
    m.parameterHeader(names, dashes, withFit, withErrors);
    // Without fit columns, a variable column is added, headed by variableName or "Variable" and
    // dashed at least 10 wide. Each row then gets its dataset's variable to 4 digits.
    if (!withFit) {
        const Str variable = variableName.isEmpty() ? Str("Variable") : variableName;
        names.appendChar('\t');
        names.append(variable.text());
        dashes.appendChar('\t');
        Str line;
        line.fill('-', std::max(variable.length(), 10));
        dashes.append(line.text());
    }
    auto* body = new TableText(10, 5);
    body->add(names.text());
    body->add(dashes.text());
    for (int i = 0; i < count(); ++i) {
        Str row;
        datasetAt(i)->currentModel()->parameterRow(row, withFit, withErrors);
        if (!withFit) {
            row.appendChar('\t');
            row.append(numberString(datasetAt(i)->variable, 4).c_str());
        }
        body->add(row.text());
    }
    head->recomputeTabs();
    body->recomputeTabs();
    head->appendTable(body);
    return head;
}

TableText* FitCol::regressionTable() const {
    auto* table = new TableText(count() + 5, 5);
    // An empty collection gives an empty table, with no title or header.
    if (empty()) return table;
    table->add("Linear Regressions");
    table->add("Dataset\tSlope\tSlopeSD\tIntercept\tInterceptSD\tVariable\t#points\tX1\tX2\t");
    table->add("------------\t------------\t------------\t------------\t------------\t----------"
               "\t----------\t------------\t------------");
    for (int i = 0; i < count(); ++i) {
        Str line;
        datasetAt(i)->regressionSummary(line);
        table->add(line.text());
    }
    return table;
}

Str& FitCol::dashLine(Str& text, char keep) {
    Str dashed = text;
    const int n = dashed.length();
    // Replaces every character except keep in a copy of the text; for example, "X0\tA\t" with keep
    // '\t' becomes "--\t-\t".
    std::string chars(dashed.text(), static_cast<std::size_t>(n));
    for (char& c : chars)
        if (c != keep) c = '-';
    text.assign(chars.c_str());
    return text;
}

void FitCol::sort(int mode, int parameter) {
    // For example, mode -3 with parameter 2 gives key = 2*256+3 = 515, negated to -515 and stored.
    // Then sortMode is 515 % 256 = 3, paramIndex is 515 / 256 = 2, and the datasets are
    // re-inserted from last to first.
    int key = parameter * 256 + std::abs(mode);
    if (mode < 0) key = -key;
    sortKey = key;
    const int sortMode = std::abs(key) % 256;
    int paramIndex = -1;
    // The index is clamped to the last parameter of dataset 0's model; a model with no parameters
    // gives -1, which parameterValue reads as 0.
    if (sortMode == 3) {
        paramIndex = std::abs(key) / 256;
        if (!empty()) {
            const int params = modelOf(0)->paramCount();
            if (paramIndex > params - 1) paramIndex = params - 1;
        }
    }
    ExpSorter sorter(*this, sortMode, paramIndex);
    for (int i = 0; i < count(); ++i) sorter.insert(at(i));
    // The datasets are re-added through insert, so each one after the first selects the current
    // model of the new first dataset. A key of 0 takes the reversed branch.
    items_.clear();
    if (key > 0) {
        for (int i = 0; i < sorter.count(); ++i) insert(sorter.at(i));
    } else {
        for (int i = sorter.count() - 1; i >= 0; --i) insert(sorter.at(i));
    }
}

ExpSorter::ExpSorter(const FitCol& datasets, int mode, int parameter)
    : SortedCollection(std::max(datasets.count(), 1), 0), datasets_(datasets), mode_(mode),
      parameter_(parameter) {
    setNotOwner(true);
}

namespace {

double parameterValue(const DataObject& d, int index) {
    const Equation& m = *d.currentModel();
    if (index < 0 || index >= m.paramCount()) return 0.0;
    return m.param(index)->value;
}

} // namespace

// Ties answer -1, so equality is never reported. Every mode other than 2 and 3, including 1,
// compares names byte-wise with strcmp.
int ExpSorter::compare(const void* key1, const void* key2) const {
    const auto* a = static_cast<const DataObject*>(key1);
    const auto* b = static_cast<const DataObject*>(key2);
    switch (mode_) {
    case 2:
        return a->variable > b->variable ? 1 : -1;
    case 3:
        return parameterValue(*a, parameter_) > parameterValue(*b, parameter_) ? 1 : -1;
    default:
        return std::strcmp(a->name.text(), b->name.text()) > 0 ? 1 : -1;
    }
}
