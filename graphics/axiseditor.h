#pragma once

#include "graphics/axissettings.h"
#include "graphics/graphiclist.h"
#include "pmframe/pmdialog.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmpanel.h"

class Axis;
class CharsetInputline;
class FloatInputline;
class LongInputline;
class PmCheckBox;
class PmRadioButtons;

// The combo box of the axes an axis editor edits, each shown as "Axis: " and its title.
class AxisTitleBox : public PmComboBox {
public:
    AxisTitleBox(int itemId, GraphicList* axes, short current);
    bool itemText(int index, Str& text) override;
    // The axis of the selected entry, or null.
    Axis* selectedAxis();
};

// The sample of the axis lines: a line in the chosen type and width.
class LinetypePanel : public PmPanel {
public:
    LinetypePanel(int itemId, int lineType, int lineWidth);
    MRESULT onPaint() override;
    int lineType;
    int lineWidth;
};

// The modal "Axis Editor" (dialog 1200) over the axes of a graph: which axis lines are drawn and
// where, the scale and range, the ticks and their intervals, the label format and the line type
// and width. Switching to another axis stores the shown settings into the axis left; OK stores
// them into the shown axis, Cancel leaves it alone.
class AxisEditor : public PmDialog {
public:
    // first null: the list's first element. Only for an axis (kind 10); true on OK.
    static bool run(GraphicList* axes, Axis* first);

    AxisEditor(GraphicList* axes, Axis* first);
    ~AxisEditor() override;

    void attach() override;
    // Stores the shown settings into `to` (false, nothing stored, when they are refused), then
    // shows `from`, which becomes the current axis. Either may be null.
    bool transfer(Axis* to, Axis* from);
    // The controls' own checks, then that no field the settings are read from was left without
    // a number ("Invalid value: "), then the settings' (a logarithmic range not above 0, given
    // tick steps that do not advance): the "Validation Error" box and the focus to the field.
    bool validate(int reason, Str& message) override;
    bool ok(int source) override;
    bool cancel(int source) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;

    // What the controls show, read as the editor stores it.
    AxisSettings shownSettings();
    Axis* currentAxis() const { return current_; }

private:
    void show(const AxisSettings& s, bool horizontal);
    void enableFields();
    bool autoFormatChecked() const;
    void focusTo(int id);
    // The first field whose value the shown settings would be read from and that holds no
    // number (a cleared field), or null.
    CharsetInputline* clearedField();

    GraphicList* axes_;
    Axis* current_;
    bool reselecting_ = false;
    AxisTitleBox* axisBox_ = nullptr;
    PmCheckBox* lines_ = nullptr;
    LongInputline* lowPosition_ = nullptr;
    LongInputline* highPosition_ = nullptr;
    PmRadioButtons* scale_ = nullptr;
    PmCheckBox* autoRange_ = nullptr;
    FloatInputline* from_ = nullptr;
    FloatInputline* to_ = nullptr;
    PmCheckBox* majors_ = nullptr;
    PmCheckBox* minors_ = nullptr;
    PmCheckBox* autoInterval_ = nullptr;
    FloatInputline* start_ = nullptr;
    LongInputline* intervals_ = nullptr;
    LongInputline* length_ = nullptr;
    LongInputline* minorIntervals_ = nullptr;
    PmRadioButtons* format_ = nullptr;
    LongInputline* decimals_ = nullptr;
    LinetypePanel* sample_ = nullptr;
};
