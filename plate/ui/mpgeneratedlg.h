#pragma once

#include <string>
#include <vector>

#include "foundation/str.h"
#include "plate/ui/templatelists.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"

class MPTemplates;
class PlateWindow;

// "Generate Experiments": from all or the chosen templates, experiments of their results
// ("<experiment>_Exp<i>" proposed for template i, with the y units and the model) and of their
// wells' original datasets. OK is open only while one of the two is ticked; Enter in the name
// field walks on to the next template's name.
class MPGenerateDlg : public KvDialog {
public:
    MPGenerateDlg(PlateWindow& plate, MPTemplates& set);

    // Runs the dialog modally; true when it ended with OK.
    static bool run(PlateWindow& plate, MPTemplates& set);

    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    MRESULT onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                   USHORT virtualKey) override;
    bool ok(int source) override;

    const std::vector<std::string>& names() const { return names_; }
    int current() const { return current_; }
    TemplateListBox& templates() { return list_; }

private:
    void showTemplate(int index);
    void enableGeneration(bool on);
    void pickModel();
    void pickUnits();

    PlateWindow& plate_;
    MPTemplates& set_;
    TemplateListBox list_;
    PmInputline name_;
    PmInputline yUnits_;
    PmInputline model_;
    PmRadioButtons which_;
    PmCheckBox analyses_;
    PmCheckBox subdivide_;
    PmCheckBox default_;
    std::vector<std::string> names_;
    int current_ = 0;
    Str modelName_{""};
};
