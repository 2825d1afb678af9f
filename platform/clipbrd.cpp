// Clipboard text on the backend's clipboard: code page inside, UTF-8 at the boundary.

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/codepage.h"
#include "platform/driver.h"
#include "platform/pmframewin.h"
#include "platform/winmgr.h"

namespace {

// The clipboard has one owner for the whole process: open and holder say which thread has it, and
// cv wakes threads waiting in WinOpenClipbrd once a close clears open.
struct Clipboard {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::thread::id holder;
    std::string queried; // the text WinQueryClipbrdData answered, kept until the close
};

Clipboard& clip() {
    static Clipboard c;
    return c;
}

bool heldByMe() {
    Clipboard& c = clip();
    std::lock_guard<std::mutex> g(c.m);
    return c.open && c.holder == std::this_thread::get_id();
}

} // namespace

BOOL WinOpenClipbrd(HAB) {
    Clipboard& c = clip();
    std::unique_lock<std::mutex> lk(c.m);
    // A second open by the holder succeeds at once instead of waiting on itself forever.
    if (c.open && c.holder == std::this_thread::get_id()) return TRUE;
    // Other threads block here, with no timeout, until the holder closes.
    c.cv.wait(lk, [&] { return !c.open; });
    c.open = true;
    c.holder = std::this_thread::get_id();
    return TRUE;
}

BOOL WinCloseClipbrd(HAB) {
    Clipboard& c = clip();
    std::lock_guard<std::mutex> g(c.m);
    if (!c.open || c.holder != std::this_thread::get_id()) {
        kvwin::setError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    c.open = false;
    // The pointer handed out by WinQueryClipbrdData stops being valid here.
    c.queried.clear();
    c.cv.notify_all();
    return TRUE;
}

BOOL WinEmptyClipbrd(HAB) {
    if (!heldByMe()) {
        kvwin::setError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    kvwin::driver().setClipboardText("");
    return TRUE;
}

BOOL WinSetClipbrdData(HAB, LHANDLE ulData, ULONG fmt, ULONG) {
    if (!heldByMe() || fmt != CF_TEXT) {
        kvwin::setError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    const char* text = reinterpret_cast<const char*>(ulData);
    std::string lf;
    if (text) {
        // CR LF pairs become LF: a CR is dropped only when an LF follows it, and the result is
        // turned from the code page into UTF-8 for the driver.
        for (const char* p = text; *p; ++p)
            if (!(*p == '\r' && p[1] == '\n')) lf += *p;
    }
    kvwin::driver().setClipboardText(cp437ToUtf8(lf));
    return TRUE;
}

LHANDLE WinQueryClipbrdData(HAB, ULONG fmt) {
    if (!heldByMe() || fmt != CF_TEXT) return 0;
    std::string utf8 = kvwin::driver().clipboardText();
    if (utf8.empty()) return 0;
    std::string text = utf8ToCp437(utf8);
    Clipboard& c = clip();
    std::lock_guard<std::mutex> g(c.m);
    // The returned pointer points into queried, so it stays valid until the next query or the
    // close.
    c.queried = std::move(text);
    return reinterpret_cast<LHANDLE>(c.queried.c_str());
}

BOOL WinQueryClipbrdFmtInfo(HAB, ULONG fmt, ULONG* prgfFmtInfo) {
    // This needs no open clipboard; only text is reported, and only when the driver holds some.
    if (fmt != CF_TEXT || kvwin::driver().clipboardText().empty()) return FALSE;
    if (prgfFmtInfo) *prgfFmtInfo = CFI_POINTER;
    return TRUE;
}
