#pragma once

#include <vector>

#include "pmframe/charsetinputline.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"
#include "pmframe/xybox.h"

class Experiment;

// "Assign Experimental Variable": the variable's name and each dataset's value, typed one dataset
// after the other, imported from a text file or generated as a series; OK can sort the datasets
// by their values. The values are worked on in a copy and reach the datasets on OK.
class ExpVarDlg : public KvDialog {
public:
    explicit ExpVarDlg(Experiment& experiment);
    ~ExpVarDlg() override = default;

    // False at once without datasets; otherwise the dialog modally, true on OK.
    static bool run(Experiment* experiment);

    void attach() override;
    // The dataset list's selection shows that dataset's value.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // Enter moves to the next dataset (a beep on the last).
    MRESULT onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                   USHORT virtualKey) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Name and values into the experiment (under the window's data lock), sorted on request.
    bool ok(int source) override;

    // The value field read into the current dataset's value, then index (-1: none) shown.
    void selectDataset(int index);
    // Reads the file's lines into the values from the selected dataset on.
    void importFile(const char* path);
    // The series of the generate fields from the selected dataset on.
    void generate();

    const std::vector<double>& values() const { return values_; }
    int currentIndex() const { return current_; }
    XYBox& datasets() { return datasets_; }
    PmCheckBox& sortOnValue() { return sort_; }
    LongInputline& replicates() { return replicates_; }
    LongInputline& interleave() { return interleave_; }

private:
    // The value field of the dataset shown holds a number (refused otherwise); true without one.
    bool valueRead();
    void focusValue();
    void showAdjacent(int step);

    Experiment& experiment_;
    int current_ = -1;
    std::vector<double> values_;
    XYBox datasets_;
    PmInputline name_;
    FloatInputline value_;
    FloatInputline start_;
    FloatInputline factor_;
    LongInputline replicates_;
    LongInputline interleave_;
    PmCheckBox backward_;
    PmRadioButtons kind_;
    PmCheckBox sort_;
};
