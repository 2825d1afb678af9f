#pragma once

#include "foundation/bitlist.h"
#include "foundation/collection.h"
#include "foundation/str.h"
#include "platform/pmlist.h"
#include "pmframe/pmcontrol.h"
#include "pmframe/pmtext.h"

// A list box filled from a collection, one line per element through the virtual itemText
// (subclasses describe their own elements). It keeps a current index (its memory of the
// selection, pushed into the window on attach), reads and writes single and multiple selections,
// and answers owner drawing (the owner dialog hands WM_MEASUREITEM / WM_DRAWITEM over as
// UM_MEASUREITEM / UM_DRAWITEM). The collection is not owned.
class PmListBox : public PmControl {
public:
    // Current index 0.
    PmListBox(int itemId, Collection* items, bool multiple);
    PmListBox(const PmListBox&) = delete;
    PmListBox& operator=(const PmListBox&) = delete;
    // Leaves the collection alone.
    ~PmListBox() override = default;

    // UM_MEASUREITEM: measureItem(mp2, mp1); UM_DRAWITEM: drawItem(mp2); the rest as PmControl.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // PmWinBase::attach; the multiple-selection style bits by the multiple flag; refill; then
    // the current index selected (nothing selected when it is below 0).
    void attach() override;
    // A list box has no text of its own: nothing.
    void setText(const char*) override {}

    // Takes the collection (the previous one deleted when freeOld) and refills. On an attached
    // box whose current index is -1, a non-empty collection makes it 0 (nothing selected).
    virtual void setItems(Collection* items, bool freeOld);
    // Every element's line anew (a line whose text fails repeats the line before it); a current
    // index beyond the lines is cut to the last line. True when at least one line went in.
    // Nothing happens before the window exists: attach fills it.
    virtual bool refill();
    virtual void deselectAll();
    // Stores the index as current and selects it in the window (an index outside the items
    // clears the selection of a single-selection box); true.
    virtual bool select(int index);
    // The collection's count; 0 without collection.
    virtual int itemCount() const;
    // The line of the element anew; false when its text fails.
    virtual bool refreshItem(int index);
    // All lines removed.
    virtual void clear();
    // The element's text (the element taken as a Str here); false without collection and for an
    // index outside it.
    virtual bool itemText(int index, Str& text);
    // Owner drawing: the height of item index of the list box itemId (the title bar height here).
    virtual MRESULT measureItem(int index, int itemId);
    // Owner drawing: draws the item and answers true; false here (the list box draws it).
    virtual bool drawItem(OWNERITEM* item);

    // The first selected index (stored as current), -1 when none.
    short selection();
    // For 0 <= index < count: index - margin (not below 0) becomes the top line.
    void setTopIndex(short index, short margin);
    // Off: nothing selected (LM_SELECTITEM's answer). On: a single-selection box selects its
    // current index, a multiple-selection box every line (true when any took the selection).
    bool selectAll(bool on);
    // The flagged lines become the selection, selected in increasing order (a single-selection
    // box takes the first); none flagged, or no list, clears the selection.
    void selectFlagged(const Bitlist* flags);
    // One bit per line, set for the selected ones. A given list is cleared (grown to the line
    // count when smaller) and returned; otherwise a new one the caller owns.
    Bitlist* getSelection(Bitlist* reuse);
    // getSelection into a new list (the caller owns it).
    Bitlist* selectedFlags() { return getSelection(nullptr); }
    // The number of selected lines; 0 without items or window.
    int selectedCount();

    Collection* items() const { return items_; }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index) { current_ = index; }
    bool multiple() const { return multiple_; }
    // Before the window exists: whether attach makes the box a multiple-selection one.
    void setMultiple(bool on) { multiple_ = on; }

protected:
    bool windowValid() const;
    // LM_SELECTITEM for each set bit (the caller locks the updates).
    bool selectEach(const Bitlist* flags, bool stopAfterFirst);

    Collection* items_;
    int current_ = 0;
    bool multiple_;
};

// A drop-down list over a collection whose entry part shows the current item's text (a PmText
// bound to the same item, text limit 32).
class PmComboBox : public PmListBox {
public:
    PmComboBox(int itemId, Collection* items, short current);

    // PmListBox::attach; the entry part shows the current item and is attached; with status help
    // (WF_POINTERHELP) the control subclasses its window.
    void attach() override;
    // The list and the entry part find the same item window.
    void setOwner(PmWinBase* owner) override;
    // PmListBox::refill, then the entry shows the current item (when there is one); true.
    bool refill() override;
    // PmListBox::select, then the entry shows the item; true.
    bool select(int index) override;
    // The entry shows the item's text (whichever item it is), then the line anew.
    bool refreshItem(int index) override;
    // All lines removed and the entry emptied.
    void clear() override;

    // The entry part's window text.
    virtual void getEntryText(Str& text);
    // The entry part shows itemText(index); unchanged when that fails.
    void showItemText(int index);

    PmText& entry() { return entry_; }

private:
    PmText entry_;
};
