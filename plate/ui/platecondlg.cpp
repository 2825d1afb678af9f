#include "plate/ui/platecondlg.h"

#include "experiment/dialogsupport.h"
#include "plate/ui/platewindow.h"
#include "platform/pmdos.h"
#include "pmframe/fieldnumber.h"
#include "resources/platedlgres.h"

namespace {

constexpr int MinDigits = 1;
constexpr int MaxDigits = 15;

} // namespace

PlateConDlg::PlateConDlg(PlateWindow& plate)
    : KvDialog(DLG_PLATECON, plate.window(), nullptr), plate_(plate),
      contents_(DID_PC_WELLID, DID_PC_WELLVALUE, plate.model().contents),
      xMin_(DID_PC_XMIN, static_cast<float>(plate.model().xMin)),
      yMin_(DID_PC_YMIN, static_cast<float>(plate.model().yMin)),
      xMax_(DID_PC_XMAX, static_cast<float>(plate.model().xMax)),
      yMax_(DID_PC_YMAX, static_cast<float>(plate.model().yMax)),
      format_(DID_PC_FIXED, DID_PC_SCIENTIFIC, plate.model().scientific ? 1 : 0),
      digits_(DID_PC_DIGITS, plate.model().digits, MinDigits, MaxDigits),
      face_(DID_PC_FACE, plate.model().fontFace.text()),
      size_(DID_PC_SIZE, plate.model().fontSize) {
    setChildrenNotOwned(true);
    addChild(&contents_);
    addChild(&xMin_);
    addChild(&yMin_);
    addChild(&xMax_);
    addChild(&yMax_);
    addChild(&format_);
    addChild(&digits_);
    addChild(&face_);
    addChild(&size_);
}

bool PlateConDlg::run(PlateWindow& plate) {
    PlateConDlg dialog(plate);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

bool PlateConDlg::ok(int source) {
    if (!KvDialog::ok(source)) return false;
    PlateModel& m = plate_.model();
    double xMin = m.xMin, xMax = m.xMax, yMin = m.yMin, yMax = m.yMax;
    if (!readFieldNumber(*this, xMin_, xMin) || !readFieldNumber(*this, xMax_, xMax) ||
        !readFieldNumber(*this, yMin_, yMin) || !readFieldNumber(*this, yMax_, yMax))
        return false;
    // The curves divide by the range's width.
    if (!(xMin < xMax) || !(yMin < yMax)) {
        DosBeep(2400, 50);
        plate_.status("The plot range must run from a lower to a higher value.");
        focusItem(*this, xMin < xMax ? DID_PC_YMIN : DID_PC_XMIN);
        return false;
    }
    long digits = m.digits;
    if (!digits_.getLong(digits)) {
        DosBeep(2400, 50);
        plate_.status("Significant digits run from 1 to 15.");
        focusItem(*this, DID_PC_DIGITS);
        return false;
    }
    m.contents = contents_.mask();
    m.xMin = xMin;
    m.xMax = xMax;
    m.yMin = yMin;
    m.yMax = yMax;
    m.scientific = static_cast<uint8_t>(format_.checkedIndex() == 1 ? 1 : 0);
    m.digits = static_cast<uint8_t>(digits);
    const Str face = face_.selectedFace();
    plate_.setFont(face.isEmpty() ? m.fontFace.text() : face.text(), size_.selectedSize());
    return true;
}
