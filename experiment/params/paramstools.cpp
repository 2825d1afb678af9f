#include "experiment/params/paramstools.h"

#include "experiment/datatoolmakers.h"
#include "experiment/expwindow.h"
#include "experiment/params/eqnparamsdlg.h"
#include "resources/experimentres.h"

void installParamsTools() {
    setDataToolMaker(IDM_EXPERIMENT_SETPARAMETERS, &EqnParamsDlg::makeTool,
                     ExpWindow::KeyModelParameters);
}
