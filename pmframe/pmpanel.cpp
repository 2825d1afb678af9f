#include "pmframe/pmpanel.h"

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"

PmPanel::PmPanel(int id, int x, int y, int cx, int cy) : rect_(x, y, cx, cy) {
    itemId_ = static_cast<uint32_t>(id);
    setFlag(WF_PLACE, true);
}

PmPanel::PmPanel(int id, const GrRect& rect) : rect_(rect) {
    itemId_ = static_cast<uint32_t>(id);
    setFlag(WF_PLACE, true);
}

bool PmPanel::createWindow() {
    previous_ = WinDefWindowProc;
    registerPmClass(0, "PmPanel", 0); // an existing class is fine
    setCreatingObject(this);
    const HWND made = WinCreateWindow(parent_, "PmPanel", "Panel", style_, 0, 0, 0, 0, parent_,
                                      HWND_TOP, itemId_, nullptr, nullptr);
    setCreatingObject(nullptr);
    if (!made) {
        setFlag(WF_CREATEFAILED, true);
        pmErrorBox("Error creating panel: ");
        return false;
    }
    window_ = made;
    return true;
}

MRESULT PmPanel::onPaint() {
    RECTL box{};
    const HPS ps = WinBeginPaint(window_, 0, nullptr);
    WinQueryWindowRect(window_, &box);
    WinDrawBorder(ps, &box, 2, 2, CLR_BLACK, CLR_BLACK, DB_INTERIOR);
    WinEndPaint(ps);
    return nullptr;
}

void PmPanel::onPlace() {
    POINTL corners[2] = {{rect_.x, rect_.y}, {rect_.corner2.x, rect_.corner2.y}};
    WinMapDlgPoints(window_, corners, 2, TRUE);
    // Template items are placed from the dialog's client-area corner (inside its border, below
    // its title bar), so the panel is too; a parent without frame controls has its corner at 0.
    const HWND parent = WinQueryWindow(window_, QW_PARENT);
    RECTL client{};
    WinQueryWindowRect(parent, &client);
    if (parent != HWND_DESKTOP && WinCalcFrameRect(parent, &client, TRUE)) {
        for (POINTL& p : corners) {
            p.x += client.xLeft;
            p.y += client.yBottom;
        }
    }
    WinSetWindowPos(window_, 0, corners[0].x, corners[0].y, corners[1].x - corners[0].x,
                    corners[1].y - corners[0].y, SWP_MOVE | SWP_SIZE | SWP_SHOW);
}
