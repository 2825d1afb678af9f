#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "foundation/stringcol.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmspinbutton.h"
#include "pmframe/pmtext.h"

class AsciiLoader;

// "Ascii-file Load Options": the beginning of a delimited text file and the loader's analysed
// options, which the user corrects before the file is read. After a line field ("Labels on
// line:" or "Data from line:") had the focus, a click on a line of the file sets that field to
// its line number.
class AsciiDlg : public KvDialog {
public:
    // The lines of the file shown.
    static constexpr int ShownLines = 101;
    // The characters of a file line that the list shows (the rest of a longer line is cut off).
    static constexpr std::size_t ShownLineLength = 1023;

    // Over the loader's options (not owned); the first lines of its file, one list line per file
    // line however long (a long one cut to ShownLineLength).
    explicit AsciiDlg(AsciiLoader& loader, HWND owner = 0);

    // The base step; "~All files same" disabled for a loader outside an import run, "~More
    // Options..." always; the line after the labels line selected.
    void initDialog() override;
    // The file list and the line fields' focus, and the pairing buttons (X Start and X Delta
    // enabled with "All Y / Generate X" only).
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // The delimiter buttons and their field share one help text.
    bool showStatusHelp(int itemId, const char* text) override;
    // The base OK (the fields validate), then the controls stored into the loader's options.
    bool ok(int source) override;

    const Stringcol& lines() const { return lines_; }

private:
    // The delimiter of the checked button (for "~Other:" the first character of its field);
    // false when no delimiter button is checked.
    bool chosenDelimiter(char& delimiter);
    // After the delimiter changed: the columns spin button reaches the most columns that the
    // chosen delimiter separates in a line of the list (never fewer than the analysis counted),
    // since the analysed count holds only for the analysed delimiter.
    void fitColumnsToDelimiter();
    // The spin button's value; when its text is no value within its limits, the "Validation
    // Error" box says so, the spin button gets the focus and the answer is false.
    bool spinValue(PmLongSpinButton& spin, long& value);
    // The same for a number field whose number lies beyond the range of numbers.
    bool doubleValue(FloatInputline& field, double& value);

    AsciiLoader& loader_;
    Stringcol lines_;
    // The lines of the list as the file holds them (the list expands tabs and cuts long lines).
    std::vector<std::string> fileLines_;
    // What the analysis counted (at least 1): the columns spin button never reaches fewer.
    long analysedColumns_ = 1;
    PmText file_;
    PmListBox list_;
    PmRadioButtons delimiter_;
    PmInputline other_;
    LongInputline labelsLine_;
    LongInputline dataLine_;
    PmLongSpinButton columns_;
    PmLongSpinButton dropped_;
    PmCheckBox keepHeader_;
    PmCheckBox allSame_;
    PmRadioButtons pairing_;
    FloatInputline xStart_;
    FloatInputline xDelta_;
    // The line field that list clicks fill; null until one had the focus.
    LongInputline* lineTarget_ = nullptr;
    bool attached_ = false;
};
