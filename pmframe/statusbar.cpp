/*
 * Builds status lines that sit at the bottom of a frame's client area. placeInFrame fills the
 * bar's own SWP entry and takes its height from the client's entry, which it finds through the
 * frame object. StatusBar paints one stored text inside a bordered static window. PolyStatusBar
 * splits its window into fields laid out from widths_ and on repaint draws their sunken boxes and
 * the stored text. It also draws texts and number pairs straight into a field through a fresh
 * presentation space, so a later repaint does not redraw those pairs.
 */
#include "pmframe/statusbar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/numbertext.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmstyles.h"
#include "pmframe/framewindow.h"

namespace {

// Frames are drawn 4 pixels inside a field, texts 6 pixels inside.
constexpr int32_t kFieldInset = 8;

RECTL toRectl(const GrRect& r) {
    RECTL out{};
    r.toRectl(out);
    return out;
}

// Moves both corners inward by the given amount; for example, a field 40 pixels wide shrunk by 6
// is 28 wide.
GrRect shrunk(const GrRect& r, int32_t by) {
    return GrRect::fromCorners(r.x + by, r.y + by, r.corner2.x - by, r.corner2.y - by);
}

// The own entry of a bar at the bottom of the client's entry; the client gives up that height.
void takeBottomOfClient(SWP& own, SWP* client, HWND bar, LONG width, LONG height) {
    // The bar is sized, moved and placed on top; without a client entry, its position fields are
    // left as they were.
    own.hwnd = bar;
    own.fl = SWP_SIZE | SWP_MOVE;
    own.hwndInsertBehind = HWND_TOP;
    own.cx = width;
    own.cy = height;
    if (!client) return;
    own.x = client->x;
    own.y = client->y;
    // For example, with the client at y 0 with cy 400 and a 20-pixel bar, the bar sits at y 0 and
    // the client moves to y 20 with cy 380. A client lower than the bar is left with height 0.
    client->cy = std::max<LONG>(0, client->cy - own.cy);
    client->y = own.y + own.cy;
}

} // namespace

// ---- StatusBar ----

StatusBar::StatusBar(FrameWindow* frameObject) : frameObject_(frameObject) {
    // The id becomes the window id when createWindow makes the static control.
    itemId_ = FID_STATUSBAR;
}

MRESULT StatusBar::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // This message is answered here and never reaches the base class.
    if (msg == WM_ERASEBACKGROUND) return MRFROMLONG(TRUE);
    if (msg == WM_MINMAXFRAME) {
        const auto* swp = static_cast<const SWP*>(PVOIDFROMMP(mp1));
        // Maximising or restoring repaints the whole bar, and the message is still passed on
        // afterwards.
        if (swp && (swp->fl & (SWP_MAXIMIZE | SWP_RESTORE)))
            WinInvalidateRect(window_, nullptr, FALSE);
    }
    return PmWinBase::windowProc(msg, mp1, mp2);
}

bool StatusBar::createWindow() {
    // The frame window must already exist; the bar is created as its child, owned by it, at zero
    // size until placeInFrame sizes it.
    if (!frameObject_ || !frameObject_->window()) return false;
    const HWND frame = frameObject_->window();
    window_ = WinCreateWindow(frame, WC_STATIC, "StatusBar", WS_VISIBLE | SS_TEXT, 0, 0, 0, 0,
                              frame, HWND_TOP, static_cast<ULONG>(itemId_), nullptr, nullptr);
    if (!window_) return false;
    subclass();
    return true;
}

void StatusBar::placeInFrame(SWP& swp) {
    SWP* menu = frameObject_ ? frameObject_->findSwp(FID_MENU) : nullptr;
    SWP* client = frameObject_ ? frameObject_->findSwp(FID_CLIENT) : nullptr;
    // A frame without menu bar still gets a line of a menu bar's height across the client.
    const LONG height = menu ? menu->cy : WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    const LONG width = menu ? menu->cx : (client ? client->cx : 0);
    takeBottomOfClient(swp, client, window_, width, height);
    // The bar now has a place in the frame.
    attachPending_ = false;
}

MRESULT StatusBar::onPaint() {
    const HPS hps = WinBeginPaint(window_, 0, nullptr);
    if (!hps) return nullptr;
    RECTL r{};
    WinQueryWindowRect(window_, &r);
    // The border is an eighth of the height: a 24-pixel bar gets 3-pixel edges, and the text
    // starts 6 pixels from the left. DB_INTERIOR fills the inside pale grey.
    const LONG b = (r.yTop - r.yBottom) / 8;
    WinDrawBorder(hps, &r, b, b, CLR_BLACK, CLR_PALEGRAY, DB_INTERIOR);
    if (!text_.isEmpty()) {
        r.xLeft += 2 * b;
        // A length of -1 makes WinDrawText read up to the terminating zero.
        WinDrawText(hps, -1, text_.text(), &r, CLR_DARKBLUE, CLR_PALEGRAY, DT_VCENTER);
    }
    WinEndPaint(hps);
    return nullptr;
}

bool StatusBar::showStatusHelp(int helpId, const char* text) {
    // A help id wins over the text; since helpText is empty here, a nonzero id blanks the line
    // unless a subclass overrides it.
    if (helpId != 0)
        text_ = helpText(helpId);
    else
        text_ = text ? text : "";
    // Before the window exists, only the text is stored, and the first paint shows it.
    if (window_) WinInvalidateRect(window_, nullptr, FALSE);
    return true;
}

Str StatusBar::helpText(int) {
    return Str();
}

// ---- PolyStatusBar ----

PolyStatusBar::PolyStatusBar(FrameWindow* frameObject, int fieldCount) : StatusBar(frameObject) {
    // At most 254 fields keeps every index below NoField (255) in a uint8_t. For example, 1024
    // pixels over 3 fields gives each field 341.
    const int count = std::clamp(fieldCount, 1, 254);
    const LONG screen = WinQuerySysValue(HWND_DESKTOP, SV_CXFULLSCREEN);
    widths_.assign(static_cast<std::size_t>(count), screen / count);
}

int32_t PolyStatusBar::fieldWidth(int field) const {
    return field >= 0 && field < fieldCount() ? widths_[static_cast<std::size_t>(field)] : 0;
}

void PolyStatusBar::setFieldWidth(int field, int32_t width) {
    if (field >= 0 && field < fieldCount()) widths_[static_cast<std::size_t>(field)] = width;
}

void PolyStatusBar::placeInFrame(SWP& swp) {
    SWP* client = frameObject_ ? frameObject_->findSwp(FID_CLIENT) : nullptr;
    // The height is 1.35 menu heights, truncated; a menu height of 20 gives 27.
    const auto height = static_cast<LONG>(WinQuerySysValue(HWND_DESKTOP, SV_CYMENU) * 1.35);
    takeBottomOfClient(swp, client, window_, client ? client->cx : 0, height);
    attachPending_ = false;
}

bool PolyStatusBar::fieldRect(GrRect& out, int field) const {
    if (field < 0 || field >= fieldCount()) {
        out.x = 0;
        out.corner2.x = 0;
        return false;
    }
    RECTL r{};
    WinQueryWindowRect(window_, &r);
    LONG left = r.xLeft;
    // Each earlier field adds its width plus a 3-pixel gap, so widths of 100 and 150 put field 2
    // at 256.
    for (int i = 0; i < field; ++i) left += widths_[static_cast<std::size_t>(i)] + 3;
    LONG width = widths_[static_cast<std::size_t>(field)];
    // The last field ignores its stored width and takes the rest; in a 500-pixel bar, field 2
    // above is 244 wide.
    if (field == fieldCount() - 1) width = (r.xRight - r.xLeft) - left;
    out = GrRect::fromCorners(left, r.yBottom, left + width, r.yTop);
    return true;
}

void PolyStatusBar::drawFieldFrame(HPS hps, const GrRect& r) const {
    const GrRect box = shrunk(r, kFieldInset / 2);
    const POINTL lowerLeft{box.x, box.y}, upperLeft{box.x, box.corner2.y};
    const POINTL upperRight{box.corner2.x, box.corner2.y}, lowerRight{box.corner2.x, box.y};
    // Dark grey on the left and top with white on the right and bottom gives a sunken box; white
    // is the colour left set afterwards.
    GpiMove(hps, &lowerLeft);
    GpiSetColor(hps, CLR_DARKGRAY);
    GpiLine(hps, &upperLeft);
    GpiLine(hps, &upperRight);
    GpiSetColor(hps, CLR_WHITE);
    GpiLine(hps, &lowerRight);
    GpiLine(hps, &lowerLeft);
}

bool PolyStatusBar::clearField(HPS hps, int field, GrRect& inner) const {
    GrRect r;
    if (!fieldRect(r, field)) return false;
    // The inner area lies 6 pixels inside, 2 inside the frame drawn at 4, so filling it leaves the
    // frame intact.
    inner = shrunk(r, kFieldInset - 2);
    const RECTL fill = toRectl(inner);
    WinFillRect(hps, &fill, CLR_PALEGRAY);
    return true;
}

void PolyStatusBar::showText(const char* text, int field) {
    // NoField is 255 and never below the count, so with no text field set nothing is drawn.
    if (field >= fieldCount()) field = textField_;
    if (!window_ || field >= fieldCount()) return;
    // The text is drawn at once and not stored; a later repaint shows only text_.
    const HPS hps = WinGetPS(window_);
    if (!hps) return;
    GrRect r;
    fieldRect(r, field);
    drawFieldFrame(hps, r);
    GrRect inner;
    clearField(hps, field, inner);
    if (text && *text) {
        GpiSetColor(hps, CLR_DARKRED);
        // The text starts 5 pixels inside the cleared area, while onPaint uses 3.
        const POINTL at{inner.x + 5, inner.y + 5};
        GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(text)), text);
    }
    WinReleasePS(hps);
}

void PolyStatusBar::showPair(const char* first, const char* second, int field) {
    if (field >= fieldCount()) field = numberField_;
    if (!window_ || field >= fieldCount()) return;
    const HPS hps = WinGetPS(window_);
    if (!hps) return;
    GrRect inner;
    // Unlike showText, this clears only the inside and does not redraw the box.
    if (clearField(hps, field, inner)) {
        GpiSetColor(hps, CLR_BLACK);
        const POINTL at{inner.x + 5, inner.y + 5};
        GpiMove(hps, &at);
        // The separator is written only when first is given.
        if (first) {
            GpiCharString(hps, static_cast<LONG>(std::strlen(first)), first);
            GpiCharString(hps, 2, ", ");
        }
        if (second) GpiCharString(hps, static_cast<LONG>(std::strlen(second)), second);
    }
    WinReleasePS(hps);
}

Str PolyStatusBar::numberText(double x) {
    char text[64] = {};
    const double magnitude = std::fabs(x);
    // Zero has magnitude 0 < 0.1 and so takes scientific form; NaN fails both tests and goes to
    // formatNumber.
    if (magnitude > 1000.0 || magnitude < 0.1)
        formatScientific(text, x, 2);
    else
        formatNumber(text, x, 2);
    // Ending the buffer here limits the text to 15 characters.
    text[15] = '\0';
    return Str(text);
}

void PolyStatusBar::showNumbers(double x, double y, int field) {
    const Str first = numberText(x), second = numberText(y);
    showPair(first.text(), second.text(), field);
}

void PolyStatusBar::showInts(int a, int b, int field) {
    char first[16] = {}, second[16] = {};
    showPair(intToText(first, a), intToText(second, b), field);
}

void PolyStatusBar::fitFields() {
    const LONG screen = WinQuerySysValue(HWND_DESKTOP, SV_CXFULLSCREEN);
    LONG sum = 0;
    for (int32_t& width : widths_) {
        // Keeps a running sum of widths plus 6 each, and narrows the field that carries the sum
        // past the screen by the overshoot. For example, with a screen of 1024 and widths 500 and
        // 600, the sum reaches 506 and then 1112, so the second field becomes 512 and the loop
        // stops.
        if (sum >= screen) break;
        sum += width + 6;
        if (sum > screen) {
            width -= sum - screen;
            break;
        }
    }
}

MRESULT PolyStatusBar::onPaint() {
    const HPS hps = WinBeginPaint(window_, 0, nullptr);
    if (!hps) return nullptr;
    RECTL all{};
    WinQueryWindowRect(window_, &all);
    WinFillRect(hps, &all, CLR_PALEGRAY);
    // Every field's box is redrawn, but number pairs from showPair are not.
    for (int field = 0; field < fieldCount(); ++field) {
        GrRect r;
        if (fieldRect(r, field)) drawFieldFrame(hps, r);
    }
    GrRect r;
    if (!text_.isEmpty() && fieldRect(r, textField_)) {
        const GrRect inner = shrunk(r, kFieldInset - 2);
        GpiSetColor(hps, CLR_DARKRED);
        const POINTL at{inner.x + 3, inner.y + 3};
        GpiCharStringAt(hps, &at, static_cast<LONG>(text_.length()), text_.text());
    }
    WinEndPaint(hps);
    return nullptr;
}

bool PolyStatusBar::showStatusHelp(int helpId, const char* text) {
    // The base stores text_ and invalidates the bar; NoField then makes showText draw it at once
    // in the text field.
    StatusBar::showStatusHelp(helpId, text);
    showText(text_.text(), NoField);
    return true;
}
