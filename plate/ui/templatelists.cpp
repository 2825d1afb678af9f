#include "plate/ui/templatelists.h"

#include <string>

#include "plate/microtemplate.h"
#include "plate/mptemplates.h"
#include "shell/templaterec.h"

namespace {

bool experimentText(const MPTemplates* set, int index, Str& text) {
    if (!set || index < 0 || index >= set->count()) return false;
    text = ("Experiment " + std::to_string(set->templateAt(index)->number)).c_str();
    return true;
}

} // namespace

TmplRecListBox::TmplRecListBox(int itemId, MicroPlTemplate* tmpl)
    : PmListBox(itemId, tmpl, false) {}

MicroPlTemplate* TmplRecListBox::shownTemplate() const {
    return static_cast<MicroPlTemplate*>(items());
}

bool TmplRecListBox::itemText(int index, Str& text) {
    const MicroPlTemplate* t = shownTemplate();
    if (!t || index < 0 || index >= t->count()) return false;
    text = t->recordAt(index)->name;
    return true;
}

void TmplRecListBox::setItems(Collection* items, bool) {
    // The template belongs to its set.
    PmListBox::setItems(items, false);
}

int TmplRecListBox::indexOf(int index) {
    const MicroPlTemplate* t = shownTemplate();
    if (!t) return -1;
    if (index < 0 || index >= t->count()) index = selection();
    return index >= 0 && index < t->count() ? index : -1;
}

Str TmplRecListBox::recordName(int index) {
    const int i = indexOf(index);
    return i < 0 ? Str("") : shownTemplate()->recordAt(i)->name;
}

float TmplRecListBox::recordValue(int index) {
    const int i = indexOf(index);
    return i < 0 ? 0.0f : shownTemplate()->recordAt(i)->value;
}

void TmplRecListBox::setRecordValue(float value, int index) {
    const int i = indexOf(index);
    if (i >= 0) shownTemplate()->recordAt(i)->value = value;
}

int TmplRecListBox::dilute(float value, float factor, bool backward, bool linear) {
    const int i = indexOf(-1);
    if (i < 0) return 0;
    return shownTemplate()->dilute(i, value, factor, backward, linear);
}

uint8_t TmplRecListBox::currentSample() {
    const int i = indexOf(-1);
    return i < 0 ? 0 : shownTemplate()->recordAt(i)->sampleNumber;
}

TemplateComboBox::TemplateComboBox(int itemId, MPTemplates* set) : PmComboBox(itemId, set, 0) {}

bool TemplateComboBox::itemText(int index, Str& text) {
    return experimentText(static_cast<MPTemplates*>(items()), index, text);
}

int TemplateComboBox::replicate(int times, int direction) {
    auto* set = static_cast<MPTemplates*>(items());
    if (!set) return 0;
    const int index = selection();
    if (index < 0 || index >= set->count()) return 0;
    const int added = set->replicate(index, times, direction);
    if (added > 0) refill();
    return added;
}

TemplateListBox::TemplateListBox(int itemId, MPTemplates* set)
    : PmListBox(itemId, set, true), set_(set) {}

bool TemplateListBox::itemText(int index, Str& text) {
    return experimentText(set_, index, text);
}
