/*
 * Shows a TableText as scrollable lines in a PM client window and keeps the frame's two scroll
 * bars in step with it. Font metrics measured in onCreate give the character width, horizontal
 * step and line pitch that painting, scrolling and the bar ranges all use; until they are known
 * (lineExtent_ 0), no text is painted. A resize only records the client size and marks the bars
 * outdated, and the next paint draws the lines before updateScrollBars recomputes the ranges, so
 * the table's drawn width counts. Arrow and page keys are sent on to the scroll bars, whose
 * WM_VSCROLL and WM_HSCROLL come back through windowProc into scrollVertical and scrollHorizontal.
 * FileWindow loads a text file into a table with its tabs widened and shows the window at once.
 */
#include "pmframe/scroller.h"

#include <algorithm>
#include <string>

#include "foundation/tabletext.h"
#include "foundation/textcanvas.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmstyles.h"

namespace {

// The table draws through the presentation space's current position.
class PsCanvas : public TextCanvas {
public:
    // Lets TableText draw through a presentation space without knowing PM; the handle is borrowed
    // and is not released by this class.
    explicit PsCanvas(HPS hps) : hps_(hps) {}
    POINTL currentPosition() const override {
        // p starts at the origin, which is the value returned if the query leaves it unchanged.
        POINTL p{0, 0};
        GpiQueryCurrentPosition(hps_, &p);
        return p;
    }
    void moveTo(POINTL point) override { GpiMove(hps_, &point); }
    void drawText(const char* text, int32_t length) override {
        // Null or empty text is skipped, so GpiCharString is never called with a zero or negative
        // length.
        if (text && length > 0) GpiCharString(hps_, length, text);
    }

private:
    HPS hps_;
};

// Packs two values into the low and high halves of an MPARAM for scroll-bar messages; each is cut
// to 16 bits first.
MPARAM shortPair(int32_t low, int32_t high) {
    return MPFROM2SHORT(static_cast<SHORT>(low), static_cast<SHORT>(high));
}

} // namespace

// The table is owned from here on, even before any window exists; the colours are fixed at yellow
// text on dark blue.
Scroller::Scroller(const char* className, const char* title, TableText* table)
    : PmWindow(className, title), table_(table), textColor_(CLR_YELLOW),
      backgroundColor_(CLR_DARKBLUE) {}

Scroller::~Scroller() {
    delete table_;
    table_ = nullptr;
}

MRESULT Scroller::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_VSCROLL:
        // For both scroll messages, mp2 holds the slider position in its low half and the command
        // in its high half; mp1 is not used.
        return scrollVertical(static_cast<SHORT>(SHORT1FROMMP(mp2)),
                              static_cast<SHORT>(SHORT2FROMMP(mp2)));
    case WM_HSCROLL:
        return scrollHorizontal(static_cast<SHORT>(SHORT1FROMMP(mp2)),
                                static_cast<SHORT>(SHORT2FROMMP(mp2)));
    default:
        return PmWindow::windowProc(msg, mp1, mp2);
    }
}

bool Scroller::create(ULONG frameFlags, ULONG frameStyle, HMODULE module) {
    classStyle_ |= WS_CLIPCHILDREN;
    ULONG style = frameStyle | WS_CLIPCHILDREN;
    // Any nonzero flags_ makes the frame start hidden; FileWindow sets flags and then shows the
    // window itself once create succeeds.
    if (flags_ != 0) style &= ~WS_VISIBLE;
    // Both scroll-bar frame flags are always added, so onCreate can find FID_VERTSCROLL and
    // FID_HORZSCROLL under the frame.
    return PmWindow::create(frameFlags | FCF_VERTSCROLL | FCF_HORZSCROLL, style, module);
}

MRESULT Scroller::onCreate() {
    PmWindowCol::onCreate();
    // The client's parent is the frame, and the scroll bars are the frame's children under their
    // FID_ ids.
    const HWND frame = WinQueryWindow(window_, QW_PARENT);
    verticalBar_ = WinWindowFromID(frame, FID_VERTSCROLL);
    horizontalBar_ = WinWindowFromID(frame, FID_HORZSCROLL);
    if (const HPS hps = WinGetPS(window_)) {
        // The metrics are read with the same preparePS setup that painting uses, so a font chosen
        // by a subclass sets the sizes.
        preparePS(hps, true);
        FONTMETRICS metrics{};
        if (GpiQueryFontMetrics(hps, sizeof metrics, &metrics)) {
            // The width is the average advance times 1.2, truncated. For example, an average of 8
            // gives 9; a fixed-pitch font then steps 9 pixels sideways and a proportional one
            // 9*3/2 = 13.
            charWidth_ = static_cast<int32_t>(metrics.lAveCharWidth * 1.2);
            const bool fixedPitch = (metrics.fsType & FM_TYPE_FIXED) != 0;
            horizontalStep_ = charWidth_ * (fixedPitch ? 2 : 3) / 2;
            // If the metrics query fails, all these stay 0 and onPaint draws no text.
            lineExtent_ = metrics.lMaxBaselineExt;
            descender_ = metrics.lMaxDescender;
        }
        preparePS(hps, false);
        WinReleasePS(hps);
    }
    if (table_) table_->recomputeTabs();
    return nullptr;
}

void Scroller::setTable(TableText* table) {
    // Passing the current table again keeps it; a different pointer deletes the old table, so the
    // caller hands over ownership.
    if (table != table_) delete table_;
    table_ = table;
    if (table_) table_->recomputeTabs();
    // The scroll position is reset because old offsets may lie beyond the new table's ranges.
    horizontalOffset_ = 0;
    topLine_ = 0;
    // The bars follow the new table at once: no resize need come to bring them up to date.
    if (window_)
        updateScrollBars();
    else
        scrollBarsOutdated_ = true;
    if (frame_) WinInvalidateRegion(frame_, 0, FALSE);
}

// An empty default: unless a subclass overrides it, the presentation space keeps its default font
// and setup.
void Scroller::preparePS(HPS, bool) {}

void Scroller::drawLines(HPS hps, int first, int last) {
    if (!table_) return;
    PsCanvas canvas(hps);
    table_->draw(canvas, charWidth_, linePitch(), first, last, horizontalOffset_);
}

MRESULT Scroller::onSize(SHORT, SHORT, SHORT newWidth, SHORT newHeight) {
    clientWidth_ = newWidth;
    clientHeight_ = newHeight;
    // The ranges are not recomputed here. That waits until after the next paint, which draws the
    // lines whose drawn width updateScrollBars also uses.
    scrollBarsOutdated_ = true;
    WinInvalidateRect(window_, nullptr, FALSE);
    return nullptr;
}

void Scroller::updateScrollBars() {
    // The widest line of the whole table, not only of the lines drawn so far; a drawn line that
    // reached further (the font's own advances) counts too.
    int32_t width = 0;
    if (table_) {
        const int32_t drawn = table_->width();
        // For example, a drawn width of 300 and a measured width of 280 give 300; with a 200-pixel
        // client the range is then 100, and the offset is clamped to it.
        width = std::max(drawn, table_->widthInPixels(charWidth_));
    }
    horizontalRange_ = std::max(0, width - clientWidth_);
    horizontalOffset_ = std::min(horizontalOffset_, horizontalRange_);
    if (horizontalBar_) {
        WinSendMsg(horizontalBar_, SBM_SETSCROLLBAR, shortPair(horizontalOffset_, 0),
                   shortPair(0, horizontalRange_));
        WinSendMsg(horizontalBar_, SBM_SETTHUMBSIZE, shortPair(clientWidth_, width), nullptr);
        WinEnableWindow(horizontalBar_, horizontalRange_ != 0);
    }

    const int32_t lines = table_ ? table_->count() : 0;
    const int32_t pitch = linePitch();
    // The range counts whole lines that fit. For example, 100 lines, a height of 300 and a pitch
    // of 20 let 15 lines fit, giving a range of 85, so the last line can reach the bottom.
    verticalRange_ = std::max(0, lines - (pitch > 0 ? clientHeight_ / pitch : 0));
    topLine_ = std::min(topLine_, verticalRange_);
    if (verticalBar_) {
        WinSendMsg(verticalBar_, SBM_SETSCROLLBAR, shortPair(topLine_, 0),
                   shortPair(0, verticalRange_));
        // The thumb size is the client height over lineExtent_, set against all lines; a zero
        // extent gives a zero thumb.
        const int32_t visible = lineExtent_ > 0 ? clientHeight_ / lineExtent_ : 0;
        WinSendMsg(verticalBar_, SBM_SETTHUMBSIZE, shortPair(visible, lines), nullptr);
        WinEnableWindow(verticalBar_, verticalRange_ != 0);
    }
    scrollBarsOutdated_ = false;
}

MRESULT Scroller::onPaint() {
    RECTL update{};
    const HPS hps = WinBeginPaint(window_, 0, &update);
    if (!hps) return nullptr;
    // Only the update rectangle is filled, so pixels outside it are kept.
    WinFillRect(hps, &update, backgroundColor_);
    GpiSetColor(hps, textColor_);
    const int32_t pitch = linePitch();
    if (table_ && lineExtent_ != 0 && pitch > 0) {
        preparePS(hps, true);
        // Lines stand on a fixed grid from the top of the client, whatever part is repainted.
        const int first = std::max(0, topLine_ + (clientHeight_ - update.yTop) / pitch);
        const int last =
            std::min(table_->count(), topLine_ + (clientHeight_ - update.yBottom) / pitch + 1);
        // The pen starts lineExtent_ below the top of the first line's slot. With the numbers
        // above and lineExtent_ 16, y = 300 - 40 - 16 = 244.
        const POINTL start{0, clientHeight_ - (first - topLine_) * pitch - lineExtent_};
        GpiMove(hps, &start);
        // Nothing is drawn when the update area starts below the last line.
        if (first < table_->count()) drawLines(hps, first, last);
        preparePS(hps, false);
    }
    WinEndPaint(hps);
    // This runs after drawing so that the table's drawn width is known when the ranges are
    // computed.
    if (scrollBarsOutdated_) updateScrollBars();
    return nullptr;
}

MRESULT Scroller::scrollVertical(SHORT position, SHORT command) {
    // A page is the number of line extents that fit in the client; the page commands still move at
    // least one line when it is 0.
    const int32_t page = lineExtent_ > 0 ? clientHeight_ / lineExtent_ : 0;
    int32_t d = 0;
    switch (command) {
    case SB_LINEUP:
        d = -1;
        break;
    case SB_LINEDOWN:
        d = 1;
        break;
    case SB_PAGEUP:
        d = std::min(-1, -page);
        break;
    case SB_PAGEDOWN:
        d = std::max(1, page);
        break;
    case SB_SLIDERTRACK:
        // The view scrolls live while the slider is dragged.
        d = position - topLine_;
        break;
    case ScrollToFirstLine:
        d = -topLine_;
        break;
    case ScrollToLastPage:
        d = verticalRange_ - topLine_;
        break;
    default:
        break;
    }
    // The clamp keeps topLine_ within 0..verticalRange_. For example, at topLine_ 3 a page up of
    // -15 becomes -3.
    d = std::max(-topLine_, std::min(d, verticalRange_ - topLine_));
    if (d != 0) {
        topLine_ += d;
        // A positive d shifts the content up by d pitches; only the uncovered strip is
        // invalidated, and WinUpdateWindow paints it at once.
        WinScrollWindow(window_, 0, d * linePitch(), nullptr, nullptr, 0, nullptr,
                        SW_INVALIDATERGN);
        WinUpdateWindow(window_);
    }
    // The position is set even without movement, so after a clamped drag the slider returns to the
    // line actually shown.
    if (verticalBar_)
        WinSendMsg(verticalBar_, SBM_SETPOS, MPFROMSHORT(static_cast<SHORT>(topLine_)), nullptr);
    return nullptr;
}

MRESULT Scroller::scrollHorizontal(SHORT position, SHORT command) {
    int32_t d = 0;
    switch (command) {
    case SB_LINELEFT:
        d = -horizontalStep_;
        break;
    case SB_LINERIGHT:
        d = horizontalStep_;
        break;
    case SB_PAGELEFT:
        // A page sideways is eight steps.
        d = -8 * horizontalStep_;
        break;
    case SB_PAGERIGHT:
        d = 8 * horizontalStep_;
        break;
    // Horizontally, only the final slider position is taken, not tracking.
    case SB_SLIDERPOSITION:
        d = position - horizontalOffset_;
        break;
    default:
        break;
    }
    d = std::max(-horizontalOffset_, std::min(d, horizontalRange_ - horizontalOffset_));
    if (d != 0) {
        horizontalOffset_ += d;
        // The whole client, children included, is repainted because drawLines places the text by
        // horizontalOffset_ rather than by shifting pixels.
        WinInvalidateRect(window_, nullptr, TRUE);
        if (horizontalBar_)
            WinSendMsg(horizontalBar_, SBM_SETPOS,
                       MPFROMSHORT(static_cast<SHORT>(horizontalOffset_)), nullptr);
    }
    return nullptr;
}

MRESULT Scroller::onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character, USHORT virtualKey) {
    // Only key-down events of valid virtual keys from VK_PAGEUP to VK_DOWN are handled here;
    // key-ups and all other keys go to the base class.
    const bool taken = !(keyFlags & KC_KEYUP) && !(keyFlags & KC_INVALIDCHAR) &&
                       !(keyFlags & KC_INVALIDCOMP) && (keyFlags & KC_VIRTUALKEY) &&
                       virtualKey >= VK_PAGEUP && virtualKey <= VK_DOWN;
    if (!taken) return PmWinBase::onChar(repeatCount, keyFlags, character, virtualKey);
    if (virtualKey == VK_HOME) return scrollVertical(0, ScrollToFirstLine);
    if (virtualKey == VK_END) return scrollVertical(0, ScrollToLastPage);
    const HWND bar =
        (virtualKey == VK_LEFT || virtualKey == VK_RIGHT) ? horizontalBar_ : verticalBar_;
    const MPARAM mp1 =
        MPFROMLONG(static_cast<LONG>(keyFlags | (static_cast<ULONG>(repeatCount) << 16)));
    return WinSendMsg(bar, WM_CHAR, mp1,
                      MPFROM2SHORT(static_cast<SHORT>(character), static_cast<SHORT>(virtualKey)));
}

Scroller* newScroller(TableText* table, const char* title) {
    return new Scroller("Scroller", title, table);
}

// ---- FileWindow ----

FileWindow::FileWindow(const char* fileName) : Scroller("FileWindow", fileName, nullptr) {
    // The load happens before the window exists, so setTable only stores the table and marks the
    // bars outdated for the first paint.
    load(fileName);
    flags_ = WF_SUBCLASS | WF_TEXTWINDOW;
    parent_ = HWND_DESKTOP;
    if (create(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION |
                   FCF_TASKLIST,
               WS_VISIBLE, 0))
        show(true);
    clock();
}

void FileWindow::load(const char* fileName) {
    // A null name becomes empty and serves both as the title and as the file to read.
    fileName_ = fileName ? fileName : "";
    setTitle(fileName_.text());
    TableText* table = TableText::newFromFile(fileName_.text());
    for (int i = 0; i < table->count(); ++i) {
        Str* line = table->strAt(i);
        if (!line) continue;
        const std::string text = line->text();
        // Only lines that contain a tab are rewritten; each tab becomes exactly two blanks rather
        // than padding to a tab stop, so "a\tb" becomes "a  b".
        if (text.find('\t') == std::string::npos) continue;
        std::string plain;
        for (char c : text) {
            if (c == '\t')
                plain += "  ";
            else
                plain += c;
        }
        *line = plain.c_str();
    }
    // setTable deletes any earlier table, so loading again replaces the old text.
    setTable(table);
}

FileWindow* openFileWindow(const char* fileName) {
    return new FileWindow(fileName);
}
