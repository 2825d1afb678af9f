#pragma once

#include <cstdint>

#include "pmframe/pmwindowcol.h"

// Frame-control ids of the controls the framework adds to a frame.
inline constexpr int FID_STATUSBAR = 32778;
inline constexpr int FID_CLOCK = 32779;

// The frame of a framework window, subclassed so that controls of the framework's own (a status
// line, a clock) take part in the frame's layout. It answers WM_QUERYFRAMECTLCOUNT with its added
// controls included and, on WM_FORMATFRAME, lets each added control take its rectangle from the
// layout the frame made for its own controls. Menu highlights and menu initialisation of the
// frame's menu bar end here and go on to the owner window. Its children are the added controls.
class FrameWindow : public PmWindowCol {
public:
    // Binds the frame (subclassed and attached at once when it exists) to the owner window, whose
    // frame flags it copies. The owner is not owned. A frame object bound to the frame already
    // gives up the frame to this one (it is to be deleted: PmWindowCol::setFrameWindow).
    FrameWindow(HWND frame, PmWindowCol* owner);
    // Never destroys the frame: a frame still alive gets its previous procedure back. The added
    // controls are deleted with their windows.
    ~FrameWindow() override;

    // WM_QUERYFRAMECTLCOUNT: the frame's own count plus the added controls; the rest as
    // PmWindowCol (WM_FORMATFRAME through onFormatFrame).
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // The owner window's status help.
    bool showStatusHelp(int helpId, const char* text) override;
    // False: the frame exists already.
    bool create(ULONG frameFlags, ULONG frameStyle, HMODULE module) override;
    // Lets the frame lay out its own controls, then places every added control in the next free
    // entry (a child with a standard frame id in that control's own entry). Answers the number of
    // entries filled.
    MRESULT onFormatFrame(MPARAM mp1, MPARAM mp2) override;
    // The owner window's onInitMenu.
    void onInitMenu(USHORT menuId, HWND menu) override;
    // Nothing: the frame keeps the procedure it had when it was subclassed.
    virtual void setDefaultProc() {}

    // Adds the control (owner this, parent the frame, its window made at once when the frame is
    // attached) and makes the frame lay itself out again. Null does nothing.
    void addControl(PmWinBase* control);
    // The layout entry of the frame control with that id; null outside a WM_FORMATFRAME, for a
    // control the frame lacks, or one without entry. For placeInFrame operations.
    SWP* findSwp(int frameId) const;
    // The number of children whose item id is not a standard frame id (FID_SYSMENU..FID_CLIENT).
    int addedControlCount() const;

    PmWindowCol* ownerWindow() const { return ownerWindow_; }
    int16_t controlCount() const { return controlCount_; }

private:
    SWP* layout_ = nullptr;
    int16_t controlCount_ = 0;
    int16_t layoutCount_ = 0;
    PmWindowCol* ownerWindow_ = nullptr;
};
