/*
 * A modal dialog that edits the scale, mark, label and line settings of the axes in a list, one
 * axis at a time. The constructor fills the controls from the first axis's settings, and attach
 * shows that axis through transfer with no target. Picking another axis in the combo box validates
 * the shown values, stores them into the current axis under the graph's draw mutex, then shows the
 * picked axis. OK stores into the current axis. Cancel stores nothing, but axes already switched
 * away from keep what was stored into them. enableFields greys out the fields the current flags
 * leave unused, and shownSettings skips reading most of those fields.
 */
#include "graphics/axiseditor.h"

#include <utility>

#include "graphics/axis.h"
#include "graphics/graph.h"
#include "graphics/linesample.h"
#include "graphics/linetool.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmsem.h"
#include "platform/pmwin.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/pmcheckbox.h"
#include "resources/kalvorres.h"

// ---- AxisTitleBox ----

AxisTitleBox::AxisTitleBox(int itemId, GraphicList* axes, short current)
    : PmComboBox(itemId, axes, current) {}

// Fails for a missing list, an index outside it or a null item; otherwise the entry's text is the
// graphic's own describe text.
bool AxisTitleBox::itemText(int index, Str& text) {
    if (!items_ || index < 0 || index >= items_->count()) return false;
    auto* g = static_cast<Graphic*>(items_->at(index));
    if (!g) return false;
    g->describe(text);
    return true;
}

Axis* AxisTitleBox::selectedAxis() {
    // Before the window exists the box has no selection to ask for, so the index given to the
    // constructor is used instead.
    const int i = window() ? selection() : currentIndex();
    if (!items_ || i < 0 || i >= items_->count()) return nullptr;
    // Null when the entry is not an Axis, so callers must check the result.
    return dynamic_cast<Axis*>(static_cast<Graphic*>(items_->at(i)));
}

// ---- LinetypePanel ----

LinetypePanel::LinetypePanel(int itemId, int type, int width)
    : PmPanel(itemId, 211, 43, 87, 11), lineType(type), lineWidth(width) {}

// Draws a frame, insets it by 2 pixels for a white inside, then draws the line sample over the
// middle two thirds. For example, with the window from x 0 to 87, the inside runs from x 2 to 84,
// so w is 82 and the sample runs from x 15 to 70. Returns without drawing when no presentation
// space is given.
MRESULT LinetypePanel::onPaint() {
    const HPS hps = WinBeginPaint(window_, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    RECTL r{};
    WinQueryWindowRect(window_, &r);
    // A black frame, a white inside, the sample across its middle.
    POINTL a{r.xLeft, r.yBottom + 1}, b{r.xRight - 1, r.yTop - 2};
    GpiSetColor(hps, CLR_BLACK);
    GpiMove(hps, &a);
    GpiBox(hps, DRO_OUTLINEFILL, &b, 0, 0);
    a = {a.x + 2, a.y + 2};
    b = {b.x - 2, b.y - 2};
    GpiSetColor(hps, CLR_WHITE);
    GpiMove(hps, &a);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    const LONG w = b.x - a.x, y = a.y + (b.y - a.y) / 2;
    GpiSetColor(hps, CLR_BLACK);
    GpiSetLineType(hps, lineType);
    drawLineSample(hps, POINTL{a.x + w / 6, y}, POINTL{a.x + 5 * w / 6, y}, lineWidth);
    WinEndPaint(hps);
    return nullptr;
}

// ---- AxisEditor ----

bool AxisEditor::run(GraphicList* axes, Axis* first) {
    // Without a given axis the list's first item is used, but only when it is an Axis. The dialog
    // is refused for a missing list or a graphic of another kind, and the result is true only for
    // DID_OK.
    if (!first && axes && axes->count() > 0) first = dynamic_cast<Axis*>(axes->graphicAt(0));
    if (!first || first->kind() != Graphic::KindAxis || !axes) return false;
    AxisEditor editor(axes, first);
    return editor.runModal() == DID_OK;
}

AxisEditor::AxisEditor(GraphicList* axes, Axis* first)
    : PmDialog(DLG_AXISEDITOR, first ? first->windowHandle() : NULLHANDLE, nullptr), axes_(axes),
      current_(first) {
    // Each control starts from the first axis's settings. Each two-box check control takes a mask:
    // bit 1 is the axis side and bit 2 the opposite side.
    const AxisSettings s = first ? AxisSettings::of(*first) : AxisSettings{};
    const int index = axes && first ? axes->indexOf(first) : 0;
    addChild(axisBox_ = new AxisTitleBox(IDC_AE_AXES, axes, static_cast<short>(index)));
    addChild(lines_ = new PmCheckBox(IDC_AE_LINE, IDC_AE_OPPOSITE,
                                     (s.axisLine ? 1 : 0) | (s.oppositeLine ? 2 : 0)));
    // Positions take -25 to 125, interval counts 0 to 25, mark length -10 to 100, minor intervals
    // 0 to 100 and decimals 0 to 12.
    addChild(lowPosition_ = new LongInputline(IDC_AE_LOWPOS, s.lowPosition, -25, 125));
    addChild(highPosition_ = new LongInputline(IDC_AE_HIGHPOS, s.highPosition, -25, 125));
    addChild(scale_ = new PmRadioButtons(IDC_AE_LINEAR, IDC_AE_LOG, s.logarithmic ? 1 : 0));
    addChild(autoRange_ = new PmCheckBox(IDC_AE_AUTORANGE, s.autoRange ? 1 : 0));
    addChild(from_ = new FloatInputline(IDC_AE_FROM, static_cast<float>(s.from)));
    addChild(to_ = new FloatInputline(IDC_AE_TO, static_cast<float>(s.to)));
    addChild(majors_ = new PmCheckBox(IDC_AE_MAJORLINE, IDC_AE_MAJOROPPOSITE,
                                      (s.majorOnAxis ? 1 : 0) | (s.majorOnOpposite ? 2 : 0)));
    addChild(minors_ = new PmCheckBox(IDC_AE_MINORLINE, IDC_AE_MINOROPPOSITE,
                                      (s.minorOnAxis ? 1 : 0) | (s.minorOnOpposite ? 2 : 0)));
    addChild(autoInterval_ = new PmCheckBox(IDC_AE_AUTOINTERVAL, s.autoInterval ? 1 : 0));
    addChild(start_ = new FloatInputline(IDC_AE_START, static_cast<float>(s.start)));
    addChild(intervals_ = new LongInputline(IDC_AE_INTERVALS, s.intervals, 0, 25));
    addChild(length_ = new LongInputline(IDC_AE_LENGTH, s.length, -10, 100));
    addChild(minorIntervals_ = new LongInputline(IDC_AE_MINORS, s.minorIntervals, 0, 100));
    addChild(format_ = new PmRadioButtons(IDC_AE_FIXED, IDC_AE_SCIENTIFIC, s.scientific ? 1 : 0));
    addChild(decimals_ = new LongInputline(IDC_AE_DECIMALS, s.decimals, 0, 12));
    addChild(sample_ = new LinetypePanel(IDC_AE_SAMPLE, s.lineType, s.lineWidth));
}

AxisEditor::~AxisEditor() {
    // The window is destroyed here only if it still exists.
    if (window_ && WinIsWindow(anchorBlock(), window_)) WinDestroyWindow(window_);
}

void AxisEditor::attach() {
    PmDialog::attach();
    // Needed after the window exists, because the auto-format check box, the side labels and the
    // field greying are set only by show.
    transfer(nullptr, current_);
}

void AxisEditor::focusTo(int id) {
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(window_, static_cast<ULONG>(id)));
}

// The auto-format box has no child object, so its state is queried from the control by message.
bool AxisEditor::autoFormatChecked() const {
    return LONGFROMMR(
               WinSendDlgItemMsg(window_, IDC_AE_AUTOFORMAT, BM_QUERYCHECK, nullptr, nullptr)) != 0;
}

// Refills every control from the settings. It then renames the side boxes as bottom/top or
// left/right, and repaints the sample.
void AxisEditor::show(const AxisSettings& s, bool horizontal) {
    lines_->setMask((s.axisLine ? 1u : 0u) | (s.oppositeLine ? 2u : 0u));
    lowPosition_->setValue(s.lowPosition);
    highPosition_->setValue(s.highPosition);
    scale_->setChecked(s.logarithmic ? 1 : 0);
    autoRange_->setCheck(s.autoRange ? 1 : 0);
    from_->setValue(static_cast<float>(s.from));
    to_->setValue(static_cast<float>(s.to));
    majors_->setMask((s.majorOnAxis ? 1u : 0u) | (s.majorOnOpposite ? 2u : 0u));
    minors_->setMask((s.minorOnAxis ? 1u : 0u) | (s.minorOnOpposite ? 2u : 0u));
    autoInterval_->setCheck(s.autoInterval ? 1 : 0);
    start_->setValue(static_cast<float>(s.start));
    intervals_->setValue(s.intervals);
    length_->setValue(s.length);
    minorIntervals_->setValue(s.minorIntervals);
    WinSendDlgItemMsg(window_, IDC_AE_AUTOFORMAT, BM_SETCHECK, MPFROMSHORT(s.autoFormat ? 1 : 0),
                      nullptr);
    format_->setChecked(s.scientific ? 1 : 0);
    decimals_->setValue(s.decimals);
    sample_->lineType = s.lineType;
    sample_->lineWidth = s.lineWidth;
    if (sample_->window()) WinInvalidateRect(sample_->window(), nullptr, FALSE);
    setItemText(IDC_AE_LINE, horizontal ? "~Bottom" : "~Left");
    setItemText(IDC_AE_OPPOSITE, horizontal ? "T~op" : "~Right");
    setItemText(IDC_AE_MAJORLINE, horizontal ? "Bottom" : "Le~ft");
    setItemText(IDC_AE_MAJOROPPOSITE, horizontal ? "To~p" : "Rig~ht");
    setItemText(IDC_AE_MINORLINE, horizontal ? "Bottom" : "Left");
    setItemText(IDC_AE_MINOROPPOSITE, horizontal ? "Top" : "Right");
    // Done last so the greying follows the values just shown.
    enableFields();
}

// The interval start and count need a manual interval and at least one major mark side. The minor
// count needs a manual interval and at least one minor side.
void AxisEditor::enableFields() {
    lowPosition_->enable(lines_->isCheckedOf(IDC_AE_LINE));
    highPosition_->enable(lines_->isCheckedOf(IDC_AE_OPPOSITE));
    const bool manualRange = !autoRange_->isChecked();
    from_->enable(manualRange);
    to_->enable(manualRange);
    const bool manualInterval = !autoInterval_->isChecked();
    const bool majors = majors_->mask() != 0;
    start_->enable(manualInterval && majors);
    intervals_->enable(manualInterval && majors);
    minorIntervals_->enable(manualInterval && minors_->mask() != 0);
    const bool manualFormat = !autoFormatChecked();
    format_->enable(manualFormat);
    decimals_->enable(manualFormat);
}

AxisSettings AxisEditor::shownSettings() {
    // Starts from the current axis's stored settings, so any value that is not read keeps the
    // axis's value. For example, with the axis line unchecked the low position stays as stored.
    AxisSettings s = current_ ? AxisSettings::of(*current_) : AxisSettings{};
    const unsigned lines = static_cast<unsigned>(lines_->mask());
    s.axisLine = lines & 1;
    s.oppositeLine = lines & 2;
    long v = 0;
    if (s.axisLine && lowPosition_->getLong(v)) s.lowPosition = static_cast<int32_t>(v);
    if (s.oppositeLine && highPosition_->getLong(v)) s.highPosition = static_cast<int32_t>(v);
    s.logarithmic = scale_->checkedIndex() == 1;
    s.autoRange = autoRange_->isChecked();
    // From and to are read even with the automatic range; a field that gives no number leaves the
    // stored value.
    from_->getDouble(s.from);
    to_->getDouble(s.to);
    const unsigned majors = static_cast<unsigned>(majors_->mask());
    const unsigned minors = static_cast<unsigned>(minors_->mask());
    s.majorOnAxis = majors & 1;
    s.majorOnOpposite = majors & 2;
    s.minorOnAxis = minors & 1;
    s.minorOnOpposite = minors & 2;
    if (s.majorTicks()) {
        s.autoInterval = autoInterval_->isChecked();
        if (!s.autoInterval) {
            start_->getDouble(s.start);
            short n = 0;
            if (intervals_->getShort(n)) s.intervals = n;
        }
        short n = 0;
        if (length_->getShort(n)) s.length = n;
    }
    short n = 0;
    if (s.minorTicks() && minorIntervals_->getShort(n)) s.minorIntervals = n;
    s.autoFormat = autoFormatChecked();
    if (!s.autoFormat) {
        s.scientific = format_->checkedIndex() == 1;
        int d = 0;
        // Decimals are read only for the fixed format.
        if (!s.scientific && decimals_->getInt(d)) s.decimals = d;
    }
    // Line type and width come from the sample panel, which the line tool updates.
    s.lineType = sample_->lineType;
    s.lineWidth = sample_->lineWidth;
    return s;
}

// Returns the first field, in dialog order, that would be read but holds no number, or null when
// there is none.
CharsetInputline* AxisEditor::clearedField() {
    // The fields the settings are read from, in the order of the dialog.
    const unsigned majors = static_cast<unsigned>(majors_->mask());
    const bool manualInterval = majors != 0 && !autoInterval_->isChecked();
    const bool manualRange = !autoRange_->isChecked();
    const bool decimalsRead = !autoFormatChecked() && format_->checkedIndex() != 1;
    const std::pair<CharsetInputline*, bool> read[] = {
        {lowPosition_, lines_->isCheckedOf(IDC_AE_LINE)},
        {highPosition_, lines_->isCheckedOf(IDC_AE_OPPOSITE)},
        {from_, manualRange},
        {to_, manualRange},
        {start_, manualInterval},
        {intervals_, manualInterval},
        {length_, majors != 0},
        {minorIntervals_, minors_->mask() != 0},
        {decimals_, decimalsRead},
    };
    for (const auto& [field, isRead] : read)
        if (isRead && !field->holdsNumber()) return field;
    return nullptr;
}

bool AxisEditor::validate(int reason, Str& message) {
    if (!PmDialog::validate(reason, message)) return false;
    // A field the user cleared would be read as 0: refused as the fields refuse a bad number.
    if (CharsetInputline* field = clearedField()) {
        message.assign(field->invalidValueMessage().text());
        showValidationError(message);
        field->setFocus();
        return false;
    }
    AxisSettings::Field field = AxisSettings::Field::None;
    // The field named by check picks the focus: the interval start for Field::Start, the from
    // field for anything else.
    const char* complaint = shownSettings().check(field);
    if (!complaint) return true;
    WinMessageBox(HWND_DESKTOP, ownerWindow_, complaint, "Validation Error", 0, MB_OK | MB_ERROR);
    focusTo(field == AxisSettings::Field::Start ? IDC_AE_START : IDC_AE_FROM);
    message.assign(complaint);
    return false;
}

// Stores the shown settings into to, then shows from. A refused validation returns false before
// anything is shown, so the dialog stays on the same axis.
bool AxisEditor::transfer(Axis* to, Axis* from) {
    if (to) {
        Str message;
        if (!validate(1, message)) return false;
        const AxisSettings shown = shownSettings();
        // A thread drawing the plot reads the axes under the graph's draw mutex.
        const HMTX mutex = to->graph ? to->graph->drawMutex() : NULLHANDLE;
        // The wait has no limit. If the request fails, the settings are stored without the mutex,
        // and the mutex is released only when it was held.
        const bool held = mutex && WinRequestMutexSem(mutex, SEM_INDEFINITE_WAIT) == NO_ERROR;
        shown.storeInto(*to);
        if (held) DosReleaseMutexSem(mutex);
    }
    if (from) {
        current_ = from;
        show(AxisSettings::of(*from), from->horizontal());
    }
    return true;
}

// False, with nothing stored, when the shown settings are refused.
bool AxisEditor::ok(int) {
    return transfer(current_, nullptr);
}

// Stores nothing into the axis now shown.
bool AxisEditor::cancel(int) {
    return true;
}

MRESULT AxisEditor::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    // The label commands move the focus to the field beside each label.
    case IDC_AE_TITLELABEL:
        focusTo(IDC_AE_AXES);
        return nullptr;
    case IDC_AE_FROMLABEL:
        focusTo(IDC_AE_FROM);
        return nullptr;
    case IDC_AE_TOLABEL:
        focusTo(IDC_AE_TO);
        return nullptr;
    case IDC_AE_STARTLABEL:
        focusTo(IDC_AE_START);
        return nullptr;
    case IDC_AE_INTERVALSLABEL:
        focusTo(IDC_AE_INTERVALS);
        return nullptr;
    case IDC_AE_LENGTHLABEL:
        focusTo(IDC_AE_LENGTH);
        return nullptr;
    case IDC_AE_MINORSLABEL:
        focusTo(IDC_AE_MINORS);
        return nullptr;
    case IDC_AE_DECIMALSLABEL:
        focusTo(IDC_AE_DECIMALS);
        return nullptr;
    case IDC_AE_LINETYPES: {
        int type = sample_->lineType, width = sample_->lineWidth;
        // The sample changes and repaints only when the line tool returns true.
        if (LineTool::run(type, width)) {
            sample_->lineType = type;
            sample_->lineWidth = width;
            WinInvalidateRect(sample_->window(), nullptr, FALSE);
        }
        return nullptr;
    }
    // These commands are consumed without any action.
    case IDC_AE_EDIT:
    case IDC_AE_FONT:
        return nullptr;
    default:
        return PmDialog::onCommand(commandId, source);
    }
}

MRESULT AxisEditor::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    // Notifications sent while the dialog is being attached, or with no axis, go to the base
    // handler.
    if (attachPending() || !current_) return PmWinBase::onControl(itemId, notifyCode, mp2);
    switch (itemId) {
    case IDC_AE_AXES: {
        // reselecting_ blocks the change notice raised by this handler's own select call, which
        // would otherwise run transfer again.
        if (notifyCode != CBN_EFCHANGE || reselecting_) break;
        Axis* picked = axisBox_->selectedAxis();
        if (!picked || picked == current_) break;
        if (!transfer(current_, picked)) {
            // The shown settings were refused: back to the axis being edited.
            reselecting_ = true;
            axisBox_->select(axes_->indexOf(current_));
            reselecting_ = false;
        }
        return nullptr;
    }
    case IDC_AE_LINEAR:
    case IDC_AE_LOG: {
        if (notifyCode != BN_CLICKED) break;
        // Linear restores the axis's stored range. Log passes the typed range, with 0 for a field
        // that gives no number, through logarithmicRange for the current axis and shows the
        // result.
        if (scale_->checkedIndex() == 0) {
            from_->setValue(static_cast<float>(current_->from));
            to_->setValue(static_cast<float>(current_->to));
        } else {
            double from = 0, to = 0;
            from_->getDouble(from);
            to_->getDouble(to);
            logarithmicRange(*current_, from, to);
            from_->setValue(static_cast<float>(from));
            to_->setValue(static_cast<float>(to));
        }
        return nullptr;
    }
    case IDC_AE_LINE:
    case IDC_AE_OPPOSITE:
    case IDC_AE_AUTORANGE:
    case IDC_AE_MAJORLINE:
    case IDC_AE_MAJOROPPOSITE:
    case IDC_AE_MINORLINE:
    case IDC_AE_MINOROPPOSITE:
    case IDC_AE_AUTOINTERVAL:
    case IDC_AE_AUTOFORMAT:
        // These boxes decide which fields are read, so the greying is refreshed.
        enableFields();
        return nullptr;
    default:
        break;
    }
    return PmWinBase::onControl(itemId, notifyCode, mp2);
}
