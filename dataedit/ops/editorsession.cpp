#include "dataedit/ops/editorsession.h"

#include <cstring>

#include "core/experiment.h"
#include "core/xybas.h"
#include "dataedit/ops/datasetlock.h"
#include "dataedit/ops/undosession.h"

EditorSession::Copy* EditorSession::find(const XYBas* dataset) {
    auto it = dataset ? copies_.find(dataset->serial()) : copies_.end();
    return it != copies_.end() && it->second.dataset.is(dataset) ? &it->second : nullptr;
}

const EditorSession::Copy* EditorSession::find(const XYBas* dataset) const {
    return const_cast<EditorSession*>(this)->find(dataset);
}

XYArrays& EditorSession::copyOf(XYBas* dataset) {
    Copy& slot = copies_[dataset->serial()];
    if (!slot.points) {
        LockHold hold(session_.lock());
        slot.dataset = HeldDataset(dataset);
        slot.points = std::make_unique<XYArrays>(dataset);
    }
    return *slot.points;
}

void EditorSession::markEdited(XYBas* dataset) {
    if (Copy* c = find(dataset)) c->edited = true;
}

bool EditorSession::isEdited(XYBas* dataset) const {
    const Copy* c = find(dataset);
    return c && c->edited;
}

bool EditorSession::anyEdited() const {
    for (const auto& [serial, c] : copies_)
        if (c.edited) return true;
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
    const Experiment& e = session_.experiment();
    int count = 0;
    for (auto& [serial, c] : copies_) {
        if (!c.edited) continue;
        if (c.dataset.indexIn(e) >= 0 && c.points->applyTo(*c.dataset.dataset)) {
            session_.markChanged(c.dataset.dataset);
            ++count;
        }
        c.edited = false;
    }
    return count;
}

void EditorSession::reload(XYBas* dataset) {
    LockHold hold(session_.lock());
    Copy& c = copies_[dataset->serial()];
    c.dataset = HeldDataset(dataset);
    c.points = std::make_unique<XYArrays>(dataset);
    c.edited = false;
}

void EditorSession::reloadAll() {
    LockHold hold(session_.lock());
    const Experiment& e = session_.experiment();
    for (auto it = copies_.begin(); it != copies_.end();) {
        Copy& c = it->second;
        c.edited = false;
        if (c.dataset.indexIn(e) < 0) {
            it = copies_.erase(it);
            continue;
        }
        c.points->load(c.dataset.dataset);
        ++it;
    }
}

void EditorSession::resync() {
    LockHold hold(session_.lock());
    const Experiment& e = session_.experiment();
    std::erase_if(copies_, [&e](const auto& entry) { return entry.second.dataset.indexIn(e) < 0; });
}
