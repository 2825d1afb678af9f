#include "dataedit/ops/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/dataobject.h"
#include "core/dcevaluator.h"
#include "core/experiment.h"
#include "dataedit/ops/datasetcopy.h"
#include "dataedit/ops/datasetlock.h"
#include "dataedit/ops/undosession.h"
#include "foundation/collection.h"

void splitTarget(Str& text, bool& isX) {
    const char* t = text.text();
    const char* eq = std::strchr(t, '=');
    const char* x = std::strpbrk(t, "xX");
    isX = eq && x && x < eq;
    if (eq) {
        Str rest(eq + 1);
        text = rest;
    }
}

Str transformedName(const char* name, const char* suffix) {
    std::string s = name ? name : "";
    const size_t slash = s.find_last_of("/\\:");
    const size_t dot = s.find_last_of('.');
    const bool extension =
        dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    s.insert(extension ? dot : s.size(), suffix ? suffix : "");
    return Str(s.c_str());
}

std::vector<XYBas*> auxiliaryList(const UndoSession& session, const std::vector<XYBas*>& others) {
    LockHold hold(session.lock());
    std::vector<XYBas*> list;
    const Experiment& e = session.experiment();
    for (int i = 0; i < e.count(); ++i) list.push_back(e.dataset(i));
    list.insert(list.end(), others.begin(), others.end());
    return list;
}

namespace {

// A non-owning collection over the list, for the evaluator's x(n) and y(n).
std::unique_ptr<Collection> viewOf(const std::vector<XYBas*>& list) {
    auto c = std::make_unique<Collection>(static_cast<int>(list.size()) + 1, 8);
    c->setNotOwner(true);
    for (XYBas* d : list) c->insert(d);
    return c;
}

// The y range updateRange gives (the first value exact, the others rounded to single
// precision), gathered a block at a time. Rounding to single precision keeps the order of the
// values, so the rest's extremes are taken in double precision (four running pairs, so that the
// loop vectorises without conversions) and rounded once at the end; values that are not numbers
// are passed over, as updateRange passes them (a missing first value is left to updateRange).
struct YRange {
    double first = 0.0;
    double lo[4], hi[4];

    explicit YRange(double firstValue) : first(firstValue) {
        for (int k = 0; k < 4; ++k) {
            lo[k] = std::numeric_limits<double>::infinity();
            hi[k] = -std::numeric_limits<double>::infinity();
        }
    }
    // The running extremes are locals (kept in the members, they would be stored back at every
    // step). The compiler does not turn the comparisons into min and max instructions on its own;
    // SSE2's minpd and maxpd are exactly w < lo ? w : lo and w > hi ? w : hi.
    void add(const double* y, int n) {
        int i = 0;
#if defined(__SSE2__)
        __m128d lo01 = _mm_loadu_pd(lo), lo23 = _mm_loadu_pd(lo + 2);
        __m128d hi01 = _mm_loadu_pd(hi), hi23 = _mm_loadu_pd(hi + 2);
        for (; i + 4 <= n; i += 4) {
            const __m128d w01 = _mm_loadu_pd(y + i), w23 = _mm_loadu_pd(y + i + 2);
            lo01 = _mm_min_pd(w01, lo01);
            lo23 = _mm_min_pd(w23, lo23);
            hi01 = _mm_max_pd(w01, hi01);
            hi23 = _mm_max_pd(w23, hi23);
        }
        _mm_storeu_pd(lo, lo01), _mm_storeu_pd(lo + 2, lo23);
        _mm_storeu_pd(hi, hi01), _mm_storeu_pd(hi + 2, hi23);
#endif
        double l0 = lo[0], l1 = lo[1], l2 = lo[2], l3 = lo[3];
        double h0 = hi[0], h1 = hi[1], h2 = hi[2], h3 = hi[3];
        for (; i + 4 <= n; i += 4) {
            const double w0 = y[i], w1 = y[i + 1], w2 = y[i + 2], w3 = y[i + 3];
            l0 = w0 < l0 ? w0 : l0;
            l1 = w1 < l1 ? w1 : l1;
            l2 = w2 < l2 ? w2 : l2;
            l3 = w3 < l3 ? w3 : l3;
            h0 = w0 > h0 ? w0 : h0;
            h1 = w1 > h1 ? w1 : h1;
            h2 = w2 > h2 ? w2 : h2;
            h3 = w3 > h3 ? w3 : h3;
        }
        for (; i < n; ++i) {
            const double w = y[i];
            l0 = w < l0 ? w : l0;
            h0 = w > h0 ? w : h0;
        }
        lo[0] = l0, lo[1] = l1, lo[2] = l2, lo[3] = l3;
        hi[0] = h0, hi[1] = h1, hi[2] = h2, hi[3] = h3;
    }
    double min() const {
        double m = lo[0];
        for (int k = 1; k < 4; ++k) m = lo[k] < m ? lo[k] : m;
        const double rounded = static_cast<float>(m);
        return rounded < first ? rounded : first;
    }
    double max() const {
        double m = hi[0];
        for (int k = 1; k < 4; ++k) m = hi[k] > m ? hi[k] : m;
        const double rounded = static_cast<float>(m);
        return rounded > first ? rounded : first;
    }
};

// Points per evaluation call: the values are still in the first-level cache when their range is
// taken. The range stays below the core's threshold for sharing among threads: on a machine busy
// with other work, waiting for the threads of each call costs more than they save.
constexpr int chunkPoints = 1 << 12;

// Evaluates the tree at points 0..n-1 into values, taking their y range on the way. False at the
// first point that fails (the tree then holds the error).
bool evaluateAll(TopNode& tree, int& index, int n, double* values, YRange& range) {
    for (int start = 0; start < n; start += chunkPoints) {
        const int end = std::min(n, start + chunkPoints);
        if (!tree.evaluateRange(&index, start, end - 1, values + start)) return false;
        if (start == 0) range = YRange(values[0]);
        range.add(values + start + (start == 0 ? 1 : 0), end - start - (start == 0 ? 1 : 0));
    }
    return true;
}

// The values become the dataset's y without a copy; its former y array goes back into values
// (the session's scratch array) for the next use. The range gathered during the evaluation is
// the one updateRange gives for the datasets whose y accessor reads the array.
void takeY(XYBas& d, DoubleArray& values, const YRange& range) {
    DoubleArray former = std::move(d.yArray);
    d.yArray = std::move(values);
    values = std::move(former);
    // A missing first value is left out of the range, which then starts from the first number
    // at full precision: updateRange finds it.
    if ((typeid(d) == typeid(DataObject) || typeid(d) == typeid(XYData)) &&
        !std::isnan(range.first)) {
        d.yMin = range.min();
        d.yMax = range.max();
    } else {
        d.updateRange();
    }
}

} // namespace

bool parseTransform(const char* text, const std::vector<XYBas*>& list, std::string& output) {
    auto view = viewOf(list);
    int index = 0;
    std::ostringstream trace;
    DCListEvaluator evaluator(view.get(), 0, &index);
    evaluator.setTraceStream(&trace);
    Str body(text);
    bool isX = false;
    splitTarget(body, isX);
    std::unique_ptr<TopNode> tree(evaluator.parse(body.text()));
    if (tree) {
        trace << "Parsing successful.\n";
    } else {
        int code = 0;
        Str error;
        evaluator.errorInfo(code, error);
        trace << "Parsing failed.\n"
              << "Error: " << error.text() << "\n";
    }
    output = trace.str();
    return tree != nullptr;
}

int transformDatasets(UndoSession& session, const std::vector<int>& positions, const char* text,
                      const std::vector<XYBas*>& list, bool toNew, const char* suffix,
                      std::string& output, int& errors) {
    errors = 0;
    Str body(text);
    bool isX = false;
    splitTarget(body, isX);
    LockHold hold(session.lock());
    auto view = viewOf(list);
    Experiment& e = session.experiment();
    // Every dataset is evaluated against the values as they were before any is written: an
    // expression that reads a selected dataset (y/y(0) with dataset 0 among the sources) would
    // otherwise read what this run already wrote into it.
    struct Result {
        int position;
        DoubleArray values;
        YRange range{0.0};
    };
    std::vector<Result> results;
    results.reserve(positions.size());
    for (int p : positions) {
        if (p < 0 || p >= e.count() || p >= view->count()) continue;
        XYBas* d = e.dataset(p);
        int index = 0;
        DCListEvaluator evaluator(view.get(), p, &index);
        std::unique_ptr<TopNode> tree(evaluator.parse(body.text()));
        if (!tree || !tree->isValid()) continue;
        const int n = d->count();
        Result result{p, {}, YRange(0.0)};
        // The first result reuses the session's array (a single dataset allocates nothing).
        if (results.empty()) result.values = std::move(session.scratch());
        if (result.values.count() != n) result.values = DoubleArray(n);
        if (!evaluateAll(*tree, index, n, result.values.data(), result.range)) {
            Str error;
            tree->errorText(error);
            output += "\nError:  ";
            output += error.text();
            output += "\n";
            ++errors;
            if (results.empty()) session.scratch() = std::move(result.values);
            continue;
        }
        results.push_back(std::move(result));
    }
    for (Result& r : results) {
        XYBas* d = e.dataset(r.position);
        XYBas* dest = d;
        if (toNew) {
            auto* o = dynamic_cast<DataObject*>(d);
            auto* copy = o ? new DataObject(*o) : new DataObject();
            if (!o) copyDatasetInto(*copy, *d);
            copy->name = transformedName(d->name.text(), suffix);
            dest = copy;
        }
        if (isX)
            dest->setData(&r.values, nullptr);
        else
            takeY(*dest, r.values, r.range);
        if (toNew)
            session.appendDataset(static_cast<DataObject*>(dest));
        else
            session.markChanged(d);
    }
    // An array that came back from the first dataset is the next run's.
    if (!results.empty()) session.scratch() = std::move(results.front().values);
    return static_cast<int>(results.size());
}
