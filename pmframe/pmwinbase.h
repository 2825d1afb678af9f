#pragma once

#include <cstdint>
#include <memory>

#include "foundation/baseobj.h"
#include "foundation/str.h"
#include "platform/pmwin.h"
#include "pmframe/pmmessages.h"

class PmWindowCol;

// The root of the window objects: one object bound to one window through the window's word 0.
// Messages reach it through pmClassWindowProc (windows of the framework's own classes) or
// pmWindowProc (windows it subclassed) and go to windowProc; what it does not handle goes on to
// the previous procedure. Not persistent.
class PmMinWindow : public BaseObj {
public:
    // No window yet.
    PmMinWindow() = default;
    // Wraps an existing window (item id 0, no flags, no previous procedure).
    explicit PmMinWindow(HWND window) : window_(window) {}
    PmMinWindow(const PmMinWindow& other) = default;
    PmMinWindow& operator=(const PmMinWindow&) = delete;
    // Leaves the window alive, but unbinds it: word 0 is cleared when it names this object, and a
    // window this object subclassed gets its previous procedure back, so no message can reach the
    // freed object.
    ~PmMinWindow() override;

    BaseObj* clone() const override { return new PmMinWindow(*this); }

    // The message handler: here the previous procedure, 0 without one.
    virtual MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2);
    // Enables or disables the window (when it exists) and keeps the state in flag bit 0.
    virtual void enable(bool on);
    // Binds the object once its window exists: re-applies a disabled state, then subclasses when
    // flag bit 1 is set.
    virtual void attach();
    // Marks the object attached (nothing here).
    virtual void markAttached() {}

    // Sets flag bit 1; when the window exists and no previous procedure is stored, binds word 0
    // and installs proc (pmWindowProc by default). True when a previous procedure came back.
    bool subclass();
    bool subclass(PFNWP proc);

    HWND window() const { return window_; }
    void setWindow(HWND window) { window_ = window; }
    uint32_t itemId() const { return itemId_; }
    void setItemId(uint32_t id) { itemId_ = id; }
    uint32_t flags() const { return flags_; }
    bool hasFlag(uint32_t bit) const { return (flags_ & bit) != 0; }
    void setFlag(uint32_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }
    PFNWP previousProc() const { return previous_; }
    void setPreviousProc(PFNWP proc) { previous_ = proc; }
    // The message passed to the previous procedure; 0 without one.
    MRESULT callPrevious(ULONG msg, MPARAM mp1, MPARAM mp2);

protected:
    HWND window_ = 0;
    uint32_t itemId_ = 0;
    uint32_t flags_ = 0;
    PFNWP previous_ = nullptr;
};

// A window object with an owner and the split of the standard messages into virtual operations.
// Dialog items, frame controls and every framework window derive from it.
class PmWinBase : public PmMinWindow {
public:
    PmWinBase() = default;
    PmWinBase(const PmWinBase& other) = default;
    ~PmWinBase() override = default;

    BaseObj* clone() const override { return new PmWinBase(*this); }

    // Splits WM_SIZE, WM_COMMAND, WM_PAINT, WM_TIMER, WM_QUIT, WM_CONTROL, WM_CHAR, WM_MENUSELECT,
    // WM_MENUEND, UM_CANCEL, UM_PLACE and UM_STATUS_TEXT into the operations below; the rest goes
    // to the previous procedure.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // When attach is pending: clears it, createWindow, then PmMinWindow::attach.
    void attach() override;
    void markAttached() override { attachPending_ = false; }

    // Stores the owner. Without one the parent window becomes 0. Otherwise the parent window
    // becomes the owner's window when none is set, the window is found by item id in the parent
    // when it does not exist yet (binding dialog items), and the owner's pointer-help flag is
    // taken over.
    virtual void setOwner(PmWinBase* owner);
    // Makes the window when the object makes its own; false here (items exist already).
    virtual bool createWindow() { return false; }
    // Frame controls give their place in the frame (nothing here).
    virtual void placeInFrame(SWP& swp);
    // WM_CREATE / WM_INITDLG: posts UM_PLACE when flag bit 3 is set; 0 (go on).
    virtual MRESULT onCreate();
    virtual MRESULT onPaint();
    virtual MRESULT onSize(SHORT oldWidth, SHORT oldHeight, SHORT newWidth, SHORT newHeight);
    virtual MRESULT onTimer(USHORT timerId);
    virtual MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2);
    virtual MRESULT onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character, USHORT virtualKey);
    virtual MRESULT onCommand(USHORT commandId, USHORT source);
    // Placement after creation (nothing here).
    virtual void onPlace() {}
    // Gives a subclassed window its previous procedure back; 0.
    virtual MRESULT onQuit();
    // Whether the object's state is acceptable for the reason (1 OK, 2 Cancel); message receives
    // the complaint. True here.
    virtual bool validate(int reason, Str& message);
    virtual void setText(const char* text);
    virtual bool getText(Str& text);
    virtual void setFocus();
    // Shows the help of helpId (or text when given) in the status line; the owner's here, false
    // without owner.
    virtual bool showStatusHelp(int helpId, const char* text);
    // Whether the window may close for the reason (WM_CLOSE, UM_THREAD_DONE, ...); true here.
    virtual bool canClose(int reason);

    PmWinBase* owner() const { return owner_; }
    HWND parentWindow() const { return parent_; }
    bool attachPending() const { return attachPending_; }
    // The owner's addChild with this object; nothing without parent.
    void addTo(PmWindowCol* parent);
    // Moves the window under a new parent (redrawn); the owner becomes that parent's object.
    void setParent(HWND parent);
    HWND windowFromId(int id) const { return WinWindowFromID(window_, static_cast<ULONG>(id)); }
    // The application's resource table and settings store (see OS2App).
    LHANDLE resource(int id) const;
    LHANDLE addResource(LHANDLE handle, int id);
    std::unique_ptr<BaseObj> getSetting(int32_t key) const;
    bool loadSetting(int32_t key, BaseObj& into) const;
    bool putSetting(int32_t key, const BaseObj& object);
    bool putSettingBytes(int32_t key, const void* data, int32_t size);
    const uint8_t* settingBytes(int32_t key) const;

protected:
    HWND parent_ = 0;
    PmWinBase* owner_ = nullptr;
    bool attachPending_ = true;
};

// Registers a window class of the framework: procedure pmClassWindowProc and a pointer-sized word
// 0. hab 0 takes PmApp::hab. False when the class exists already (the first one stays).
bool registerPmClass(HAB hab, const char* className, ULONG classStyle);

// Parks the object that the next window made by this thread belongs to, from just before the
// creating call (WinCreateStdWindow, WinCreateWindow, WinLoadDlg, WinDlgBox) until its WM_CREATE or
// WM_INITDLG; null clears it. The record is kept per thread, and it binds only a window that has
// no object yet. Callers clear it after the creating call, so a failed creation leaves nothing
// parked. Answers obj.
PmWinBase* setCreatingObject(PmWinBase* obj);
// The object parked by this thread, or null.
PmWinBase* creatingObject();

// The class and dialog procedure of the framework. The object is the one in word 0, or for a
// window without one the parked object; WM_CREATE and WM_INITDLG bind it (word 0, window field),
// clear the record, attach it and answer its onCreate; every other message goes to its
// windowProc. A window without object gets WinDefWindowProc.
MRESULT pmClassWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The subclass procedure: the message to the windowProc of the object in word 0; 0 without one.
MRESULT pmWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
