#pragma once

#include <cstdint>

#include "import/ui/ftypelistbox.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"

class FTypeList;
class LoadTypes;

// "Datafile Extensions": the file-type table edited in a list of its entries, an extension field
// and a "~Use" box showing the selected entry. Leaving an entry stores the fields into it; "~Add"
// appends a delimited-text extension, "~Remove" deletes one (the instrument types stay).
class LoadTypesDlg : public KvDialog {
public:
    // The longest extension typed.
    static constexpr int ExtensionLength = 10;
    // The report of a table that could not be written ("Unable to save file <path>.").
    static constexpr const char* SaveFailedText = "Unable to save file ";

    // Edits the list (not owned), owned by owner.
    LoadTypesDlg(FTypeList* list, HWND owner);

    // Reads the table of the LoadTypes, runs the dialog modally and, on OK after changes, writes
    // the table back: true when it was written. A table that cannot be written is reported in a
    // "Kalvor Error" box and answers false.
    static bool run(const LoadTypes& types, HWND owner = 0);

    // The base step, then entry 0 shown.
    void initDialog() override;
    // Selection or Enter in the list shows the entry selected; then the default handling.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // "~Add", "~Remove"; OK stores the fields into the current entry first.
    MRESULT onCommand(USHORT commandId, USHORT source) override;

    // Stores the fields into the current entry (when they changed it), then shows entry index;
    // a negative index or one beyond the list shows nothing. An extension with ";" or blanks is
    // not stored: the user is told and false answered.
    bool selectEntry(int index);

    bool changed() const { return changed_ != 0; }
    int currentEntry() const { return current_; }
    FTypeListBox& listBox() { return listBox_; }

private:
    // The extension field's text and the box's state.
    Str fieldText();
    bool useChecked();
    void addEntry();
    void removeEntry();
    // Refills the list and selects (so shows) entry index after current := -1.
    void reshow(int index);

    FTypeList* list_;
    FTypeListBox listBox_;
    PmInputline extension_;
    PmCheckBox use_;
    int16_t current_ = -1;
    uint8_t changed_ = 0;
};
