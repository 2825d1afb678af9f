#include "experiment/fitui/fitui.h"

#include "experiment/datatoolmakers.h"
#include "experiment/expwindow.h"
#include "experiment/fitui/nlrdlg.h"
#include "resources/experimentres.h"

void installFitTools() {
    setDataToolMaker(IDM_EXPERIMENT_NONLINEARREGRESSIONS, &NLRDlg::makeTool, ExpWindow::KeyFit);
}
