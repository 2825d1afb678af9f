#include "dataedit/ops/editorsession.h"

#include <cstring>

#include "core/experiment.h"
#include "core/xybas.h"
#include "dataedit/ops/datasetlock.h"
#include "dataedit/ops/undosession.h"

XYArrays& EditorSession::copyOf(XYBas* dataset) {
    auto& slot = copies_[dataset];
    if (!slot) {
        LockHold hold(session_.lock());
        slot = std::make_unique<XYArrays>(dataset);
    }
    return *slot;
}

bool EditorSession::isEdited(XYBas* dataset) const {
    auto it = edited_.find(dataset);
    return it != edited_.end() && it->second;
}

bool EditorSession::anyEdited() const {
    for (const auto& [d, on] : edited_)
        if (on) return true;
    return false;
}

bool EditorSession::commitTexts(XYBas& d, const char* name, const char* description,
                                const char* xUnit, const char* yUnit) {
    LockHold hold(session_.lock());
    bool changed = false;
    const auto commit = [&](Str& target, const char* text) {
        if (!text || std::strcmp(target.text(), text) == 0) return;
        target.assign(text);
        changed = true;
    };
    commit(d.name, name);
    commit(d.description, description);
    commit(d.xUnit, xUnit);
    commit(d.yUnit, yUnit);
    if (changed) session_.markChanged(&d);
    return changed;
}

int EditorSession::applyEdited() {
    LockHold hold(session_.lock());
    int count = 0;
    for (auto& [d, on] : edited_) {
        if (!on) continue;
        auto it = copies_.find(d);
        if (it != copies_.end() && it->second->applyTo(*d)) {
            session_.markChanged(d);
            ++count;
        }
        on = false;
    }
    return count;
}

void EditorSession::reload(XYBas* dataset) {
    LockHold hold(session_.lock());
    copies_[dataset] = std::make_unique<XYArrays>(dataset);
    edited_.erase(dataset);
}

void EditorSession::reloadAll() {
    LockHold hold(session_.lock());
    for (auto& [d, copy] : copies_) copy->load(d);
    edited_.clear();
}

void EditorSession::resync() {
    LockHold hold(session_.lock());
    const Experiment& e = session_.experiment();
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (e.indexOf(it->first) < 0) {
            edited_.erase(it->first);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}
