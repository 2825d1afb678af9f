#pragma once

#include <memory>

#include "foundation/str.h"
#include "pmframe/pmwinbase.h"
#include "pmframe/wincollection.h"

class FrameWindow;

// A window object with a frame, a title and child objects (dialog items, client children). The
// base of dialogs, standard frame windows and the frame object. On WM_ACTIVATE it becomes the
// application's active window; WM_CLOSE goes on only when canClose agrees (while a modal window
// blocks the window it brings that one to the front with the alarm instead); WM_DRAWITEM and
// WM_MEASUREITEM are handed to the child with the item id as UM_DRAWITEM / UM_MEASUREITEM.
class PmWindowCol : public PmWinBase {
public:
    PmWindowCol();
    explicit PmWindowCol(const char* title);
    PmWindowCol(const PmWindowCol&) = delete;
    PmWindowCol& operator=(const PmWindowCol&) = delete;
    // Destroys the frame when it is a window (WM_DESTROY still reaches this object as a
    // PmWindowCol), then deletes the frame object and the children. The application's active
    // window record forgets it.
    ~PmWindowCol() override;

    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // frame := the parent of the window; every child gets this owner and is attached; all are
    // marked attached; a non-empty title goes into the frame.
    void attach() override;
    // Every child's markAttached, then its own.
    void markAttached() override;
    // As PmWinBase, then the title into the frame when there is one.
    MRESULT onCreate() override;
    // Sizes the frame to the parent's size / 1.2 and centres it on the parent, then shows it.
    void onPlace() override;
    // Every child's onQuit first.
    MRESULT onQuit() override;
    // The status bar's, when there is one; else the owner's.
    bool showStatusHelp(int helpId, const char* text) override;
    // True only when every child agrees.
    bool canClose(int reason) override;

    // The order of the children: by address here (dialogs order by item id).
    virtual int compareChildren(const PmWinBase* a, const PmWinBase* b) const;
    // Creates the window; false here.
    virtual bool create(ULONG frameFlags, ULONG frameStyle, HMODULE module);
    // WM_FORMATFRAME to the previous procedure.
    virtual MRESULT onFormatFrame(MPARAM mp1, MPARAM mp2);
    virtual void onInitMenu(USHORT menuId, HWND menu);
    // The frame's status line and clock, made and added to the frame on first use (a StatusBar,
    // which takes its height from the menu bar, and a PmClock at the right of the title bar).
    virtual PmWinBase* statusBar();
    virtual PmWinBase* clock();

    // Stores the title; sets the frame's title text when the frame exists.
    void setTitle(const char* title);
    void getTitle(Str& title) const { title = title_; }
    const Str& title() const { return title_; }
    // Window text of the child window with the id; false when there is none.
    bool setItemText(int id, const char* text);
    void enableItem(int id, bool on);
    // Shows or hides the frame, then the window.
    void show(bool on);
    // registerPmClass with the class name and style; on failure the error is read (cleared) and
    // false answered.
    bool registerClass();

    // The child gets this owner and goes into the children (attached at once when this window
    // is attached already); null does nothing.
    void addChild(PmWinBase* child);
    // Out of the children without deleting it; its owner is cleared.
    void removeChild(PmWinBase* child);
    // Out of the children and deleted.
    void deleteChild(PmWinBase* child);
    WinCollection& children() { return children_; }

    HWND frame() const { return frame_; }
    // Whether a modal window opened from this one has disabled it.
    bool blockedByModal() const;
    HAB anchorBlock() const { return hab_; }
    const Str& className() const { return className_; }
    void setClassName(const char* name) { className_ = name; }
    ULONG classStyle() const { return classStyle_; }
    void setClassStyle(ULONG style) { classStyle_ = style; }
    ULONG frameFlags() const { return frameFlags_; }
    // The frame object, made on first use for the frame (a window without frame gets one that
    // does nothing).
    FrameWindow* frameWindow();
    // Installs a frame object of a derived class made for this window's frame (owned). The
    // previous one goes with its controls; a status bar or clock asked for later is made anew.
    void setFrameWindow(std::unique_ptr<FrameWindow> frameObject);
    FrameWindow* frameObject() const { return frameObject_.get(); }
    // Adds the control to the frame (FrameWindow::addControl) and answers it; null does nothing.
    // A control with the status bar's or the clock's frame id becomes this window's status bar or
    // clock.
    PmWinBase* addFrameControl(PmWinBase* control);
    // FID_STATUSBAR makes a StatusBar, FID_CLOCK a PmClock, each added to the frame; other ids
    // make nothing (null).
    PmWinBase* makeFrameControl(int id);
    // The status bar and clock added so far, without making one.
    PmWinBase* statusBarIfAny() const { return statusBar_; }
    PmWinBase* clockIfAny() const { return clock_; }

protected:
    HAB hab_ = 0;
    HWND frame_ = 0;
    Str title_;
    Str className_;
    ULONG classStyle_ = 0;
    ULONG frameFlags_ = 0;
    std::unique_ptr<FrameWindow> frameObject_;
    PmWinBase* statusBar_ = nullptr;
    PmWinBase* clock_ = nullptr;
    WinCollection children_{this};
};
