/*
 * Edits a GrText in a modal dialog. TextPanel draws an editable FontText copy of the graphic with
 * the dialog's font list, turns keys and clicks into FontText edits, repaints the whole panel or
 * just the current line, and keeps the system cursor at the caret while it has focus. TextDlg
 * holds that font list, copied from the text's own when it has one, plus face and size combo
 * boxes, nine latched bitmap buttons for attributes and alignment, an AngleBox of right angles and
 * a spacing spin button. Every attribute, face or size change goes through currentFontIndex, which
 * finds or adds the matching font and makes it the panel's current font. The graphic's spacing,
 * alignment, angle and text are written back only in ok.
 */
#include "graphics/textdlg.h"

#include <cmath>

#include "graphics/colortable.h"
#include "graphics/fontcombo.h"
#include "platform/pmdos.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "pmframe/pmspinbutton.h"
#include "resources/kalvorres.h"

namespace {

// The button ids in the order of TextDlg::buttons_.
constexpr int buttonIds[9] = {IDC_TE_NORMAL,     IDC_TE_BOLD,   IDC_TE_ITALIC,
                              IDC_TE_UNDERSCORE, IDC_TE_RAISED, IDC_TE_LOWERED,
                              IDC_TE_LEFT,       IDC_TE_CENTER, IDC_TE_RIGHT};

// Attribute bits of the program's fonts.
constexpr int AttrItalic = 0x01, AttrUnderscore = 0x02, AttrBold = 0x20, AttrRaised = 0x40,
              AttrLowered = 0x80;

} // namespace

// ---- TextPanel ----

TextPanel::TextPanel(GrText* source, FontList& fonts)
    : PmPanel(IDC_TE_PANEL, 4, 25, 271, 43), text_(std::make_unique<FontText>(source)),
      fonts_(fonts) {
    // WS_TABSTOP lets the panel take focus by tabbing; WS_SYNCPAINT has it painted as soon as it
    // is invalidated.
    setStyle(WS_SYNCPAINT | WS_TABSTOP);
}

void TextPanel::attach() {
    // The tracker needs the window handle, which exists only once the base attach has run.
    PmPanel::attach();
    mouse_.window = window_;
}

// Sets up colours and fonts as onPaint does, so drawing outside WM_PAINT matches; a failed
// WinGetPS comes back as is, and callers release the space with WinReleasePS.
HPS TextPanel::getPS() {
    const HPS hps = WinGetPS(window_);
    if (!hps) return hps;
    if (ColorTable* table = text_->source()->colorTable()) table->install(hps);
    fonts_.realize(hps);
    return hps;
}

void TextPanel::placeText(HPS hps) {
    RECTL box{};
    WinQueryWindowRect(window_, &box);
    // The text is anchored 13 units in from the left edge and 2 below the top.
    text_->placeIn(hps, box.xLeft + 13, box.yTop - 2);
}

void TextPanel::drawFrame(HPS hps) {
    RECTL box{};
    WinQueryWindowRect(window_, &box);
    // Window rectangles exclude their right and top edges, hence the minus ones; the closing
    // corner repeats the first so the four stroked segments make a full frame.
    const POINTL corners[5] = {{box.xLeft, box.yBottom},
                               {box.xLeft, box.yTop - 1},
                               {box.xRight - 1, box.yTop - 1},
                               {box.xRight - 1, box.yBottom},
                               {box.xLeft, box.yBottom}};
    // Black marks the focused panel, dark gray an unfocused one; the width 4 is geometric, applied
    // by stroking the path.
    GpiSetColor(hps, focus_ ? CLR_BLACK : CLR_DARKGRAY);
    GpiSetLineWidthGeom(hps, 4);
    GpiBeginPath(hps, 1);
    GpiMove(hps, &corners[0]);
    GpiPolyLine(hps, 4, &corners[1]);
    GpiEndPath(hps);
    GpiStrokePath(hps, 1, 0);
}

void TextPanel::drawText(HPS hps) {
    RECTL box{};
    WinQueryWindowRect(window_, &box);
    // The inner box is inset 2 at left and bottom, 3 at right and top: a window rectangle from 0
    // to 271 gives x 2..268 and an innerWidth_ of 267, kept for redrawLine.
    const POINTL lowerLeft{box.xLeft + 2, box.yBottom + 2};
    const POINTL upperRight{box.xRight - 3, box.yTop - 3};
    innerWidth_ = upperRight.x - lowerLeft.x + 1;
    GpiSetColor(hps, text_->color(false));
    GpiMove(hps, &lowerLeft);
    GpiBox(hps, DRO_FILL, &upperRight, 0, 0);
    text_->drawLines(hps, fonts_);
}

MRESULT TextPanel::onPaint() {
    const HPS hps = WinBeginPaint(window_, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    if (ColorTable* table = text_->source()->colorTable()) table->install(hps);
    fonts_.realize(hps);
    // Placement comes before the frame and the lines are drawn, and the cursor is rebuilt after
    // WinEndPaint.
    placeText(hps);
    drawFrame(hps);
    drawText(hps);
    WinEndPaint(hps);
    placeCursor();
    return nullptr;
}

void TextPanel::placeCursor() {
    // Without focus no cursor is made; windowProc destroys it when focus leaves.
    if (!focus_) return;
    caretShown_ = true;
    const POINTL at = text_->positionOf(text_->caret());
    const GrTextLine* line = text_->line(text_->currentLine());
    const LONG height = line ? std::max<LONG>(line->height(), 8) : 12;
    LONG width = 2;
    ULONG style = CURSOR_FLASH;
    // In insert mode the cursor is a 2-unit bar; otherwise a frame as wide as the character under
    // the caret, the next position minus this one, or 8 past the line's end.
    if (!text_->insertMode()) {
        style |= CURSOR_FRAME;
        const int n = text_->lineLength();
        width = text_->caret() < n ? text_->positionOf(text_->caret() + 1).x - at.x : 8;
    }
    const LONG y = line ? line->y - 2 : at.y - 2;
    // The width is clamped to at least 1 in case the next position does not lie to the right;
    // height is the line's, at least 8, or 12 with no line.
    WinCreateCursor(window_, at.x, y, std::max<LONG>(width, 1), height, style, nullptr);
    WinShowCursor(window_, caretShown_);
}

void TextPanel::repaint() {
    WinInvalidateRect(window_, nullptr, FALSE);
}

void TextPanel::redrawLine() {
    const HPS hps = getPS();
    if (!hps) return;
    // Only the current line is redrawn, over the width measured by the last drawText plus 2.
    text_->redrawLine(hps, fonts_, innerWidth_ + 2);
    WinReleasePS(hps);
}

void TextPanel::report(FontText::Edit result) {
    // Refused only beeps and LineFull opens a box; other outcomes pass silently.
    if (result == FontText::Edit::Refused) WinAlarm(HWND_DESKTOP, WA_ERROR);
    if (result == FontText::Edit::LineFull) errorBox("Maximum line length exceeded.", window_);
}

MRESULT TextPanel::onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character, USHORT virtualKey) {
    // Key releases and invalid keys get the default handling.
    if (keyFlags & (KC_KEYUP | KC_INVALIDCHAR | KC_INVALIDCOMP))
        return PmWinBase::onChar(repeatCount, keyFlags, character, virtualKey);
    FontText& t = *text_;
    const bool ctrl = (keyFlags & KC_CTRL) != 0;
    const int line = t.currentLine();
    if (keyFlags & KC_VIRTUALKEY) {
        switch (virtualKey) {
        case VK_BACKSPACE:
        case VK_DELETE: {
            const int lines = t.count();
            const FontText::Edit result = t.deleteChar(virtualKey == VK_BACKSPACE ? -1 : 1);
            report(result);
            if (result == FontText::Edit::Done) {
                // A changed line count means lines were joined, so the whole panel repaints;
                // otherwise only the line is redrawn.
                if (t.count() != lines)
                    repaint();
                else
                    redrawLine();
            }
            placeCursor();
            return MRFROMLONG(TRUE);
        }
        case VK_HOME:
            t.caretHome();
            placeCursor();
            return MRFROMLONG(TRUE);
        case VK_END:
            t.caretEnd();
            placeCursor();
            return MRFROMLONG(TRUE);
        case VK_LEFT:
        case VK_RIGHT:
            // Ctrl with an arrow beeps before moving the caret with the ctrl flag set.
            if (ctrl) DosBeep(1200, 15);
            t.moveCaret(virtualKey == VK_LEFT ? -1 : 1, ctrl);
            placeCursor();
            return MRFROMLONG(TRUE);
        case VK_UP:
        case VK_DOWN: {
            const FontText::Edit result = t.gotoLine(virtualKey == VK_UP ? line - 1 : line + 1);
            report(result);
            // After a line change the repaint's onPaint places the cursor.
            if (result == FontText::Edit::Done) repaint();
            return MRFROMLONG(TRUE);
        }
        case VK_INSERT:
            t.toggleInsert();
            placeCursor();
            return MRFROMLONG(TRUE);
        case VK_NEWLINE:
        case VK_ENTER:
            // Both Enter keys become character 13 and fall through to the enter handling below.
            character = 13;
            break;
        default:
            break;
        }
    }
    if (character == 13) {
        const FontText::Edit result = t.enter();
        report(result);
        // The panel repaints after enter whatever its outcome.
        repaint();
        return MRFROMLONG(TRUE);
    }
    // Only printable ASCII, 0x20 to 0x7E, is inserted; other characters go to the default
    // handling.
    if ((keyFlags & KC_CHAR) && character >= 0x20 && character <= 0x7E) {
        const FontText::Edit result = t.insertChar(static_cast<char>(character));
        report(result);
        if (result == FontText::Edit::Done) redrawLine();
        placeCursor();
        return MRFROMLONG(TRUE);
    }
    return PmWinBase::onChar(repeatCount, keyFlags, character, virtualKey);
}

void TextPanel::clickAt(const POINTL& p) {
    const Point at(p.x, p.y);
    GrTextLine* line = text_->lineAtPoint(at);
    // A click outside every line changes nothing.
    if (!line) return;
    const int index = text_->members.indexOf(line);
    if (index != text_->currentLine()) {
        text_->gotoLine(index);
        // The positions of the newly loaded line come with its drawing.
        const HPS hps = getPS();
        if (hps) {
            text_->drawLines(hps, fonts_);
            WinReleasePS(hps);
        }
        repaint();
    }
    text_->placeCaretAt(p.x);
    placeCursor();
}

MRESULT TextPanel::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SETFOCUS:
    case WM_SETSELECTION: {
        // WM_SETFOCUS carries the focus flag in mp2, WM_SETSELECTION in mp1.
        focus_ = msg == WM_SETFOCUS ? SHORT1FROMMP(mp2) != 0 : SHORT1FROMMP(mp1) != 0;
        if (focus_) {
            placeCursor();
        } else {
            caretShown_ = false;
            WinDestroyCursor(window_);
        }
        repaint();
        return PmWinBase::windowProc(msg, mp1, mp2);
    }
    case WM_MOUSEMOVE: {
        const HPOINTER textPointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE);
        // The owner is asked with WM_CONTROLPOINTER, but its answer is not used.
        WinSendMsg(WinQueryWindow(window_, QW_OWNER), WM_CONTROLPOINTER,
                   MPFROMSHORT(static_cast<SHORT>(IDC_TE_PANEL)), MPFROMHWND(textPointer));
        mouse_.move(mp1);
        // The I-beam stays: the default processing would put the arrow back.
        WinSetPointer(HWND_DESKTOP, textPointer);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DOWN:
        mouse_.buttonDown(mp1, mp2);
        return PmWinBase::windowProc(msg, mp1, mp2);
    case WM_BUTTON1UP: {
        const MRESULT result = PmWinBase::windowProc(msg, mp1, mp2);
        // Tracking is sampled before buttonUp is called, so its state at release decides both
        // steps below.
        const bool ended = mouse_.tracking();
        mouse_.buttonUp(mp1);
        // A press held longer than HeldPressMs also takes the focus and drops the tracked
        // rectangle.
        if (ended && mouse_.time > HeldPressMs) {
            WinSetFocus(HWND_DESKTOP, window_);
            mouse_.forgetRectangle();
        }
        // The caret goes where the button went down, wherever it came up.
        if (ended) clickAt(POINTL{mouse_.start.x, mouse_.start.y});
        return result;
    }
    case WM_BUTTON1CLICK:
        WinSetFocus(HWND_DESKTOP, window_);
        return PmWinBase::windowProc(msg, mp1, mp2);
    case WM_DESTROY:
        WinDestroyCursor(window_);
        return PmWinBase::windowProc(msg, mp1, mp2);
    default:
        return PmWinBase::windowProc(msg, mp1, mp2);
    }
}

// ---- AngleBox ----

AngleBox::AngleBox(int itemId, float angle) : PmComboBox(itemId, nullptr, 0) {
    for (const char* a : {"0", "90", "180", "270"}) angles_.add(a);
    items_ = &angles_;
    // An angle within 0.02 of 0, 90, 180 or 270 selects that entry; any other angle leaves the
    // box's default index.
    for (int i = 0; i < 4; ++i)
        if (std::fabs(angle - 90.0f * static_cast<float>(i)) < 0.02f) setCurrentIndex(i);
}

float AngleBox::selectedAngle() {
    // The live selection is read once the box has a window, the stored index before that; no
    // choice (a negative index) counts as 0 degrees.
    const int i = window() ? selection() : currentIndex();
    return 90.0f * static_cast<float>(i < 0 ? 0 : i);
}

// ---- TextDlg ----

bool TextDlg::run(Graphic* graphic) {
    // Only text graphics open the dialog, checked by kind and again by the cast; the result is
    // true only when the dialog ends with OK.
    if (!graphic || graphic->kind() != Graphic::KindText) return false;
    auto* text = dynamic_cast<GrText*>(graphic);
    if (!text) return false;
    TextDlg dialog(text);
    return dialog.runModal() == DID_OK;
}

TextDlg::TextDlg(GrText* text)
    : PmDialog(DLG_TEXTEDITOR, text->windowHandle(), nullptr), text_(text),
      fonts_(text->fontList() ? FontList(*text->fontList()) : FontList()) {
    windowFontCount_ = fonts_.count();
    const char* face = "Helvetica";
    char size = static_cast<char>(fonts_.defaultSize);
    short attributes = 0;
    // Face, size and attributes start from the text's edge font, with Helvetica and the list's
    // default size as starting values.
    fonts_.getFont(text->edgeFont(true), face, size, attributes);
    const Str faceName(face);
    face_ = new FontComboBox(IDC_TE_FACE, faceName.text());
    size_ = new FontSizeComboBox(IDC_TE_SIZE, static_cast<unsigned char>(size));
    addChild(face_);
    addChild(size_);
    for (int i = 0; i < 9; ++i) {
        buttons_[i] = new BmpButton(buttonIds[i], 0);
        addChild(buttons_[i]);
    }
    press(IDC_TE_BOLD, attributes & AttrBold);
    press(IDC_TE_ITALIC, attributes & AttrItalic);
    press(IDC_TE_UNDERSCORE, attributes & AttrUnderscore);
    press(IDC_TE_RAISED, attributes & AttrRaised);
    press(IDC_TE_LOWERED, attributes & AttrLowered);
    // Normal starts latched only when the edge font has no attributes.
    press(IDC_TE_NORMAL, attributes == 0);
    angle_ = new AngleBox(IDC_TE_ANGLE, text->angle);
    addChild(angle_);
    panel_ = new TextPanel(text, fonts_);
    addChild(panel_);
    spacing_ = new PmLongSpinButton(IDC_TE_SPACING, text->spacing, -10, 30);
    addChild(spacing_);
    const uint32_t flags = text->layoutFlags;
    // Center wins over right when both layout flags are set; neither means left.
    setAlignment((flags & GrText::AlignCenter) ? 1 : (flags & GrText::AlignRight) ? 2 : 0);
}

TextDlg::~TextDlg() {
    // The window goes while the font list and the panel's copy still exist: its last messages
    // (the focus leaving the panel) still draw with them.
    if (window_ && WinIsWindow(anchorBlock(), window_)) WinDestroyWindow(window_);
}

BmpButton* TextDlg::button(int id) const {
    // Unknown ids give null, which pressed and press ignore.
    for (int i = 0; i < 9; ++i)
        if (buttonIds[i] == id) return buttons_[i];
    return nullptr;
}

bool TextDlg::pressed(int buttonId) const {
    const BmpButton* b = button(buttonId);
    return b && b->latched;
}

void TextDlg::press(int buttonId, bool on) {
    BmpButton* b = button(buttonId);
    // Setting an unchanged state does nothing; a button without a window yet, as during the
    // constructor, is only marked.
    if (!b || b->latched == on) return;
    b->latched = on;
    if (b->window()) WinInvalidateRect(b->window(), nullptr, FALSE);
}

int TextDlg::currentFontIndex() {
    int attributes = 0;
    if (pressed(IDC_TE_BOLD)) attributes |= AttrBold;
    if (pressed(IDC_TE_ITALIC)) attributes |= AttrItalic;
    if (pressed(IDC_TE_UNDERSCORE)) attributes |= AttrUnderscore;
    // Raised and lowered exclude each other, raised winning; bold with italic, for example, gives
    // 0x20 | 0x01 = 0x21 and unlatches Normal.
    if (pressed(IDC_TE_RAISED))
        attributes |= AttrRaised;
    else if (pressed(IDC_TE_LOWERED))
        attributes |= AttrLowered;
    press(IDC_TE_NORMAL, attributes == 0);
    const Str face = face_->selectedFace();
    // A presentation space is passed only once the panel has a window; an empty face falls back to
    // Helvetica.
    const HPS hps = panel_->window() ? panel_->getPS() : NULLHANDLE;
    const int index = fonts_.add(face.isEmpty() ? "Helvetica" : face.text(), attributes,
                                 size_->selectedSize(), hps);
    if (hps) WinReleasePS(hps);
    // The index, new or found, becomes the panel's current font.
    panel_->text().setCurrentFont(index);
    return index;
}

void TextDlg::setNormal() {
    for (int id : {IDC_TE_BOLD, IDC_TE_ITALIC, IDC_TE_UNDERSCORE, IDC_TE_RAISED, IDC_TE_LOWERED})
        press(id, false);
    press(IDC_TE_NORMAL, true);
}

void TextDlg::setAlignment(int mode) {
    // Mode 0 is left, 1 center, 2 right; any other value releases all three.
    press(IDC_TE_LEFT, mode == 0);
    press(IDC_TE_CENTER, mode == 1);
    press(IDC_TE_RIGHT, mode == 2);
}

bool TextDlg::ok(int) {
    panel_->text().storeBack(fonts_, text_->fontList(), windowFontCount_);
    long spacing = text_->spacing;
    // The spacing changes only when the spin button yields a value.
    if (spacing_->getValue(spacing)) text_->spacing = static_cast<int32_t>(spacing);
    text_->setAlignment(pressed(IDC_TE_CENTER) ? 1 : pressed(IDC_TE_RIGHT) ? 2 : 0);
    text_->angle = angle_->selectedAngle();
    return true;
}

MRESULT TextDlg::onCommand(USHORT commandId, USHORT source) {
    // Each label command moves the focus to the control it names.
    auto focusTo = [this](int id) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(window_, static_cast<ULONG>(id)));
        return nullptr;
    };
    switch (commandId) {
    case IDC_TE_FACELABEL:
        return focusTo(IDC_TE_FACE);
    case IDC_TE_SIZELABEL:
        return focusTo(IDC_TE_SIZE);
    case IDC_TE_ANGLELABEL:
        return focusTo(IDC_TE_ANGLE);
    case IDC_TE_SPACINGLABEL:
        return focusTo(IDC_TE_SPACING);
    case IDC_TE_RAISED:
    case IDC_TE_LOWERED:
    case IDC_TE_BOLD:
    case IDC_TE_ITALIC:
    case IDC_TE_UNDERSCORE:
        // Raised and lowered release each other before the new one latches.
        if (commandId == IDC_TE_RAISED) press(IDC_TE_LOWERED, false);
        if (commandId == IDC_TE_LOWERED) press(IDC_TE_RAISED, false);
        // A button already pressed stays pressed: only Normal releases the attributes.
        if (!pressed(commandId)) {
            press(commandId, true);
            currentFontIndex();
        }
        return nullptr;
    case IDC_TE_NORMAL:
        setNormal();
        currentFontIndex();
        return nullptr;
    case IDC_TE_LEFT:
    case IDC_TE_CENTER:
    case IDC_TE_RIGHT:
        // The mode is the offset from IDC_TE_LEFT, so the three alignment ids must be consecutive
        // in left, center, right order.
        setAlignment(commandId - IDC_TE_LEFT);
        return nullptr;
    default:
        return PmDialog::onCommand(commandId, source);
    }
}

MRESULT TextDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    // Until attaching ends, notifications go straight to the default handling.
    if (attachPending()) return PmWinBase::onControl(itemId, notifyCode, mp2);
    // Owner-drawn button paints are handed to the button whose id matches; a face or size choice
    // recomputes the current font.
    if (notifyCode == BN_PAINT)
        if (BmpButton* b = button(itemId))
            return b->drawItem(static_cast<USERBUTTON*>(PVOIDFROMMP(mp2)));
    if (notifyCode == CBN_LBSELECT && (itemId == IDC_TE_FACE || itemId == IDC_TE_SIZE)) {
        currentFontIndex();
        return nullptr;
    }
    return PmWinBase::onControl(itemId, notifyCode, mp2);
}
