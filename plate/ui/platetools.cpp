#include "plate/ui/platetools.h"

#include "experiment/datatoolmakers.h"
#include "experiment/expwindow.h"
#include "plate/ui/platewindow.h"
#include "plate/ui/windowplateui.h"
#include "resources/experimentres.h"

void installPlateWindows() {
    static WindowPlateUi windows;
    setPlateUi(&windows);
    setDataToolMaker(IDM_SPECIAL_MICROPLATE, &PlateWindow::makeTool, ExpWindow::KeyPlate);
}
