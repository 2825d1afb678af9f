#include "dataedit/ops/transform.h"

#include <cstring>
#include <memory>
#include <sstream>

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
    int count = 0;
    for (int p : positions) {
        if (p < 0 || p >= e.count() || p >= view->count()) continue;
        XYBas* d = e.dataset(p);
        int index = 0;
        DCListEvaluator evaluator(view.get(), p, &index);
        std::unique_ptr<TopNode> tree(evaluator.parse(body.text()));
        if (!tree || !tree->isValid()) continue;
        const int n = d->count();
        DoubleArray values(n);
        if (n > 0 && !tree->evaluateRange(&index, 0, n - 1, values.data())) {
            Str error;
            tree->errorText(error);
            output += "\nError:  ";
            output += error.text();
            output += "\n";
            ++errors;
            continue;
        }
        XYBas* dest = d;
        if (toNew) {
            auto* o = dynamic_cast<DataObject*>(d);
            auto* copy = o ? new DataObject(*o) : new DataObject();
            if (!o) copyDatasetInto(*copy, *d);
            copy->name = d->name + (suffix ? suffix : "");
            dest = copy;
        }
        if (isX)
            dest->setData(&values, nullptr);
        else
            dest->setData(nullptr, &values);
        if (toNew)
            session.appendDataset(static_cast<DataObject*>(dest));
        else
            session.markChanged(d);
        ++count;
    }
    return count;
}
