#include "dataedit/datatools.h"

#include "dataedit/shiftdlg.h"
#include "experiment/datatoolmakers.h"
#include "experiment/expwindow.h"
#include "resources/experimentres.h"

void installDataTools() {
    setDataToolMaker(IDM_DATA_SHIFT, &ShiftDlg::makeTool, ExpWindow::KeyShift);
}
