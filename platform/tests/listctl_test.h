#pragma once

// A fixture for the list controls: a shown top-level window that owns the control under test and
// records what the control tells it (WM_CONTROL, owner drawing, WM_CONTROLPOINTER) and the keys it
// passes on (WM_CHAR).

#include <functional>
#include <vector>

#include "platform/pmlist.h"
#include "platform/tests/wm_recorder.h"

struct OwnerEvent {
    ULONG msg;
    USHORT id;
    USHORT code;     // WM_CONTROL: the notification; WM_CHAR: the virtual key of a key going down
    MPARAM mp2;      // WM_CONTROL's second parameter
    OWNERITEM item;  // WM_DRAWITEM: as the owner received it
    VSDRAGINIT drag; // VN_INITDRAG: the drag record as received
};

class ListCtlTest : public WmTest {
protected:
    void SetUp() override;
    // The control, a child of the owner window at (10, 10) in it; the owner is at (100, 100) on
    // the screen.
    HWND make(PCSZ cls, ULONG style, LONG cx, LONG cy, ULONG id = 7, PVOID ctlData = nullptr);
    // Screen point of a point of a window.
    POINTL screen(HWND hwnd, LONG x, LONG y);
    // Notification codes of WM_CONTROL from the control with id, in order.
    std::vector<USHORT> codes(USHORT id) const;
    void clearEvents();

    HWND owner = 0;
};

// What the owner has been told since the last clear.
std::vector<OwnerEvent>& ownerEvents();
// The owner's answer to WM_DRAWITEM (it draws nothing itself); may change the record.
extern std::function<BOOL(OWNERITEM&)> drawItemAnswer;
// The owner's answer to WM_MEASUREITEM.
extern SHORT measureAnswer;
// What the owner does on WM_CONTROL (id, notification) once it has recorded it; null: nothing.
extern std::function<void(USHORT, USHORT)> controlAnswer;
