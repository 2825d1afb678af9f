#include "dataedit/datatools.h"

#include "dataedit/autoavgdlg.h"
#include "dataedit/avgsumdlg.h"
#include "dataedit/constraindlg.h"
#include "dataedit/culldlg.h"
#include "dataedit/lvldlg.h"
#include "dataedit/nrmldlg.h"
#include "dataedit/shiftdlg.h"
#include "dataedit/splicedlg.h"
#include "experiment/datatoolmakers.h"
#include "experiment/expwindow.h"
#include "resources/experimentres.h"

void installDataTools() {
    setDataToolMaker(IDM_DATA_LEVELTRIM, &LvlDlg::makeTool, ExpWindow::KeyLevelTrim);
    setDataToolMaker(IDM_DATA_NORMALIZE, &NrmlDlg::makeTool, ExpWindow::KeyNormalize);
    setDataToolMaker(IDM_DATA_SHIFT, &ShiftDlg::makeTool, ExpWindow::KeyShift);
    setDataToolMaker(IDM_DATA_AVERAGESUM, &AvgSumDlg::makeTool, ExpWindow::KeyAverageSum);
    setDataToolMaker(IDM_DATA_AUTOAVERAGE, &AutoAvgDlg::makeTool, ExpWindow::KeyAutoAverage);
    setDataToolMaker(IDM_DATA_SPLICE, &SpliceDlg::makeTool, ExpWindow::KeySplice);
    setDataToolMaker(IDM_DATA_CONSTRAIN, &ConstrainDlg::makeTool, ExpWindow::KeyConstrain);
    setDataToolMaker(IDM_DATA_CULL, &CullDlg::makeTool, ExpWindow::KeyCull);
}
