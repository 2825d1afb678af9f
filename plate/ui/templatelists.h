#pragma once

#include <cstdint>

#include "pmframe/pmlistbox.h"

class MicroPlTemplate;
class MPTemplates;

// The sample groups of one template, by name ("Control", "Sample 3"). The box never owns the
// template: taking another one lets go of the one shown before.
class TmplRecListBox : public PmListBox {
public:
    TmplRecListBox(int itemId, MicroPlTemplate* tmpl);

    bool itemText(int index, Str& text) override;
    // The previous template is never deleted, whatever freeOld says.
    void setItems(Collection* items, bool freeOld) override;

    MicroPlTemplate* shownTemplate() const;
    // The name of the record (a negative index: the current selection); empty without it.
    Str recordName(int index);
    // The value of the record (a negative index: the current selection); 0 without it.
    float recordValue(int index);
    // The record's value := value (an index outside the records: the current selection).
    void setRecordValue(float value, int index);
    // A dilution series of the shown template from the current selection; the records given a
    // value (0 without records).
    int dilute(float value, float factor, bool backward, bool linear);
    // The sample number at the current selection; 0 without records.
    uint8_t currentSample();

private:
    int indexOf(int index);
};

// The templates of a set as "Experiment <number>"; the chosen one is the current template.
class TemplateComboBox : public PmComboBox {
public:
    TemplateComboBox(int itemId, MPTemplates* set);

    bool itemText(int index, Str& text) override;
    // times copies of the current template (direction 1 columns, 2 rows); the box is refilled
    // when templates were added. The number added.
    int replicate(int times, int direction);
};

// The templates of a set as "Experiment <number>", several selectable.
class TemplateListBox : public PmListBox {
public:
    TemplateListBox(int itemId, MPTemplates* set);

    bool itemText(int index, Str& text) override;

private:
    MPTemplates* set_;
};
