#pragma once

#include "pmframe/pmdialog.h"

// The base of the program's dialogs. While the mouse pointer moves over a control, the owner
// window's status line shows the string resource whose id is the control's id + 10000 (OK, 1, and
// Cancel, 2, share 10001 and 10002); a control without such a string clears the line. The line is
// cleared when the dialog goes. The dialog is placed after creation (centred on the active
// window), and a title given to the constructor replaces the template's caption.
class KvDialog : public PmDialog {
public:
    // The offset of a control's help string from its id.
    static constexpr int HelpOffset = 10000;
    // The longest help text loaded.
    static constexpr int HelpLength = 255;

    // Owned by the active framework window.
    KvDialog(int dialogId, const char* title);
    // Owned by owner (0: none).
    KvDialog(int dialogId, HWND owner, const char* title);
    // The owner object's status line is cleared (the main window's without owner object).
    ~KvDialog() override;

    // Help for the control itemId under the pointer: nothing (false) when a text is given or the
    // control is the one shown last. Otherwise the string itemId + 10000 (null when missing) goes
    // to the owner object's status line as its text, and its answer is returned; without owner
    // object the dialog's own status-bar chain shows the control's help.
    bool showStatusHelp(int itemId, const char* text) override;
    // As PmDialog, then the caption from a non-empty title (unless the template's is kept).
    void initDialog() override;

    // Enables or disables the dialog item; false when the dialog has no such item, else the
    // result of the enabling.
    bool enableItem(int itemId, bool enable);

    // The framework object of the owner window (not owned), or null.
    PmWinBase* ownerObject() const { return ownerObject_; }
    int lastHelpId() const { return lastHelpId_; }

protected:
    // Dialogs whose window keeps the template's caption although they carry a title.
    void keepTemplateCaption() { keepTemplateCaption_ = true; }
    void setOwnerObject(PmWinBase* object) { ownerObject_ = object; }

private:
    void setUp();
    // The owner object while its window still holds it; null once the owner has gone.
    PmWinBase* liveOwnerObject() const;

    PmWinBase* ownerObject_ = nullptr;
    int lastHelpId_ = 0;
    bool keepTemplateCaption_ = false;
};
