#include "dataedit/datatools.h"

#include "dataedit/errbardlg.h"
#include "dataedit/autoavgdlg.h"
#include "dataedit/avgsumdlg.h"
#include "dataedit/constraindlg.h"
#include "dataedit/culldlg.h"
#include "dataedit/lvldlg.h"
#include "dataedit/nrmldlg.h"
#include "dataedit/replotdlg.h"
#include "dataedit/resdlg.h"
#include "dataedit/shiftdlg.h"
#include "dataedit/transformdlg.h"
#include "dataedit/xyeditordlg.h"
#include "dataedit/splicedlg.h"
#include "experiment/datatoolmakers.h"
#include "experiment/expwindow.h"
#include "resources/experimentres.h"

void installDataTools() {
    setDataToolMaker(IDM_DATA_LEVELTRIM, &LvlDlg::makeTool, ExpWindow::KeyLevelTrim);
    setDataToolMaker(IDM_DATA_NORMALIZE, &NrmlDlg::makeTool, ExpWindow::KeyNormalize);
    setDataToolMaker(IDM_DATA_SHIFT, &ShiftDlg::makeTool, ExpWindow::KeyShift);
    // Residuals and Replot are modal dialogs. The residual job notes the change itself, once
    // its datasets are in the experiment; a replot never changes the experiment.
    setDataCommandRunner(IDM_EXPERIMENT_RESIDUALS, [](ExpWindow& window) {
        ResDlg::run(window.experiment());
        return false;
    });
    setDataCommandRunner(IDM_EXPERIMENT_REPLOT, [](ExpWindow& window) {
        ReplotDlg::run(window.experiment(), window.window());
        return false;
    });
    setDataToolMaker(IDM_DATA_TRANSFORMS, &TransformDlg::makeTool, ExpWindow::KeyTransform);
    setDataToolMaker(IDM_DATA_ASSIGNERRORS, &ErrBarDlg::makeTool, ExpWindow::KeyErrorBars);
    setDataToolMaker(IDM_DATA_EDIT, &XYEditorDlg::makeTool, ExpWindow::KeyEditor);
    setDataToolMaker(IDM_DATA_AVERAGESUM, &AvgSumDlg::makeTool, ExpWindow::KeyAverageSum);
    setDataToolMaker(IDM_DATA_AUTOAVERAGE, &AutoAvgDlg::makeTool, ExpWindow::KeyAutoAverage);
    setDataToolMaker(IDM_DATA_SPLICE, &SpliceDlg::makeTool, ExpWindow::KeySplice);
    setDataToolMaker(IDM_DATA_CONSTRAIN, &ConstrainDlg::makeTool, ExpWindow::KeyConstrain);
    setDataToolMaker(IDM_DATA_CULL, &CullDlg::makeTool, ExpWindow::KeyCull);
}
