#include "pmframe/messagewindow.h"

#include <algorithm>

#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmstyles.h"
#include "pmframe/pmapp.h"

namespace {

constexpr ULONG kFirstLineId = 2000;

} // namespace

MessageBox::MessageBox(uint32_t lineCount, const char* title, const char* text, HWND owner)
    : PmWindow("MessageBox", title), lineCount_(std::min<uint32_t>(lineCount, 3)) {
    classStyle_ = WS_SAVEBITS;
    parent_ = owner ? owner : PmApp::activeHwnd();
    if (!create(FCF_TITLEBAR | FCF_DLGBORDER, 0, 0) || lineCount_ == 0) {
        WinGetLastError(hab_);
        return;
    }
    RECTL desk{};
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    const LONG deskHeight = desk.yTop - desk.yBottom;
    const LONG width = (desk.xRight - desk.xLeft) / 2;
    const auto height =
        static_cast<LONG>(deskHeight / 2.4 + static_cast<LONG>(lineCount_) * deskHeight / 12);
    // Centred in its parent, in the parent's own coordinates (the frame is its child).
    RECTL area = desk;
    const HWND parent = WinQueryWindow(frame_, QW_PARENT);
    if (parent) WinQueryWindowRect(parent, &area);
    const LONG x = area.xLeft + ((area.xRight - area.xLeft) - width) / 2;
    const LONG y = area.yBottom + ((area.yTop - area.yBottom) - height) / 2;
    for (uint32_t line = 1; line <= lineCount_; ++line)
        lines_[line - 1] =
            WinCreateWindow(window_, WC_STATIC, " ", SS_TEXT | DT_WORDBREAK | WS_VISIBLE,
                            width / 12, height / 3, width - width / 6, height / 3, window_,
                            HWND_TOP, kFirstLineId + (line - 1), nullptr, nullptr);
    WinSetWindowPos(frame_, HWND_TOP, x, y, width, height, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    setLine(1, text);
}

MRESULT MessageBox::onPaint() {
    RECTL update{};
    const HPS hps = WinBeginPaint(window_, 0, &update);
    if (!hps) return nullptr;
    WinFillRect(hps, &update, CLR_PALEGRAY);
    WinEndPaint(hps);
    return nullptr;
}

bool MessageBox::setLine(uint32_t line, const char* text) {
    const HWND hwnd = lineWindow(line);
    return hwnd && WinSetWindowText(hwnd, text ? text : "");
}

void MessageBox::setText(const char* text) {
    setLine(1, text);
}

MessageBox* showMessageWindow(const char* text) {
    return new MessageBox(1, "Kalvor Message", text, 0);
}
