#pragma once

// Experiment windows on the headless backend: a message queue on the test thread, experiments of
// generated datasets, and waits that pump messages until a condition holds.

#include <functional>
#include <string>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "experiment/datagraph.h"
#include "experiment/expwindow.h"
#include "graphics/graphicsclasses.h"
#include "pmframe/tests/windowsupport.h"

namespace exptest {

using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

// A dataset of n points, x = i, y = f(i), shown with a line.
inline DataObject* generated(const char* name, int n, const std::function<double(int)>& f) {
    ensureCoreStartup();
    auto* d = new DataObject();
    d->name = name;
    DoubleArray xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        xs[i] = i;
        ys[i] = f(i);
    }
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    d->models.resetWindows();
    return d;
}

// An experiment under the name with the datasets, not modified.
inline Experiment* experimentOf(const char* name, std::initializer_list<DataObject*> datasets) {
    ensureCoreStartup();
    auto* e = new Experiment();
    e->name = name;
    for (DataObject* d : datasets) e->insert(d);
    e->selection.setSize(e->count() + 1);
    e->modified = 0;
    return e;
}

// Waits until the window has no job left and its messages are handled.
inline bool settle(ExpWindow& w) {
    pumpWaiting(); // the posted commands start their jobs
    const bool done = pumpUntil([&] { return w.threads().count() == 0; });
    pumpWaiting();
    return done;
}

} // namespace exptest
