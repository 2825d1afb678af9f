#pragma once

#include <string>

#include "foundation/str.h"
#include "pmframe/scroller.h"

class ExpWinRec;
class PmWinBase;
class Stringcol;
class TableText;

// The window of a text result of an experiment (class id 2220): a Scroller of a TableText, opened
// as a tool of the experiment window under a key, with a pop-up menu that copies the text to a
// file or to the clipboard. The statistics window (key 1) follows every change of the experiment;
// a plate results window (key 3) closes itself on one.
class ExpText : public Scroller {
public:
    static constexpr int32_t ClassId = 2220;

    // The maker of every text tool (the record's data is the TableText, taken over).
    static PmWinBase* makeTool(ExpWinRec* record);

    explicit ExpText(ExpWinRec* record);
    ~ExpText() override;

    int32_t classId() const { return ClassId; }
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Over the owner's frame, moved right and down by a title bar and a sizing border.
    void onPlace() override;
    // Reason 0: true. Otherwise the owner gets the focus, the record reports the end; false.
    bool canClose(int reason) override;
    // Scroller::setTable, and the client repainted (the frame alone clips its children).
    void setTable(TableText* table) override;

    // Copy to File and Copy to Clipboard; nothing without a text.
    void saveToFile();
    void copyToClipboard();

    // The title of a text of the key for an experiment title.
    static Str titleFor(int key, const char* experimentTitle);
    ExpWinRec* record() const { return record_; }

private:
    bool createAndShow();

    ExpWinRec* record_;
};

// The clipboard buffer of a text: every line followed by CR LF, then zeros (the buffer holds
// three bytes a line beyond the text, so a zero ends the last line). Empty for a text without
// lines.
std::string clipboardText(const TableText& text);
// Writes the lines, each followed by a newline, to a new file replacing path whole
// (writeFileAtomically). False, with the old file untouched, when it could not be written.
bool writeTextFile(const TableText& text, const char* path);
