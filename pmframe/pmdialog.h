#pragma once

#include "pmframe/pmwindowcol.h"

// The window object of a dialog made from a dialog template of the program's resources, run
// modally (runModal: returns the id the dialog was dismissed with) or made modeless (create).
// Its items are bound to the child objects by item id once the dialog exists; OK and Cancel first
// ask every child to validate itself and keep the dialog open while one refuses.
class PmDialog : public PmWindowCol {
public:
    // Owned by owner, placed after creation.
    PmDialog(int templateId, HWND owner, const char* title);
    // Owned by the active window, of its own class (registered before a modeless creation),
    // placed after creation.
    PmDialog(int templateId, const char* className, const char* title);
    // Owned by the active window; it places itself.
    PmDialog(int templateId, const char* title);
    // A dialog whose children are its own members leaves them to its own destruction.
    ~PmDialog() override;

    // WM_INITDLG: initDialog, then 0 (the focus goes to the first item).
    MRESULT onCreate() override;
    // DID_OK and DID_CANCEL go on only when ok or cancel agrees (0 otherwise); the rest, and
    // those, go to the default dialog procedure, which dismisses the dialog with the id.
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Centres the dialog on the frame of the active window (the desktop when there is none) and
    // shows it.
    void onPlace() override;
    // Every child in item-id order; at the first refusal a "Validation Error" box with the
    // child's message (owned by the dialog's owner), the focus to that child, and false.
    bool validate(int reason, Str& message) override;
    // By item id, ascending.
    int compareChildren(const PmWinBase* a, const PmWinBase* b) const override;
    // Modeless creation from the template (module: resource module); false with flag bit 16
    // when the dialog cannot be made.
    bool create(ULONG frameFlags, ULONG frameStyle, HMODULE module) override;

    // Hook of WM_INITDLG: posts UM_PLACE when flag bit 3 is set.
    virtual void initDialog();
    // Runs the dialog modally; the id it was dismissed with, DID_ERROR without template.
    virtual int32_t runModal(HMODULE module = 0);
    // validate with reason 1 (OK) or 2 (Cancel).
    virtual bool ok(int source);
    virtual bool cancel(int source);

    // Shows the refusing control's message in the "Validation Error" box (error icon), owned by
    // the dialog's owner.
    virtual void showValidationError(const Str& message);

    // The previous procedure becomes the default dialog procedure.
    void setDefaultProc();
    HWND ownerWindow() const { return ownerWindow_; }
    // Set by dialogs whose control objects are their own members.
    void setChildrenNotOwned(bool on) { childrenNotOwned_ = on; }

protected:
    HWND ownerWindow_ = 0;
    bool childrenNotOwned_ = false;
};
