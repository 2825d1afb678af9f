#include "dataedit/ops/combine.h"

#include <cmath>
#include <vector>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "core/spreadsums.h"
#include "dataedit/ops/datasetlock.h"
#include "dataedit/ops/indexcursor.h"
#include "dataedit/ops/undosession.h"
#include "foundation/basearray.h"

namespace {

// combineDatasets, where modelSource is the dataset whose models dest's models are (dest itself,
// or the first source of a new destination that starts as its copy): its models are pooled once.
bool combine(const std::vector<XYBas*>& group, XYBas* dest, const XYBas* modelSource, int mode,
             bool averageModels, Str& error) {
    const int n = static_cast<int>(group.size());
    bool doModels = averageModels && dynamic_cast<DataObject*>(dest) != nullptr;
    int maxCount = 0;
    const XYBas* ref = nullptr;
    for (XYBas* d : group) {
        if (!dynamic_cast<DataObject*>(d)) doModels = false;
        if (d->count() > maxCount) {
            maxCount = d->count();
            ref = d;
        }
    }
    if (!dest || !ref) {
        error.assign("Averaging Error:  All datasets are empty!");
        return false;
    }
    DoubleArray X(maxCount), A(maxCount), S(maxCount);
    for (int i = 0; i < maxCount; ++i) {
        X[i] = ref->x(i);
        A[i] = mode == COMBINE_MULTIPLY ? 1.0 : 0.0;
        S[i] = 0.0;
    }
    Collection models(8, 8);
    models.setNotOwner(true);
    // The errors of an average come from each point's values taken about the first of them, not
    // from sums of squares, which a level far above the spread swamps (equal datasets got errors
    // from rounding); a point whose values need it is walked once more (SpreadSums).
    const bool withErrors = mode == COMBINE_AVERAGE && n > 1;
    std::vector<SpreadSums> spread(withErrors ? static_cast<std::size_t>(maxCount) : 0);
    bool firstSource = true;
    for (XYBas* d : group) {
        if (doModels && d != modelSource) models.insert(&static_cast<DataObject*>(d)->models);
        // One walk over d's points as x rises, not a search from its start at every point.
        IndexCursor cursor(*d);
        for (int i = 0; i < maxCount; ++i) {
            const double v = d->y(cursor.indexOf(X[i]));
            if (mode == COMBINE_MULTIPLY) {
                A[i] *= v;
            } else {
                A[i] += v;
            }
            if (withErrors) {
                SpreadSums& s = spread[static_cast<std::size_t>(i)];
                if (firstSource) s.start(v);
                s.add(v);
            }
        }
        firstSource = false;
    }
    if (withErrors) {
        for (SpreadSums& s : spread) s.counted();
        // The points whose values need another walk, walked again while any does.
        std::vector<bool> again(spread.size());
        for (int walk = 0; walk < SpreadSums::MaxRefinements; ++walk) {
            bool any = false;
            for (std::size_t i = 0; i < spread.size(); ++i) any |= again[i] = spread[i].refine();
            if (!any) break;
            for (XYBas* d : group) {
                IndexCursor cursor(*d);
                for (int i = 0; i < maxCount; ++i) {
                    const double v = d->y(cursor.indexOf(X[i]));
                    if (again[static_cast<std::size_t>(i)])
                        spread[static_cast<std::size_t>(i)].addScaled(v);
                }
            }
            for (std::size_t i = 0; i < spread.size(); ++i)
                if (again[i]) spread[i].counted();
        }
    }
    if (mode == COMBINE_AVERAGE)
        for (int i = 0; i < maxCount; ++i) {
            if (withErrors) {
                // A missing value leaves its point without a spread: error 0, as always.
                const double sd = spread[static_cast<std::size_t>(i)].sd();
                S[i] = std::isnan(sd) ? 0.0 : sd;
            }
            A[i] /= n;
        }
    dest->setData(&X, &A);
    if (dest->xErrors.count() != dest->count()) dest->xErrors = DoubleArray();
    dest->yErrors = withErrors ? S : DoubleArray();
    if (doModels) static_cast<DataObject*>(dest)->models.averageModels(models);
    return true;
}

} // namespace

bool combineDatasets(const std::vector<XYBas*>& group, XYBas* dest, int mode, bool averageModels,
                     Str& error) {
    return combine(group, dest, dest, mode, averageModels, error);
}

bool valuesEqual(double a, double b) {
    const double d = 0.5 * std::fabs(a + b);
    if (d <= 0.0) return std::fabs(a - b) == 0.0;
    return std::fabs(a - b) / d < 0.001;
}

DataObject* newDestinationLike(const XYBas& first) {
    DataObject* dest = nullptr;
    if (const auto* o = dynamic_cast<const DataObject*>(&first))
        dest = new DataObject(*o);
    else {
        dest = new DataObject();
        dest->name = first.name;
        dest->description = first.description;
        dest->headerLines.assign(first.headerLines);
        dest->xUnit = first.xUnit;
        dest->yUnit = first.yUnit;
        dest->colour = first.colour;
        dest->flags = first.flags;
    }
    dest->xArray = DoubleArray();
    dest->yArray = DoubleArray();
    dest->xErrors = DoubleArray();
    dest->yErrors = DoubleArray();
    dest->omitted.freeAll();
    return dest;
}

int averageSum(UndoSession& session, const std::vector<XYBas*>& group, XYBas* dest,
               const char* newName, int mode, bool deleteAfter, bool averageModels, Str& error) {
    error.assign("");
    const bool toNew = dest == nullptr;
    if (toNew && (!newName || !*newName)) {
        error.assign("A name must be given for the new destination dataset.");
        return 0;
    }
    if (group.empty()) return 0;
    LockHold hold(session.lock());
    DataObject* created = toNew ? newDestinationLike(*group.front()) : nullptr;
    XYBas* target = toNew ? created : dest;
    if (!combine(group, target, toNew ? group.front() : dest, mode, averageModels, error)) {
        delete created;
        return 0;
    }
    int count = 0;
    if (deleteAfter)
        for (auto it = group.rbegin(); it != group.rend(); ++it)
            if (*it != target) {
                session.removeDataset(*it);
                ++count;
            }
    if (toNew) {
        created->name.assign(newName);
        session.appendDataset(created);
    } else {
        session.markChanged(dest);
        dest->flags |= DF_SHOWN;
    }
    return count + 1;
}

std::vector<ValueGroup> buildGroups(const Experiment& experiment) {
    std::vector<ValueGroup> groups;
    for (int k = 0; k < experiment.count(); ++k) {
        XYBas* d = experiment.dataset(k);
        const auto* o = dynamic_cast<const DataObject*>(d);
        const double v = o ? o->variable : 0.0;
        ValueGroup* found = nullptr;
        for (ValueGroup& g : groups)
            if (valuesEqual(g.value, v)) {
                found = &g;
                break;
            }
        if (found) {
            found->members.push_back(d);
            continue;
        }
        auto at = groups.begin();
        while (at != groups.end() && at->value <= v) ++at;
        groups.insert(at, ValueGroup{v, {d}});
    }
    return groups;
}

int autoAverage(UndoSession& session, const std::vector<double>& groupValues, bool toNew,
                const char* newName, bool deleteAfter, bool averageModels, Str& error) {
    error.assign("");
    if (groupValues.empty()) return 0;
    if (toNew && (!newName || !*newName)) {
        error.assign("A name must be given for new destination dataset(s).");
        return 0;
    }
    LockHold hold(session.lock());
    // Found by value in the experiment as it stands, so that neither an earlier group's deletions
    // nor its new dataset (which has the group's value) shifts the later ones.
    std::vector<ValueGroup> groups = buildGroups(session.experiment());
    std::vector<XYBas*> doomed;
    int count = 0;
    for (double value : groupValues) {
        const ValueGroup* g = nullptr;
        for (const ValueGroup& candidate : groups)
            if (valuesEqual(candidate.value, value)) g = &candidate;
        if (!g || g->members.empty()) continue;
        DataObject* created = toNew ? newDestinationLike(*g->members.front()) : nullptr;
        XYBas* dest = toNew ? created : g->members.front();
        Str failure;
        if (!combine(g->members, dest, g->members.front(), COMBINE_AVERAGE, averageModels,
                     failure)) {
            delete created;
            error = failure;
            continue;
        }
        if (deleteAfter) {
            for (XYBas* d : g->members) {
                session.markChanged(d);
                if (d != dest) doomed.push_back(d);
            }
        } else if (!toNew) {
            session.markChanged(dest);
        }
        if (toNew) {
            created->name.assign(newName);
            session.appendDataset(created);
        } else {
            dest->flags |= DF_SHOWN;
        }
        count += static_cast<int>(g->members.size());
    }
    for (XYBas* d : doomed) session.removeDataset(d);
    return count;
}
