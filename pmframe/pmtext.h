#pragma once

#include "foundation/str.h"
#include "pmframe/pmcontrol.h"

// Static or entry text kept in the object: given before the window exists, pushed into the item
// on attach.
class PmText : public PmControl {
public:
    // The text is copied; the limit is the larger of 32 and its length.
    PmText(int itemId, const char* text);
    // Empty text (the template's text is taken on attach), limit 32.
    explicit PmText(int itemId);

    // PmWinBase::attach; an empty stored text takes the item's window text (and a limit below its
    // length becomes length + 1); then the limit and the stored text go into the item.
    void attach() override;
    // Stores the text and sets the window text.
    void setText(const char* text) override;

    // Stores n; EM_SETTEXTLIMIT n when the window exists.
    void setLimit(int n);
    int limit() const { return limit_; }
    const Str& storedText() const { return text_; }

protected:
    Str text_;
    int limit_ = 32;
};

// A single-line entry field. With edit announcements on (setNotifyEdits), every typed printable
// character, backspace and paste sends the owner WM_COMMAND(UM_EDIT_CHANGED, item id); every edit
// sets the modified flag (WF_MODIFIED).
class PmInputline : public PmText {
public:
    // Limit = width; the text is kept to width characters.
    PmInputline(int itemId, const char* text, int width);
    PmInputline(int itemId, int width);

    // EM_PASTE is announced as an edit before it takes place; then PmControl::windowProc.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // PmText::attach, then the stored selection when it is not 0..0.
    void attach() override;
    // A key down without Alt or Ctrl whose character is printable (32..126) or backspace is an
    // edit; then the key goes on to the field.
    MRESULT onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                   USHORT virtualKey) override;
    // The text cut to the limit, then PmText::setText.
    void setText(const char* text) override;
    // The field's text (at most the limit; the stored text before the field exists) into the
    // stored text and into text; true.
    bool getText(Str& text) override;
    // When the window is valid: the focus to it and its whole text selected.
    void setFocus() override;

    // The window text into buffer, at most size characters (no terminator when it fills the
    // buffer); false when the field is empty.
    virtual bool copyText(char* buffer, int size);
    // The first character of the window text (NUL when empty); true.
    virtual bool getFirstChar(char& c);

    // Stored; EM_SETSEL (start low, end high) unless the attach is still pending.
    void setSelection(short start, short end);
    // Selects the whole text; false when the field is empty.
    bool selectAll();
    // Edit announcements on or off; on asks for subclassing.
    void setNotifyEdits(bool on);
    bool modified() const { return hasFlag(WF_MODIFIED); }
    void setModified(bool on) { setFlag(WF_MODIFIED, on); }

protected:
    // The window text, at most the limit; the stored text while there is no window.
    Str windowText() const;
    // Marks an edit and announces it when announcements are on.
    void noteEdit();

    short selStart_ = 0;
    short selEnd_ = 0;
};
