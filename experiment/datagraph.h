#pragma once

#include <atomic>

#include "core/dcolbase.h"
#include "foundation/bitlist.h"
#include "graphics/graph.h"
#include "platform/pmdef.h"

class DataPlot;
class GrKey;
class GraphWindow;

// The graph of every window that shows datasets (class id 314, as Graph). It lists the datasets
// shown, in drawing order, without owning them, except those whose display flags carry DF_OWNED
// (derived curves): the graph deletes those when they are replaced and when it goes. It knows
// whether a large plot may be drawn on a worker thread and the mutex that guards the datasets (the
// experiment window's; 0 for none). Its plot is a DataPlot.
class DataGraph : public Graph {
public:
    // An empty graph of the window; with a collection, setDatasetsFrom (which deletes it).
    DataGraph(GraphWindow* window, DColBase* collection, bool threaded, HMTX mutex);
    // Stops a drawing pass and waits for it; deletes the owned datasets, then the graph.
    ~DataGraph() override;

    Plot* newPlot() override;
    // The datasets' mutex: the draw thread holds it while it reads the plot's axes.
    HMTX drawMutex() const override { return mutex_; }

    // clear; the name of c; addSelected (c).
    void setDatasets(DColBase& c);
    // Nothing for null; otherwise setDatasets (c), then c is deleted.
    void setDatasetsFrom(DColBase* c);
    // Appends c's selected datasets (the same objects), selects all, marks the owned ones and
    // repaints the window.
    void addSelected(DColBase& c);
    void addSelectedFrom(DColBase* c);
    // dropOwned, then the list emptied without deleting.
    void clear();
    // Deletes the owned datasets, last to first.
    void dropOwned();
    // owned bit i set for each dataset with DF_OWNED.
    void markOwned();

    // The key of the current plot (null before a plot was made).
    GrKey* key() const;
    // Key commands, each answering false without a plot. toggleKey: shown or hidden, the answer
    // whether it is shown now; homeKey: true when a moved key went home; keyOptions: the Key
    // Options dialog, true after OK (the key then shown); showKey: true when a hidden key was
    // shown. The window is repainted after every change.
    bool toggleKey();
    bool homeKey();
    bool keyOptions();
    bool showKey();
    bool isKeyShown() const;

    // The current plot as a DataPlot (null before one was made).
    DataPlot* dataPlot() const;
    // The datasets shown (a non-owning list). Read and change them only under the mutex.
    DColBase& datasets() { return datasets_; }
    const DColBase& datasets() const { return datasets_; }
    const Bitlist& owned() const { return owned_; }
    bool threaded() const { return threaded_; }
    HMTX mutex() const { return mutex_; }
    GraphWindow* window() const { return window_; }

    // Stops a drawing pass in either thread at its next point or dataset (refreshes clear it,
    // paints set it). Atomic: the draw thread reads it while the window's thread writes it.
    std::atomic<bool> keepDrawing{false};

    // Stops a draw thread's pass and waits until the thread has left the plot (it then draws
    // nothing more); the window's thread calls it before it replaces or deletes the datasets.
    void stopDrawing();

private:
    GraphWindow* window_;
    TempDatacol datasets_;
    Bitlist owned_;
    bool threaded_;
    HMTX mutex_;
};
