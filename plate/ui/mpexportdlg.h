#pragma once

#include "foundation/str.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"

class MPTemplates;
class PlateWindow;

// "Microplate Export Options": the treatment, columns and layout of result tables and the plate's
// regression window; in export mode also the ".out" file the table is written to. Nothing is
// stored before OK is accepted: without any Output box, or when the user keeps an existing file,
// the dialog stays and the set is unchanged.
class MPExportDlg : public KvDialog {
public:
    MPExportDlg(PlateWindow& plate, MPTemplates& set, bool optionsOnly);

    // Runs the dialog modally; true when it ended with OK.
    static bool run(PlateWindow& plate, MPTemplates& set, bool optionsOnly);

    // Export mode: OK reads "S~ave". Options mode: the file controls are disabled and the first
    // treatment button has the focus.
    void attach() override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    bool ok(int source) override;

    // The directory the file goes to, with its trailing separator.
    const Str& path() const { return path_; }
    PmCheckBox& output() { return output_; }
    PmRadioButtons& treatment() { return treatment_; }
    PmInputline& fileName() { return file_; }
    FloatInputline& xStart() { return xStart_; }
    FloatInputline& xStop() { return xStop_; }
    PmCheckBox& saveDefault() { return default_; }

private:
    void choosePath();

    PlateWindow& plate_;
    MPTemplates& set_;
    Str path_;
    PmText pathText_;
    PmInputline file_;
    PmRadioButtons treatment_;
    PmCheckBox output_;
    PmRadioButtons layout_;
    FloatInputline xStart_;
    FloatInputline xStop_;
    PmCheckBox default_;
    bool optionsOnly_;
};
