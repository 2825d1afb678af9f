#pragma once

#include <cstdint>
#include <vector>

#include "foundation/grrect.h"
#include "foundation/str.h"
#include "pmframe/pmwinbase.h"

class FrameWindow;

// The status line at the bottom of a frame's client area (frame id FID_STATUSBAR): a static window
// that shows one text, the help of the menu item or control under the pointer or the message of a
// long operation, dark blue on pale grey in a black border. It takes the menu bar's height, so it
// belongs to frames with a menu.
class StatusBar : public PmWinBase {
public:
    explicit StatusBar(FrameWindow* frameObject);
    ~StatusBar() override = default;

    // WM_ERASEBACKGROUND answers true; WM_MINMAXFRAME maximising or restoring repaints; the rest as
    // PmWinBase.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Makes the static window in the frame (owned by the frame) and subclasses it; false when no
    // window came back.
    bool createWindow() override;
    // Takes the menu bar's height and width at the bottom of the client's rectangle, which shrinks
    // and moves up by that height.
    void placeInFrame(SWP& swp) override;
    MRESULT onPaint() override;
    // The text becomes helpText(helpId) for a non-zero id, else the given text (null: empty); the
    // line repaints. True.
    bool showStatusHelp(int helpId, const char* text) override;
    // The help text of an id; empty here (windows that know their help texts override it).
    virtual Str helpText(int id);

    const Str& text() const { return text_; }
    FrameWindow* frameObject() const { return frameObject_; }

protected:
    Str text_;
    FrameWindow* frameObject_;
};

// A status line of several boxed fields laid out left to right, 3 pixels apart; the last field
// always reaches the right edge. One field (the text field) shows the help texts, another one (the
// number field) pairs of numbers such as pointer coordinates. Fields are drawn at once through
// showText and showPair, not through a repaint.
class PolyStatusBar : public StatusBar {
public:
    // No field: 255 for the text and number field indexes.
    static constexpr uint8_t NoField = 255;

    // fieldCount fields (at least one), each the screen width / fieldCount wide; no text or number
    // field yet.
    PolyStatusBar(FrameWindow* frameObject, int fieldCount);
    ~PolyStatusBar() override = default;

    // As high as a menu bar × 1.35 and as wide as the client, at the bottom of the client's
    // rectangle, which shrinks and moves up. Needs no menu bar.
    void placeInFrame(SWP& swp) override;
    // Pale grey, every field's sunken box, and the stored text in the text field.
    MRESULT onPaint() override;
    // The stored text as StatusBar does, then drawn in the text field. True.
    bool showStatusHelp(int helpId, const char* text) override;

    // The rectangle of a field in the bar's window; false (out's x range 0) for a field beyond the
    // count.
    bool fieldRect(GrRect& out, int field) const;
    // A sunken box 4 pixels inside r: dark grey left and top, white right and bottom.
    void drawFieldFrame(HPS hps, const GrRect& r) const;
    // Draws the text in the field (dark red on pale grey) with its box; a field beyond the count
    // means the text field. Nothing when that field does not exist either.
    void showText(const char* text, int field);
    // Draws "first, second" (either may be null) in black in the field, without storing it; a field
    // beyond the count means the number field. Nothing without such a field.
    void showPair(const char* first, const char* second, int field);
    // Both numbers with 2 digits, in scientific form when the magnitude is above 1000 or below 0.1
    // (zero included), then showPair.
    void showNumbers(double x, double y, int field);
    // The text showNumbers makes of one number (at most 15 characters).
    static Str numberText(double x);
    // Both in decimal, then showPair.
    void showInts(int a, int b, int field);
    // Narrows the first field that would make the fields (each with 6 pixels to spare) wider than
    // the screen, so that they fit; later fields are left alone.
    void fitFields();

    int fieldCount() const { return static_cast<int>(widths_.size()); }
    int32_t fieldWidth(int field) const;
    void setFieldWidth(int field, int32_t width);
    uint8_t textField() const { return textField_; }
    uint8_t numberField() const { return numberField_; }
    void setTextField(uint8_t field) { textField_ = field; }
    void setNumberField(uint8_t field) { numberField_ = field; }

private:
    // The field's rectangle moved 6 pixels inward, filled pale grey; false without the field.
    bool clearField(HPS hps, int field, GrRect& inner) const;

    std::vector<int32_t> widths_;
    uint8_t textField_ = NoField;
    uint8_t numberField_ = NoField;
};
