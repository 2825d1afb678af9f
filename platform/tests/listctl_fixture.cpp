// The list control fixture's owner window.

#include "platform/tests/listctl_test.h"

// Global, so SetUp must reset it for each test; while null the owner answers FALSE to WM_DRAWITEM.
std::function<BOOL(OWNERITEM&)> drawItemAnswer;
SHORT measureAnswer = 0;
std::function<void(USHORT, USHORT)> controlAnswer;

// A function-local static, built on first use and shared by ownerProc and the fixture methods;
// only clearEvents empties it.
std::vector<OwnerEvent>& ownerEvents() {
    static std::vector<OwnerEvent> events;
    return events;
}

namespace {

MRESULT ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CONTROL: {
        // The low word of mp1 is the control's id and the high word its notification code.
        OwnerEvent e{msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2, {}, {}};
        // Only a pointer arrives in mp2, so the record is copied into the event while the message
        // is being handled; a null mp2 leaves drag empty.
        if (e.code == VN_INITDRAG && mp2) e.drag = *static_cast<VSDRAGINIT*>(mp2);
        ownerEvents().push_back(e);
        // Runs after the event is recorded, so anything the answer makes the control send is
        // logged after this notification.
        if (controlAnswer) controlAnswer(e.id, e.code);
        return nullptr;
    }
    case WM_MEASUREITEM:
        ownerEvents().push_back({msg, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), mp2, {}, {}});
        return MRFROMSHORT(measureAnswer);
    case WM_DRAWITEM: {
        auto* oi = static_cast<OWNERITEM*>(mp2);
        // The answer runs before the record is copied, so the logged item shows any change the
        // answer made.
        BOOL answer = drawItemAnswer ? drawItemAnswer(*oi) : FALSE;
        ownerEvents().push_back({msg, SHORT1FROMMP(mp1), 0, nullptr, *oi, {}});
        return MRFROMLONG(answer);
    }
    case WM_CONTROLPOINTER:
        ownerEvents().push_back({msg, SHORT1FROMMP(mp1), 0, mp2, {}, {}});
        // Handing back mp2 unchanged keeps the pointer the control proposed.
        return mp2;
    case WM_CHAR:
        // A key the control passed on, as a dialog would get it.
        if (!(SHORT1FROMMP(mp1) & KC_KEYUP))
            ownerEvents().push_back({msg, 0, SHORT2FROMMP(mp2), mp2, {}, {}});
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void ListCtlTest::SetUp() {
    WmTest::SetUp();
    WinRegisterClass(0, "ListOwner", ownerProc, 0, 0);
    // The owner is a shown top-level window at (100, 100), 500 x 400, which screen() and make()
    // place their points against.
    owner = WinCreateWindow(HWND_DESKTOP, "ListOwner", "", WS_VISIBLE, 100, 100, 500, 400, 0,
                            HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(owner, 0u);
    WinSetActiveWindow(HWND_DESKTOP, owner);
    // These answers are globals, so each test starts from the defaults whatever an earlier test
    // set.
    drawItemAnswer = nullptr;
    measureAnswer = 0;
    controlAnswer = nullptr;
    // Pumping before clearing keeps the creation and activation messages out of the record.
    pumpMessages();
    clearEvents();
}

HWND ListCtlTest::make(PCSZ cls, ULONG style, LONG cx, LONG cy, ULONG id, PVOID ctlData) {
    // The owner is both the control's parent and its owner, so its notifications reach ownerProc.
    HWND h = WinCreateWindow(owner, cls, "", style | WS_VISIBLE, 10, 10, cx, cy, owner, HWND_TOP,
                             id, ctlData, nullptr);
    pumpMessages();
    return h;
}

POINTL ListCtlTest::screen(HWND hwnd, LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

std::vector<USHORT> ListCtlTest::codes(USHORT id) const {
    std::vector<USHORT> out;
    for (const OwnerEvent& e : ownerEvents())
        if (e.msg == WM_CONTROL && e.id == id) out.push_back(e.code);
    return out;
}

void ListCtlTest::clearEvents() {
    ownerEvents().clear();
}
