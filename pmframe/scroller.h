#pragma once

#include <cstdint>

#include "foundation/str.h"
#include "pmframe/pmwindow.h"

class TableText;

// A read-only text window: a TableText drawn in aligned columns, yellow on dark blue, scrolled
// vertically by lines and horizontally by pixels, with both scroll bars kept in step with the text
// and the window's size, and the usual keys (arrows, Page Up/Down, Home, End). The text result
// windows of the program derive from it.
class Scroller : public PmWindow {
public:
    // Scroll commands of the window's own, beside the scroll bars' SB_ commands.
    static constexpr SHORT ScrollToFirstLine = 101;
    static constexpr SHORT ScrollToLastPage = 102;

    // Takes the table (owned; may be null). No window yet.
    Scroller(const char* className, const char* title, TableText* table);
    // Deletes the table.
    ~Scroller() override;

    // WM_VSCROLL and WM_HSCROLL to scrollVertical and scrollHorizontal; the rest as PmWindow.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Finds the scroll bars and measures the font (through preparePS); the table's columns are
    // computed. 0.
    MRESULT onCreate() override;
    // Background, then the lines in the update rectangle; the scroll bars follow the first
    // painting after a resize (the table's width is known only once drawn).
    MRESULT onPaint() override;
    // Keeps the client size, marks the scroll bars outdated and repaints the client. 0.
    MRESULT onSize(SHORT oldWidth, SHORT oldHeight, SHORT newWidth, SHORT newHeight) override;
    // Home and End jump to the first line and the last page; the arrows and Page Up/Down go to
    // the scroll bars (which answer with WM_VSCROLL / WM_HSCROLL); other keys as PmWinBase.
    MRESULT onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                   USHORT virtualKey) override;
    // PmWindow::create with both scroll bars and clipped children; a window with any flag bit set
    // is made hidden (its onPlace shows it).
    bool create(ULONG frameFlags, ULONG frameStyle, HMODULE module) override;

    // Replaces the table (the old one is deleted; null shows nothing), goes back to the first line
    // and the left edge, brings the scroll bars up to date (once there is a window) and
    // invalidates the frame.
    virtual void setTable(TableText* table);
    // Called with true before the font is measured and before painting, with false afterwards;
    // nothing here (subclasses select their font).
    virtual void preparePS(HPS hps, bool begin);
    // Draws lines first to last downward from the current position.
    virtual void drawLines(HPS hps, int first, int last);
    // Scrolls by the SB_ command (or ScrollToFirstLine / ScrollToLastPage) within the range and
    // sets the bar's position. 0.
    virtual MRESULT scrollVertical(SHORT position, SHORT command);
    virtual MRESULT scrollHorizontal(SHORT position, SHORT command);

    // Ranges from the table's width (its widest line, drawn or measured) and line count and the
    // client size; both bars get position, range and thumb size, and are enabled only with
    // something to scroll.
    void updateScrollBars();

    TableText* table() const { return table_; }
    int32_t topLine() const { return topLine_; }
    int32_t horizontalOffset() const { return horizontalOffset_; }
    int32_t verticalRange() const { return verticalRange_; }
    int32_t horizontalRange() const { return horizontalRange_; }
    int32_t charWidth() const { return charWidth_; }
    int32_t horizontalStep() const { return horizontalStep_; }
    int32_t lineExtent() const { return lineExtent_; }
    // Distance of two lines: the line extent plus the descender.
    int32_t linePitch() const { return lineExtent_ + descender_; }
    HWND verticalBar() const { return verticalBar_; }
    HWND horizontalBar() const { return horizontalBar_; }
    bool scrollBarsOutdated() const { return scrollBarsOutdated_; }

protected:
    TableText* table_ = nullptr;
    int32_t charWidth_ = 0;
    int32_t horizontalStep_ = 0;
    int32_t lineExtent_ = 0;
    int32_t descender_ = 0;
    int32_t clientWidth_ = 0;
    int32_t clientHeight_ = 0;
    int32_t horizontalOffset_ = 0;
    int32_t topLine_ = 0;
    int32_t horizontalRange_ = 0;
    int32_t verticalRange_ = 0;
    HWND verticalBar_ = 0;
    HWND horizontalBar_ = 0;
    LONG textColor_;
    LONG backgroundColor_;
    bool scrollBarsOutdated_ = true;
};

// A new Scroller of the class "Scroller" (no window yet).
Scroller* newScroller(TableText* table, const char* title);

// A window showing a text file as plain lines (tabs shown as two blanks), titled with the file's
// name, with a clock in its title bar. It makes and shows its window at once, on the desktop.
class FileWindow : public Scroller {
public:
    explicit FileWindow(const char* fileName);
    ~FileWindow() override = default;

    // Shows the file (a file that cannot be read shows nothing) and takes its name as the title.
    void load(const char* fileName);
    const Str& fileName() const { return fileName_; }

private:
    Str fileName_;
};

// A new FileWindow on the file.
FileWindow* openFileWindow(const char* fileName);
