/*
 * Binds window objects to platform windows and routes each message to the bound object. A window
 * of a framework class gets its object from word 0 or, while it is being made, from this thread's
 * parked object, which its WM_CREATE or WM_INITDLG binds, attaches and hands to onCreate. A
 * subclassed window gets its object from word 0 through pmWindowProc. Both procedures run the
 * object's windowProc behind the out-of-memory answer and unbind the window after WM_DESTROY.
 * PmWinBase's windowProc splits standard messages into virtual handlers whose defaults repack the
 * message for the previous procedure.
 */
#include "pmframe/pmwinbase.h"

#include <new>
#include <vector>

#include "platform/pmstyles.h"
#include "pmframe/memorylastresort.h"
#include "pmframe/os2app.h"
#include "pmframe/pmapp.h"
#include "pmframe/pmwindowcol.h"

namespace {

// Kept per thread because each thread makes its own windows, so a window made in one thread never
// takes an object parked by another.
thread_local PmWinBase* parkedObject = nullptr;

// Word 0 always holds a PmMinWindow pointer.
PmMinWindow* boundObject(HWND hwnd) {
    return static_cast<PmMinWindow*>(WinQueryWindowPtr(hwnd, QWP_USER));
}

void bind(HWND hwnd, PmMinWindow* obj) {
    WinSetWindowPtr(hwnd, QWP_USER, obj);
}

// After WM_DESTROY the window is gone: unbind it so that its handle names no object.
void unbindDestroyed(HWND hwnd, PmMinWindow* obj) {
    // When a destructor run during WM_DESTROY already cleared word 0, obj may be freed, so this
    // return comes before obj is touched.
    if (boundObject(hwnd) != obj) return; // the object was deleted meanwhile
    WinSetWindowPtr(hwnd, QWP_USER, nullptr);
    // The object drops the handle only while it still names this window; an object already moved
    // to another window keeps that one.
    if (obj->window() == hwnd) obj->setWindow(0);
}

// The object's procedure for the message, behind the last resort against memory that ran out:
// the framework's procedures are where messages pass from the platform into the program's work,
// and an exception let through them would end the program with every unsaved experiment.
MRESULT guarded(PmMinWindow* obj, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    try {
        return obj->windowProc(msg, mp1, mp2);
    } catch (const std::bad_alloc&) {
        // Only bad_alloc is caught here; any other exception still leaves the procedure.
        return answerOutOfMemory(hwnd, msg);
    }
}

} // namespace

// ---- PmMinWindow ----

PmMinWindow::~PmMinWindow() {
    // A window never bound, or bound to another object since, is left as it is.
    if (!window_ || WinQueryWindowPtr(window_, QWP_USER) != this) return;
    const auto current = reinterpret_cast<PFNWP>(WinQueryWindowPtr(window_, QWP_PFNWP));
    // The previous procedure goes back only while pmWindowProc is still the installed one:
    // restoring it under a procedure stacked on top later would cut that one out. Word 0 is
    // cleared either way, so pmWindowProc then answers 0.
    if (current == pmWindowProc && previous_) WinSubclassWindow(window_, previous_);
    WinSetWindowPtr(window_, QWP_USER, nullptr);
}

MRESULT PmMinWindow::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    return callPrevious(msg, mp1, mp2);
}

MRESULT PmMinWindow::callPrevious(ULONG msg, MPARAM mp1, MPARAM mp2) {
    return previous_ ? previous_(window_, msg, mp1, mp2) : nullptr;
}

void PmMinWindow::enable(bool on) {
    // The flag is kept even without a window, so enable(false) before creation is applied again by
    // attach once the window exists.
    if (window_) WinEnableWindow(window_, on ? TRUE : FALSE);
    setFlag(WF_DISABLED, !on);
}

void PmMinWindow::attach() {
    if (hasFlag(WF_DISABLED)) enable(false);
    if (hasFlag(WF_SUBCLASS)) subclass();
}

bool PmMinWindow::subclass() {
    return subclass(pmWindowProc);
}

bool PmMinWindow::subclass(PFNWP proc) {
    // The flag is set before the checks, so a call made before the window exists is carried out
    // later by attach.
    setFlag(WF_SUBCLASS, true);
    // With previous_ already stored nothing is installed again, so the chain never holds
    // pmWindowProc twice.
    if (!window_ || previous_) return false;
    // Bound before the procedure is swapped: the first message reaching pmWindowProc reads word 0
    // and would find no object otherwise.
    bind(window_, this);
    previous_ = WinSubclassWindow(window_, proc);
    return previous_ != nullptr;
}

// ---- PmWinBase ----

MRESULT PmWinBase::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SIZE:
        // The casts keep sizes signed; mp1 carries the old width and height, mp2 the new ones.
        return onSize(static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)),
                      static_cast<SHORT>(SHORT1FROMMP(mp2)), static_cast<SHORT>(SHORT2FROMMP(mp2)));
    case WM_COMMAND:
        return onCommand(SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
    case WM_PAINT:
        return onPaint();
    case WM_TIMER:
        return onTimer(SHORT1FROMMP(mp1));
    case WM_QUIT:
        return onQuit();
    case WM_CONTROL:
        return onControl(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2);
    case WM_CHAR:
        return onChar(CHAR3FROMMP(mp1), SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case WM_MENUSELECT:
        // A highlighted item shows its help; a chosen one lets the menu post its WM_COMMAND.
        if (SHORT2FROMMP(mp1) != 0) return MRFROMLONG(1);
        showStatusHelp(SHORT1FROMMP(mp1), nullptr);
        return nullptr;
    case WM_MENUEND:
        showStatusHelp(0, nullptr);
        return nullptr;
    case UM_CANCEL:
        // Posted rather than handled here, so the cancel runs as an ordinary WM_COMMAND (source 0)
        // after the current message returns.
        WinPostMsg(window_, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(DID_CANCEL)), nullptr);
        return nullptr;
    case UM_PLACE:
        onPlace();
        return nullptr;
    case UM_STATUS_TEXT:
        showStatusHelp(LONGFROMMP(mp1), static_cast<const char*>(PVOIDFROMMP(mp2)));
        return nullptr;
    default:
        return callPrevious(msg, mp1, mp2);
    }
}

void PmWinBase::attach() {
    if (!attachPending_) return;
    // Cleared before createWindow, so a nested attach made while the window is created, such as
    // pmClassWindowProc's on WM_CREATE, returns at once.
    attachPending_ = false;
    createWindow();
    PmMinWindow::attach();
}

void PmWinBase::setOwner(PmWinBase* owner) {
    owner_ = owner;
    if (!owner) {
        parent_ = 0;
        return;
    }
    // Only gaps are filled: a parent or window set earlier is kept, and item id 0 never searches.
    if (!parent_) parent_ = owner->window();
    if (parent_ && itemId_ && !window_) window_ = WinWindowFromID(parent_, itemId_);
    // Pointer help is only taken over when on; an object that has it keeps it.
    if (owner->hasFlag(WF_POINTERHELP)) setFlag(WF_POINTERHELP, true);
}

void PmWinBase::placeInFrame(SWP&) {}

MRESULT PmWinBase::onCreate() {
    // Posted, so onPlace runs from the queue after the creating call has returned.
    if (hasFlag(WF_PLACE)) WinPostMsg(window_, UM_PLACE, nullptr, nullptr);
    return nullptr;
}

MRESULT PmWinBase::onPaint() {
    return callPrevious(WM_PAINT, nullptr, nullptr);
}

MRESULT PmWinBase::onSize(SHORT oldWidth, SHORT oldHeight, SHORT newWidth, SHORT newHeight) {
    return callPrevious(WM_SIZE, MPFROM2SHORT(oldWidth, oldHeight),
                        MPFROM2SHORT(newWidth, newHeight));
}

MRESULT PmWinBase::onTimer(USHORT) {
    return nullptr;
}

MRESULT PmWinBase::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    return callPrevious(
        WM_CONTROL, MPFROM2SHORT(static_cast<SHORT>(itemId), static_cast<SHORT>(notifyCode)), mp2);
}

MRESULT PmWinBase::onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character, USHORT virtualKey) {
    // The scan code (fourth byte) is not kept.
    const MPARAM mp1 =
        MPFROMLONG(static_cast<LONG>(keyFlags | (static_cast<ULONG>(repeatCount) << 16)));
    return callPrevious(
        WM_CHAR, mp1, MPFROM2SHORT(static_cast<SHORT>(character), static_cast<SHORT>(virtualKey)));
}

MRESULT PmWinBase::onCommand(USHORT commandId, USHORT source) {
    return callPrevious(WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(commandId)),
                        MPFROMSHORT(static_cast<SHORT>(source)));
}

MRESULT PmWinBase::onQuit() {
    if (window_ && previous_) {
        const auto current = reinterpret_cast<PFNWP>(WinQueryWindowPtr(window_, QWP_PFNWP));
        // Same test as the destructor. previous_ stays stored, so a later subclass answers false
        // and installs nothing.
        if (current == pmWindowProc) WinSubclassWindow(window_, previous_);
    }
    return nullptr;
}

bool PmWinBase::validate(int, Str&) {
    return true;
}

void PmWinBase::setText(const char* text) {
    WinSetWindowText(window_, text);
}

bool PmWinBase::getText(Str& text) {
    const LONG length = WinQueryWindowTextLength(window_);
    // One byte more for the terminator; a negative length is taken as 0, giving an empty string.
    std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    WinQueryWindowText(window_, static_cast<LONG>(buffer.size()), buffer.data());
    text.assign(buffer.data());
    return true;
}

void PmWinBase::setFocus() {
    WinSetFocus(HWND_DESKTOP, window_);
}

bool PmWinBase::showStatusHelp(int helpId, const char* text) {
    return owner_ ? owner_->showStatusHelp(helpId, text) : false;
}

bool PmWinBase::canClose(int) {
    return true;
}

void PmWinBase::addTo(PmWindowCol* parent) {
    if (parent) parent->addChild(this);
}

void PmWinBase::setParent(HWND parent) {
    // The same parent again changes nothing, not even the owner.
    if (parent == parent_) return;
    parent_ = parent;
    // The new parent is recorded even when the window is not moved because one of the handles is
    // not a window.
    if (window_ && parent && WinIsWindow(0, window_) && WinIsWindow(0, parent)) {
        WinSetParent(window_, parent, TRUE);
        // Null when the parent has no object or only a PmMinWindow.
        owner_ = dynamic_cast<PmWinBase*>(boundObject(parent));
    }
}

LHANDLE PmWinBase::resource(int id) const {
    // This and the forwarders below answer 0, null or false without an application.
    return OS2App::app() ? OS2App::app()->resource(id) : 0;
}

LHANDLE PmWinBase::addResource(LHANDLE handle, int id) {
    return OS2App::app() ? OS2App::app()->addResource(handle, id) : 0;
}

std::unique_ptr<BaseObj> PmWinBase::getSetting(int32_t key) const {
    return OS2App::app() ? OS2App::app()->getSetting(key) : nullptr;
}

bool PmWinBase::loadSetting(int32_t key, BaseObj& into) const {
    return OS2App::app() && OS2App::app()->loadSetting(key, into);
}

bool PmWinBase::putSetting(int32_t key, const BaseObj& object) {
    return OS2App::app() && OS2App::app()->putSetting(key, object);
}

bool PmWinBase::putSettingBytes(int32_t key, const void* data, int32_t size) {
    return OS2App::app() && OS2App::app()->putSettingBytes(key, data, size);
}

const uint8_t* PmWinBase::settingBytes(int32_t key) const {
    return OS2App::app() ? OS2App::app()->settingBytes(key) : nullptr;
}

// ---- procedures and registration ----

bool registerPmClass(HAB hab, const char* className, ULONG classStyle) {
    // The window words hold just the one pointer read as word 0.
    return WinRegisterClass(hab ? hab : PmApp::hab(), className, pmClassWindowProc, classStyle,
                            sizeof(void*)) != FALSE;
}

PmWinBase* setCreatingObject(PmWinBase* obj) {
    // Replaces any object already parked, without a check.
    parkedObject = obj;
    return obj;
}

PmWinBase* creatingObject() {
    return parkedObject;
}

MRESULT pmClassWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PmMinWindow* obj = boundObject(hwnd);
    // A window already bound ignores the parked object.
    if (!obj && parkedObject) {
        // The window being made: its messages before WM_CREATE / WM_INITDLG already reach the
        // parked object.
        PmWinBase* parked = parkedObject;
        // The handle is stored from the first message on, so handlers of messages before WM_CREATE
        // see their window.
        parked->setWindow(hwnd);
        if (msg == WM_CREATE || msg == WM_INITDLG) {
            // Cleared before attach, so windows made by attach or onCreate cannot take this
            // object.
            parkedObject = nullptr;
            bind(hwnd, parked);
            try {
                parked->attach();
                return parked->onCreate();
            } catch (const std::bad_alloc&) {
                return answerOutOfMemory(hwnd, msg);
            }
        }
        // Earlier messages go to the parked object while word 0 is still empty.
        obj = parked;
    }
    if (!obj) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    MRESULT result = guarded(obj, hwnd, msg, mp1, mp2);
    // Unbound after the handler, which still sees its window while handling WM_DESTROY.
    if (msg == WM_DESTROY) unbindDestroyed(hwnd, obj);
    return result;
}

MRESULT pmWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PmMinWindow* obj = boundObject(hwnd);
    if (!obj) return nullptr;
    MRESULT result = guarded(obj, hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY) unbindDestroyed(hwnd, obj);
    return result;
}
