#include "import/ui/ascentdlg.h"

#include <string_view>

#include "import/ascentloader.h"
#include "import/previewline.h"
#include "import/textlinereader.h"
#include "platform/pmdlg.h"
#include "resources/importuiloader.h"

AscentDlg::AscentDlg(AscentLdr& loader, HWND owner)
    : KvDialog(DLG_ASCENT, owner, nullptr), loader_(loader), lines_(16, 16),
      file_(DID_AC_FILE, (Str("File: ") + loader.fileName().text()).text()),
      list_(DID_AC_LINES, &lines_, false),
      layout_(DID_AC_IMAGES, DID_AC_COLUMNS, loader.layout.columnsLayout ? 1 : 0),
      order_(DID_AC_ROWWISE, DID_AC_COLUMNWISE, loader.layout.rowWise ? 0 : 1),
      headings_(DID_AC_HEADINGS, loader.layout.headings ? 1 : 0),
      zeros_(DID_AC_ZEROS, loader.layout.deleteZeros ? 1 : 0),
      ignoreFirst_(DID_AC_IGNOREFIRST, loader.linesSkipped() == 1 ? 1 : 0),
      xUnits_(DID_AC_XUNITS, loader.options.xLabel.text(), 64),
      yUnits_(DID_AC_YUNITS, loader.options.yLabel.text(), 64),
      reads_(DID_AC_SINGLE, DID_AC_KINETIC, loader.layout.kinetic ? 1 : 0),
      xStart_(DID_AC_XSTART, static_cast<float>(loader.options.xStart)),
      xDelta_(DID_AC_XDELTA, static_cast<float>(loader.options.xDelta)),
      allSame_(DID_AC_ALLSAME, loader.allFilesSame() ? 1 : 0) {
    setChildrenNotOwned(true);
    TextLineReader in(loader.fileName().text());
    std::string_view line;
    while (in.next(line)) lines_.add(previewLine(line).c_str());
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{
             &file_, &list_, &layout_, &order_, &headings_, &zeros_, &ignoreFirst_, &xUnits_,
             &yUnits_, &reads_, &xStart_, &xDelta_, &allSame_})
        addChild(child);
}

const char* AscentDlg::zerosText(bool plateImages, bool singleRead) {
    return plateImages && singleRead ? "delete contiguous ~zeros" : "delete all-~zero datasets.";
}

void AscentDlg::showLayout() {
    const bool images = layout_.checkedIndex() == 0;
    const bool single = reads_.checkedIndex() == 0;
    WinSetWindowText(windowFromId(DID_AC_ZEROS), zerosText(images, single));
    enableItem(DID_AC_ROWWISE, images);
    enableItem(DID_AC_COLUMNWISE, images);
}

void AscentDlg::initDialog() {
    KvDialog::initDialog();
    enableItem(DID_AC_ALLSAME, loader_.fileCount() > 1);
    showLayout();
}

MRESULT AscentDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    switch (itemId) {
    case DID_AC_IMAGES:
    case DID_AC_COLUMNS:
        showLayout();
        break;
    case DID_AC_SINGLE:
    case DID_AC_KINETIC:
        if (notifyCode == BN_CLICKED) showLayout();
        break;
    default:
        break;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

bool AscentDlg::ok(int source) {
    if (!KvDialog::ok(source)) return false;
    PlateLayout& layout = loader_.layout;
    layout.columnsLayout = layout_.checkedIndex() == 1;
    layout.rowWise = order_.checkedIndex() != 1;
    layout.headings = headings_.isChecked();
    layout.deleteZeros = zeros_.isChecked();
    // Unticked means no line is skipped: a plate image whose first line is row A keeps it.
    loader_.setLinesSkipped(ignoreFirst_.isChecked() ? 1 : 0);
    Str text;
    if (xUnits_.getText(text)) loader_.options.xLabel = text;
    if (yUnits_.getText(text)) loader_.options.yLabel = text;
    layout.kinetic = reads_.checkedIndex() == 1;
    // A kinetic series is read into one column per well, a single read into one column.
    loader_.options.columns = layout.kinetic ? PlateWells : 1;
    double x = 0;
    if (xStart_.getDouble(x)) loader_.options.xStart = x;
    if (xDelta_.getDouble(x)) loader_.options.xDelta = x;
    loader_.setAllFilesSame(allSame_.isChecked());
    return true;
}
