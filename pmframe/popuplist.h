#pragma once

#include "foundation/str.h"
#include "foundation/stringcol.h"
#include "pmframe/pmdialog.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/stringqueue.h"

// A pick list that pops up at the mouse pointer (dialog 2670: a frame holding the list item 2671,
// no buttons): Enter or a double click picks the selected line, Escape leaves it. It opens with
// its lower-left corner where the pointer was at the last message taken from the queue, 120 by
// 240 pixels unless resized, kept inside the desktop.
class PopupList : public PmDialog {
public:
    static constexpr int TemplateId = 2670;
    static constexpr int ListId = 2671;

    // The list (a PmListBox of item 2671) becomes a child, owned by the popup.
    PopupList(HWND owner, PmListBox* list);

    // The size in pixels; a popup already on the screen is resized at once.
    void setSize(int cx, int cy);
    // Runs the popup modally: the picked index when it ended with OK (-1 when nothing was
    // selected), -1 when it was left otherwise.
    int choose();

    // The list shows white on black; the popup is kept inside the desktop (5 pixels from a right
    // or top edge it would cross), moved, sized and shown; the list fills it.
    void onPlace() override;
    // Once attached, the list's Enter notification picks its selection and posts OK to the popup;
    // everything else as PmDialog.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;

    PmListBox* list() const { return list_; }
    int chosen() const { return chosen_; }
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return cx_; }
    int height() const { return cy_; }

protected:
    int x_ = 0;
    int y_ = 0;
    int cx_ = 120;
    int cy_ = 240;
    PmListBox* list_;
    int chosen_ = 0;
};

// The pick list of the unit names in "kalvor.units" beside the program.
class VarPopupDlg : public PopupList {
public:
    static constexpr const char* FileName = "kalvor.units";

    // The lines of the file without the blank ones; the first line equal to current (exact
    // comparison) is preselected, else the first line.
    VarPopupDlg(HWND owner, const char* current);
    // Deletes the lines.
    ~VarPopupDlg() override;

    // Runs the list: false, unit unchanged, when nothing was picked; else unit becomes the picked
    // line and true.
    bool chooseUnit(Str& unit);

    const Stringcol& lines() const { return *lines_; }

    // The unit names of the file: its lines without the blank ones (none for a missing file).
    static Stringcol* readUnits(const char* file);

private:
    Stringcol* lines_;
};

// The pick list of the recent directories ("kalvor.paths"), which it writes back when it goes.
class PathPopup : public PopupList {
public:
    PathPopup(HWND owner, PmListBox* list);
    ~PathPopup() override = default;

    StringQueue& queue() { return queue_; }

private:
    StringQueue queue_;
};

// The recent directories at the pointer, 400 by 240 pixels, the entry equal to path (without
// regard to case) preselected, else the first one. A pick makes path a copy of that entry and
// answers true; Escape answers false and leaves path alone. The file is written back unchanged.
bool chooseRecentPath(HWND owner, Str& path);
