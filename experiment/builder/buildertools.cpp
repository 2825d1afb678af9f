#include "experiment/builder/buildertools.h"

#include "experiment/builder/modeldlg.h"
#include "experiment/expdefdlg.h"

void installModelBuilder() {
    ExpDefDlg::setModelEditor(&ModelDlg::run);
}
