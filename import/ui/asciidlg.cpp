#include "import/ui/asciidlg.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "import/asciiloader.h"
#include "import/previewline.h"
#include "import/textlinereader.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "resources/importui.h"

AsciiDlg::AsciiDlg(AsciiLoader& loader, HWND owner)
    : KvDialog(DLG_ASCII, owner, nullptr), loader_(loader), lines_(ShownLines, 0),
      file_(DID_AS_FILE, (Str("ASCII File ") + loader.fileName().text()).text()),
      list_(DID_AS_LINES, &lines_, false),
      delimiter_(DID_AS_COMMA, DID_AS_OTHER, loader.options.choice),
      other_(DID_AS_OTHERCHAR, "|", 1),
      labelsLine_(DID_AS_LABELS, loader.options.labelsLine, 0, 2147483647),
      dataLine_(DID_AS_DATA, loader.options.dataLine, 1, 2147483647),
      columns_(DID_AS_COLUMNS, loader.options.columns, 1, loader.options.columns),
      dropped_(DID_AS_DROPPED, loader.options.pointsDropped, 0, 500),
      keepHeader_(DID_AS_KEEPHEADER, loader.options.keepHeader ? 1 : 0),
      allSame_(DID_AS_ALLSAME, loader.allFilesSame() ? 1 : 0),
      pairing_(DID_AS_ONEX, DID_AS_GENERATEX, loader.options.pairing),
      xStart_(DID_AS_XSTART, static_cast<float>(loader.options.xStart)),
      xDelta_(DID_AS_XDELTA, static_cast<float>(loader.options.xDelta)) {
    setChildrenNotOwned(true);
    // Whole lines: a list line is a file line, so a clicked line's index is its line number - 1.
    // Only the start of the file is read, and a line is shown up to the length of a list line.
    TextLineReader in(loader.fileName().text());
    in.setReadLimit(XYLoader::AnalysisBytes);
    std::string_view line;
    while (lines_.count() < ShownLines && in.next(line)) {
        lines_.add(previewLine(line.substr(0, ShownLineLength)).c_str());
        fileLines_.emplace_back(line);
    }
    analysedColumns_ = std::max<long>(loader.options.columns, 1);
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{
             &file_, &list_, &delimiter_, &other_, &labelsLine_, &dataLine_, &columns_, &dropped_,
             &keepHeader_, &allSame_, &pairing_, &xStart_, &xDelta_})
        addChild(child);
    list_.setCurrentIndex(loader.options.labelsLine);
}

void AsciiDlg::initDialog() {
    KvDialog::initDialog();
    const bool generated = loader_.options.pairing == PAIR_ALL_Y_GENERATE_X;
    enableItem(DID_AS_XSTART, generated);
    enableItem(DID_AS_XDELTA, generated);
    if (loader_.fileCount() == 0) enableItem(DID_AS_ALLSAME, false);
    enableItem(DID_AS_MORE, false);
    list_.select(loader_.options.labelsLine);
    attached_ = true;
}

MRESULT AsciiDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    switch (itemId) {
    case DID_AS_LINES:
        if (notifyCode == LN_SELECT && attached_ && lineTarget_) {
            const short selected = list_.selection();
            if (selected >= 0) lineTarget_->setValue(selected + 1);
        }
        break;
    case DID_AS_LABELS:
    case DID_AS_DATA:
        if (notifyCode == EN_SETFOCUS)
            lineTarget_ = itemId == DID_AS_LABELS ? &labelsLine_ : &dataLine_;
        break;
    case DID_AS_COMMA:
    case DID_AS_TAB:
    case DID_AS_SEMICOLON:
    case DID_AS_SPACE:
    case DID_AS_OTHER:
        if (notifyCode == BN_CLICKED && attached_) fitColumnsToDelimiter();
        break;
    case DID_AS_OTHERCHAR:
        if (notifyCode == EN_CHANGE && attached_) fitColumnsToDelimiter();
        break;
    case DID_AS_ONEX:
    case DID_AS_XYPAIRS:
    case DID_AS_GENERATEX:
        if (notifyCode == BN_CLICKED) {
            enableItem(DID_AS_XSTART, itemId == DID_AS_GENERATEX);
            enableItem(DID_AS_XDELTA, itemId == DID_AS_GENERATEX);
        }
        break;
    default:
        break;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

bool AsciiDlg::chosenDelimiter(char& delimiter) {
    static constexpr char Delimiters[] = {',', '\t', ';', ' '};
    const int choice = delimiter_.checkedIndex();
    if (choice >= DELIM_COMMA && choice <= DELIM_BLANK) {
        delimiter = Delimiters[choice];
        return true;
    }
    if (choice != DELIM_OTHER) return false;
    Str text;
    other_.getText(text);
    delimiter = text.text()[0];
    return true;
}

void AsciiDlg::fitColumnsToDelimiter() {
    char delimiter = 0;
    if (!chosenDelimiter(delimiter)) return;
    long most = analysedColumns_;
    for (const std::string& line : fileLines_)
        most = std::max<long>(most, AsciiLoader::countColumns(line, delimiter));
    if (most == columns_.upper()) return;
    // The limits show the stored value again: a number typed and within the new limits stays.
    Str typed;
    columns_.getText(typed);
    const std::string_view text = trimBlanks(typed.text());
    long kept = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kept);
    const bool number = ec == std::errc() && end == text.data() + text.size();
    columns_.setLimits(1, most, 2);
    if (number && kept >= 1 && kept <= most) columns_.setValue(kept);
}

bool AsciiDlg::spinValue(PmLongSpinButton& spin, long& value) {
    if (spin.getValue(value)) return true;
    Str text;
    spin.getText(text);
    showValidationError(Str("Invalid value: ") + text.substr(0, 9));
    spin.setFocus();
    return false;
}

bool AsciiDlg::doubleValue(FloatInputline& field, double& value) {
    if (field.getDouble(value)) return true;
    showValidationError(field.invalidValueMessage());
    field.setFocus();
    return false;
}

bool AsciiDlg::showStatusHelp(int itemId, const char* text) {
    if (itemId >= DID_AS_COMMA && itemId <= DID_AS_OTHERCHAR) itemId = DID_AS_SPACE;
    return KvDialog::showStatusHelp(itemId, text);
}

bool AsciiDlg::ok(int source) {
    // A field that refuses its text keeps the dialog open and the loader as it was (Cancel may
    // follow).
    if (!KvDialog::ok(source)) return false;
    // A spin button whose text is no value within its limits would leave its old value in force
    // while it shows another: it is refused as the fields refuse theirs.
    long columns = 0;
    long dropped = 0;
    if (!spinValue(columns_, columns) || !spinValue(dropped_, dropped)) return false;
    AsciiOptions& o = loader_.options;
    const int pairing = pairing_.checkedIndex();
    const bool generated = (pairing >= 0 ? pairing : o.pairing) == PAIR_ALL_Y_GENERATE_X;
    // So is a number beyond the range of numbers in X Start or X Delta.
    double xStart = o.xStart;
    double xDelta = o.xDelta;
    if (generated && (!doubleValue(xStart_, xStart) || !doubleValue(xDelta_, xDelta))) return false;
    char delimiter = 0;
    if (chosenDelimiter(delimiter)) {
        o.delimiter = delimiter;
        o.choice = static_cast<int16_t>(delimiter_.checkedIndex());
    }
    long value = 0;
    if (labelsLine_.getLong(value)) o.labelsLine = static_cast<int32_t>(value);
    if (dataLine_.getLong(value)) o.dataLine = static_cast<int32_t>(value);
    o.columns = static_cast<int32_t>(columns);
    o.pointsDropped = static_cast<int32_t>(dropped);
    o.keepHeader = keepHeader_.isChecked();
    loader_.setAllFilesSame(allSame_.isChecked());
    if (pairing >= 0) o.pairing = static_cast<int16_t>(pairing);
    o.xStart = xStart;
    o.xDelta = xDelta;
    return true;
}
