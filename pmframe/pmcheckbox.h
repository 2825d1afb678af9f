#pragma once

#include "foundation/basearray.h"
#include "pmframe/pmcontrol.h"

// One check box, or a run of check boxes with consecutive ids read and written as a bit mask
// (bit k stands for item first + k, at most 32 boxes).
class PmCheckBox : public PmControl {
public:
    // One box with its check state (0, 1, or 2 for an undetermined three-state box).
    PmCheckBox(int itemId, int state);
    // The run firstId..lastId with the mask.
    PmCheckBox(int firstId, int lastId, int mask);

    // Every box of the run (the disabled state is not kept, so attach does not re-apply it).
    void enable(bool on) override;
    // PmWinBase::attach, then the stored mask (a run) or check state (one box).
    void attach() override;

    void setCheck(int state);
    void setCheckOf(int itemId, int state);
    // Checked or undetermined.
    bool isChecked() const;
    bool isCheckedOf(int itemId) const;
    // The BM_QUERYCHECK answer: 0, 1 or 2.
    int checkStateOf(int itemId) const;
    // Item first + k checked exactly when bit k is set; the value becomes the mask.
    void setMask(unsigned mask);
    // The OR of bit k over the boxes first + k that are checked (or undetermined); stored.
    int mask();
    // One entry per box of the run: its check state.
    void getStates(BaseArray<uint8_t>& states) const;
    // Box first + k from entry k, for as many entries as there are boxes.
    void setStates(const BaseArray<uint8_t>& states);

    int value() const { return value_; }
    int lastId() const { return lastId_; }

private:
    int boxCount() const { return lastId_ - static_cast<int>(itemId_) + 1; }
    HWND boxWindow(int itemId) const;

    int value_;
    int lastId_;
};

// A group of radio buttons with consecutive ids, read and written as the index of the checked one.
class PmRadioButtons : public PmControl {
public:
    PmRadioButtons(int firstId, int lastId, int checkedIndex);

    // The first button through PmMinWindow::enable (its state is kept), the others directly.
    void enable(bool on) override;
    // PmWinBase::attach, then setChecked with the stored index.
    void attach() override;

    // Only when first + index <= last: stores the index and, when the owner window exists,
    // clears the group's other buttons and checks that one; the button's answer (false without
    // owner window or button).
    bool setChecked(int index);
    // The index of the first checked button (stored), -1 when none is checked (the stored index
    // stays).
    int checkedIndex();

    int storedIndex() const { return checked_; }
    int lastId() const { return lastId_; }

private:
    int lastId_;
    int checked_;
};
