#pragma once

#include "foundation/stringcol.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmtext.h"

class AscentLdr;

// "Load Microplate Arrays": the lines of a plate reader file and the loader's guessed layout
// (plate images or columns, read order, headings, zero wells, first line skipped, one read or a
// kinetic series) with the units and the generated X, which the user corrects before the file is
// read. "I~gnore first line" shows whether a line is skipped: unticked, none is.
class AscentDlg : public KvDialog {
public:
    // Over the loader (not owned); every line of its file, one list line per file line.
    explicit AscentDlg(AscentLdr& loader, HWND owner = 0);

    // The base step; the zero option's text and the read-order buttons by the layout; "All files
    // same format" only in a run of more than one file.
    void initDialog() override;
    // The layout and read buttons update the zero option's text (and the read order's enabling).
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // The base OK (the fields validate), then the controls stored into the loader.
    bool ok(int source) override;

    // The text the zero option shows for a layout: "delete contiguous ~zeros" for a single plate
    // image, "delete all-~zero datasets." otherwise.
    static const char* zerosText(bool plateImages, bool singleRead);
    const Stringcol& lines() const { return lines_; }

private:
    void showLayout();

    AscentLdr& loader_;
    Stringcol lines_;
    PmText file_;
    PmListBox list_;
    PmRadioButtons layout_;
    PmRadioButtons order_;
    PmCheckBox headings_;
    PmCheckBox zeros_;
    PmCheckBox ignoreFirst_;
    PmInputline xUnits_;
    PmInputline yUnits_;
    PmRadioButtons reads_;
    FloatInputline xStart_;
    FloatInputline xDelta_;
    PmCheckBox allSame_;
};
