/*
 * Keeps the main window's experiment windows as ExpWindowLink pointers in the order they
 * registered, and answers questions about them. The owning flag, fixed at construction, decides
 * whether remove and destruction delete the links; take hands a link out without deleting it in
 * either case. Queries by experiment first build the experiments() list, which has null for a
 * window without one, and pass it to the shared query helpers. The other* answers are new objects
 * that the caller owns, and otherWindows returns a non-owning list, so deleting it leaves the
 * windows alive.
 */
#include "shell/expwinlist.h"

#include <algorithm>
#include <strings.h>

#include "core/dcolbase.h"
#include "core/experiment.h"
#include "foundation/stringcol.h"
#include "platform/pmstyles.h"
#include "platform/pmwin.h"

void ExpWindowLink::collectWindows(std::vector<HWND>& into, bool) {
    // A window without a frame adds nothing, and the tool flag is not used here.
    if (const HWND f = frame()) into.push_back(f);
}

void ExpWindowLink::activate() {
    const HWND f = frame();
    if (!f) return;
    WinSetWindowPos(f, HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE | SWP_SHOW | SWP_ZORDER);
    const HWND client = WinWindowFromID(f, FID_CLIENT);
    // Focus goes to the frame's client window when it has one, and to the frame itself otherwise.
    WinSetFocus(HWND_DESKTOP, client ? client : f);
}

Str ExpWindowLink::experimentName() const {
    const Experiment* e = experiment();
    return e ? Str(e->name.text()) : Str("");
}

ExpWinList::~ExpWinList() {
    if (!owning_) return;
    // Each window may still talk to the main window while it goes, so the list shrinks first.
    while (!windows_.empty()) {
        ExpWindowLink* last = windows_.back();
        windows_.pop_back();
        delete last;
    }
}

ExpWindowLink* ExpWinList::at(int i) const {
    return i >= 0 && i < count() ? windows_[static_cast<size_t>(i)] : nullptr;
}

int ExpWinList::indexOf(const ExpWindowLink* window) const {
    const auto it = std::find(windows_.begin(), windows_.end(), window);
    return it == windows_.end() ? -1 : static_cast<int>(it - windows_.begin());
}

void ExpWinList::add(ExpWindowLink* window) {
    // The membership check keeps each link listed once, so an owning list never deletes the same
    // link twice.
    if (window && indexOf(window) < 0) windows_.push_back(window);
}

bool ExpWinList::remove(ExpWindowLink* window) {
    const int i = indexOf(window);
    if (i < 0) return false;
    windows_.erase(windows_.begin() + i);
    if (owning_) delete window;
    return true;
}

ExpWindowLink* ExpWinList::take(int i) {
    ExpWindowLink* window = at(i);
    // The entry is erased only when at() found it, so an index outside the list changes nothing
    // and gives null.
    if (window) windows_.erase(windows_.begin() + i);
    return window;
}

Experiment* ExpWinList::experimentAt(int i) const {
    const ExpWindowLink* window = at(i);
    return window ? window->experiment() : nullptr;
}

ExperimentList ExpWinList::experiments() const {
    ExperimentList list;
    for (const ExpWindowLink* window : windows_) list.push_back(window->experiment());
    return list;
}

bool ExpWinList::isOpen(const char* name) const {
    return isExperimentOpen(experiments(), name);
}

ExpWindowLink* ExpWinList::windowOf(const char* name) const {
    if (!name || !*name) return nullptr;
    for (ExpWindowLink* window : windows_) {
        const Experiment* e = window ? window->experiment() : nullptr;
        // Null entries are skipped, and a window without an experiment never matches.
        if (e && strcasecmp(e->name.text(), name) == 0) return window;
    }
    return nullptr;
}

ExpWindowLink* ExpWinList::neighbour(ExpWindowLink* window, int step) const {
    const int i = indexOf(window);
    if (i < 0) return window;
    return at(neighbourIndex(i, count(), step));
}

Stringcol* ExpWinList::otherExperimentNames(const ExpWindowLink* window) const {
    return ::otherExperimentNames(experiments(), window ? window->experiment() : nullptr);
}

ExpWinList* ExpWinList::otherWindows(const ExpWindowLink* window) const {
    auto* others = new ExpWinList(false);
    for (ExpWindowLink* w : windows_)
        if (w != window) others->add(w);
    return others;
}

Collection* ExpWinList::otherExperiments(const Experiment* experiment) const {
    return ::otherExperiments(experiments(), experiment);
}

TempDatacol* ExpWinList::otherDatasets(const Experiment* experiment) const {
    return ::otherDatasets(experiments(), experiment);
}
