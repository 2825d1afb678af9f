#pragma once

#include "foundation/str.h"
#include "plate/mptemplates.h"
#include "plate/ui/templatelists.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmspinbutton.h"
#include "pmframe/pmtext.h"

class PlateWindow;

// "Microplate Template Definition": the plate's templates (a plate with markup but no set gets
// one from the markup), each sample's value typed, as a dilution series or from the sample
// numbers, copies of a template across the plate, the units of the values, the export options,
// and the set made the default. OK writes the templates into the wells and marks the set
// modified; Cancel puts the set back as it was at opening (held in memory).
class MicroExpDlg : public KvDialog {
public:
    explicit MicroExpDlg(PlateWindow& plate);

    // Runs the dialog modally; true when it ended with OK. A set the dialog made goes again on
    // Cancel.
    static bool run(PlateWindow& plate);

    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    bool ok(int source) override;
    bool cancel(int source) override;

    // The template at index becomes current (the value being edited is stored first; a negative
    // index only stores it), its records shown and the copies that fit it set up.
    void selectTemplate(int index);
    // The record at index becomes current (the value being edited is stored first).
    void selectRecord(int index);

    int rowFits() const { return rowFits_; }
    int colFits() const { return colFits_; }
    MPTemplates& templates() { return set_; }
    PmLongSpinButton& times() { return times_; }

private:
    void generate();
    void replicate();
    void limitTimes(int fits);
    void enableDilution(bool on);
    void pickUnits();

    PlateWindow& plate_;
    MPTemplates& set_;
    MPTemplates::Snapshot opening_;
    TemplateComboBox combo_;
    TmplRecListBox records_;
    PmText recordName_;
    FloatInputline value_;
    PmInputline units_;
    FloatInputline factor_;
    PmCheckBox backward_;
    PmLongSpinButton times_;
    PmRadioButtons direction_;
    PmCheckBox default_;
    PmCheckBox fromSamples_;
    PmRadioButtons kind_;
    int rowFits_ = 0;
    int colFits_ = 0;
    int currentRecord_ = -1;
    int currentTemplate_ = -1;
    bool settingUp_ = true;
};
