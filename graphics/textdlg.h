#pragma once

#include <memory>

#include "foundation/stringcol.h"
#include "graphics/font.h"
#include "graphics/fonttext.h"
#include "graphics/mouse.h"
#include "pmframe/pmcontrol.h"
#include "pmframe/pmdialog.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmpanel.h"

class FontComboBox;
class FontSizeComboBox;
class PmLongSpinButton;

// The editing panel of the text editor: it draws the working copy's lines in their fonts and
// colours, with a caret in the current line, and edits them from the keyboard and the mouse.
class TextPanel : public PmPanel {
public:
    // A press held longer than this takes the focus at its release (a shorter one takes it
    // with its click).
    static constexpr uint32_t HeldPressMs = 300;

    TextPanel(GrText* source, FontList& fonts);
    FontText& text() { return *text_; }
    bool hasFocus() const { return focus_; }
    // The tracker of button 1: a dotted rubber band follows the pointer while the button is held.
    const Mouse& mouse() const { return mouse_; }

    // The framework's attach; the mouse tracker is bound to the window.
    void attach() override;

    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    MRESULT onPaint() override;
    MRESULT onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                   USHORT virtualKey) override;
    // A presentation space of the panel with the text's colours and the dialog's fonts; the
    // caller releases it.
    HPS getPS();
    // Places the caret at the point (panel pixels) when it lies on a line.
    void clickAt(const POINTL& p);

private:
    void placeText(HPS hps);
    void drawFrame(HPS hps);
    void drawText(HPS hps);
    void placeCursor();
    void redrawLine();
    void repaint();
    // The result of an edit: the alarm for a refusal, the error box for a full line.
    void report(FontText::Edit result);

    std::unique_ptr<FontText> text_;
    FontList& fonts_;
    Mouse mouse_;
    int32_t innerWidth_ = 0;
    bool focus_ = false;
    bool caretShown_ = false;
};

// The angle entries "0", "90", "180", "270".
class AngleBox : public PmComboBox {
public:
    // The entry within 0.02 of the angle selected, else the first.
    AngleBox(int itemId, float angle);
    // 90 times the selected entry's index.
    float selectedAngle();

private:
    Stringcol angles_;
};

// The modal "Graphic Text Editor" (dialog 1300): edits the lines of a text, the font of what is
// typed, the alignment, the angle in steps of 90 degrees and the line spacing. The text changes
// only on OK.
class TextDlg : public PmDialog {
public:
    // Only for a text (kind 13); true when the dialog ended with OK.
    static bool run(Graphic* graphic);

    // Owned by the text's graph window; the controls on the font of the text's last character.
    explicit TextDlg(GrText* text);
    ~TextDlg() override;

    // Stores the lines back, then spacing, alignment and angle; true.
    bool ok(int source) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;

    // The font of the pressed attribute buttons with the selected face and size, added to the
    // dialog's font list; it becomes the current font of the panel. Answers its index.
    int currentFontIndex();
    // Releases the attribute buttons and presses Normal.
    void setNormal();
    // 0 left, 1 centre, 2 right.
    void setAlignment(int mode);
    bool pressed(int buttonId) const;
    TextPanel& panel() { return *panel_; }
    FontList& fonts() { return fonts_; }

private:
    void press(int buttonId, bool on);
    BmpButton* button(int id) const;

    GrText* text_;
    FontList fonts_;
    int windowFontCount_ = 0;
    FontComboBox* face_ = nullptr;
    FontSizeComboBox* size_ = nullptr;
    AngleBox* angle_ = nullptr;
    PmLongSpinButton* spacing_ = nullptr;
    TextPanel* panel_ = nullptr;
    BmpButton* buttons_[9] = {};
};
