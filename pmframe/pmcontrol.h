#pragma once

#include "platform/pmdlg.h"
#include "pmframe/pmwinbase.h"

// A window object bound to one item of a dialog by its item id. The owner (the dialog) finds the
// item's window when it adds the control; the control pushes its stored state into the item when
// it is attached and reads it back on request. Everything given before the window exists is kept
// and applied on attach. Not persistent.
class PmControl : public PmWinBase {
public:
    explicit PmControl(int itemId) { itemId_ = static_cast<uint32_t>(itemId); }
    PmControl(const PmControl& other) = default;

    // A new PmControl with the same binding.
    BaseObj* clone() const override { return new PmControl(*this); }
    // WM_CONTROLPOINTER of a subclassed item (or of its inner windows) goes to the owner window
    // with this control's own id, so the dialog shows the control's help; the rest as PmWinBase.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Reason VALIDATE_SETUP: false, with "Uninitialized control procedure (id = <id>)." appended
    // to the message, when the control asked for subclassing and never got a previous procedure.
    // Every other case is true.
    bool validate(int reason, Str& message) override;
};

// A push button with no behaviour of its own: enabled, focused or relabelled by the common
// operations.
class PmButton : public PmControl {
public:
    explicit PmButton(int itemId) : PmControl(itemId) {}
};

// A user-drawn push button (BS_USERBUTTON) that shows a bitmap resource of the program, stretched
// to the button. The owner dialog calls drawItem from its onControl on BN_PAINT.
class BmpButton : public PmControl {
public:
    // bitmapId 0: the bitmap whose resource id is the item id.
    BmpButton(int itemId, int bitmapId);
    BmpButton(const BmpButton&) = delete;
    BmpButton& operator=(const BmpButton&) = delete;
    // Deletes the loaded bitmap.
    ~BmpButton() override;

    // Paints the button face into the record's space: the bitmap (loaded once, on the first
    // paint, at the button's size) inverted while the button is highlighted, or while it is not
    // and the button is latched. Clears both state words so the button adds nothing; 0.
    MRESULT drawItem(USERBUTTON* record);

    int bitmapId() const { return bitmapId_; }
    HBITMAP bitmap() const { return bitmap_; }
    // A dialog that uses the button as an on/off switch flips it on each press and invalidates
    // the button, which then shows the pressed look while latched.
    bool latched = false;

private:
    int bitmapId_;
    HBITMAP bitmap_ = 0;
};

// Static text whose mnemonic moves the focus to another item (the entry field it labels).
class PmLabel : public PmControl {
public:
    // linkedId 0: no linked item. Always subclasses its item.
    PmLabel(int itemId, int linkedId);

    // WM_MATCHMNEMONIC that the item's own procedure matches focuses the linked item and answers
    // 0; everything else gets the item's own answer.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    int linkedId() const { return linkedId_; }

private:
    int linkedId_;
};
