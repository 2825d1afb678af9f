#pragma once

#include <string>

#include "dataedit/boxedundodlg.h"
#include "dataedit/shownvalue.h"
#include "pmframe/charsetinputline.h"

// "Constrain Datasets", the tool of key 25: drops the points of the selected datasets that lie
// outside an x and y window. The fields start at the current dataset's x range and y extent; a
// field left as shown is that exact value, so the window shown keeps every point. A dataset the
// window would empty is left alone and named in a message. Apply and OK both constrain.
class ConstrainDlg : public BoxedUndoDlg {
public:
    explicit ConstrainDlg(ExpWinRec* record);

    // The tool maker: the dialog created modeless, the first dataset's bounds shown.
    static PmWinBase* makeTool(ExpWinRec* record);

    // UndoDlg's, then the bounds of the current dataset.
    void attach() override;
    // UndoDlg's, then the bounds of the new current dataset.
    void selectionChanged() override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The four bounds; a field without a number is refused.
    bool readFields() override;
    // Constrains every selected dataset to the window read from the fields; the number changed.
    int apply(std::string& message) override;

    // The fields from the current dataset.
    void initBounds();

    FloatInputline& xMinField() { return fields_[0]; }
    FloatInputline& xMaxField() { return fields_[1]; }
    FloatInputline& yMinField() { return fields_[2]; }
    FloatInputline& yMaxField() { return fields_[3]; }

private:
    FloatInputline fields_[4];
    ShownValue shown_[4];
    double bounds_[4] = {};
};
