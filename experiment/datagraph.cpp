#include "experiment/datagraph.h"

#include "core/xybas.h"
#include "experiment/dataplot.h"
#include "experiment/drawthread.h"
#include "experiment/gkdlg.h"
#include "experiment/grkey.h"
#include "graphics/graphwindow.h"

DataGraph::DataGraph(GraphWindow* window, DColBase* collection, bool threaded, HMTX mutex)
    : Graph(window ? &window->host() : nullptr), window_(window), threaded_(threaded),
      mutex_(mutex) {
    if (collection) setDatasetsFrom(collection);
}

DataGraph::~DataGraph() {
    stopDrawing();
    dropOwned();
    datasets_.freeAll();
}

Plot* DataGraph::newPlot() {
    return new DataPlot(this);
}

DataPlot* DataGraph::dataPlot() const {
    return dynamic_cast<DataPlot*>(currentPlot);
}

void DataGraph::stopDrawing() {
    keepDrawing = false;
    DataPlot* plot = dataPlot();
    if (!plot || !plot->drawThread()) return;
    DrawThread* thread = plot->drawThread();
    // The thread checks keepDrawing at every point; once it has ended it touches the plot no
    // more. Its object stays listed with the window, which deletes it.
    thread->join();
    thread->detach();
    plot->threadEnded(thread);
}

void DataGraph::setDatasets(DColBase& c) {
    clear();
    datasets_.name.assign(c.name.text());
    addSelected(c);
}

void DataGraph::setDatasetsFrom(DColBase* c) {
    if (!c) return;
    setDatasets(*c);
    delete c;
}

void DataGraph::addSelected(DColBase& c) {
    for (int i = 0; i < c.count(); ++i)
        if (c.selection.test(static_cast<uint32_t>(i)) && c.at(i)) datasets_.insert(c.at(i));
    datasets_.selection.setSize(datasets_.count() + 1);
    for (int i = 0; i < datasets_.count(); ++i) datasets_.selection.set(static_cast<uint32_t>(i));
    markOwned();
    if (window_) window_->invalidate();
}

void DataGraph::addSelectedFrom(DColBase* c) {
    if (!c) return;
    addSelected(*c);
    delete c;
}

void DataGraph::clear() {
    dropOwned();
    datasets_.freeAll();
    owned_.clearAll();
}

void DataGraph::dropOwned() {
    for (int i = datasets_.count() - 1; i >= 0; --i) {
        if (!owned_.test(static_cast<uint32_t>(i))) continue;
        BaseObj* dataset = datasets_.at(i);
        datasets_.atRemove(i);
        delete dataset;
    }
    owned_.clearAll();
}

void DataGraph::markOwned() {
    const auto n = static_cast<uint32_t>(datasets_.count());
    if (owned_.highest() < n) owned_.setSize(static_cast<int>(n));
    owned_.clearAll();
    for (int i = 0; i < datasets_.count(); ++i) {
        const XYBas* d = datasets_.dataset(i);
        if (d && (d->flags & DF_OWNED)) owned_.set(static_cast<uint32_t>(i));
    }
}

GrKey* DataGraph::key() const {
    DataPlot* plot = dataPlot();
    return plot ? plot->key() : nullptr;
}

bool DataGraph::toggleKey() {
    GrKey* k = key();
    if (!k) return false;
    k->toggle();
    if (window_) window_->invalidate();
    return k->isVisible();
}

bool DataGraph::homeKey() {
    GrKey* k = key();
    if (!k || !k->home()) return false;
    if (window_) window_->invalidate();
    return true;
}

bool DataGraph::keyOptions() {
    GrKey* k = key();
    if (!k || !GKDlg::run(k, window_ ? window_->frame() : 0)) return false;
    if (window_) window_->invalidate();
    return true;
}

bool DataGraph::showKey() {
    GrKey* k = key();
    if (!k || !k->show()) return false;
    if (window_) window_->invalidate();
    return true;
}

bool DataGraph::isKeyShown() const {
    const GrKey* k = key();
    return k && k->isVisible();
}
