#include "import/ui/asciidlg.h"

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
    while (lines_.count() < ShownLines && in.next(line))
        lines_.add(previewLine(line.substr(0, ShownLineLength)).c_str());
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

bool AsciiDlg::showStatusHelp(int itemId, const char* text) {
    if (itemId >= DID_AS_COMMA && itemId <= DID_AS_OTHERCHAR) itemId = DID_AS_SPACE;
    return KvDialog::showStatusHelp(itemId, text);
}

bool AsciiDlg::ok(int source) {
    // A field that refuses its text keeps the dialog open and the loader as it was (Cancel may
    // follow).
    if (!KvDialog::ok(source)) return false;
    AsciiOptions& o = loader_.options;
    static constexpr char Delimiters[] = {',', '\t', ';', ' '};
    const int choice = delimiter_.checkedIndex();
    if (choice >= DELIM_COMMA && choice <= DELIM_BLANK) {
        o.delimiter = Delimiters[choice];
        o.choice = static_cast<int16_t>(choice);
    } else if (choice == DELIM_OTHER) {
        Str text;
        other_.getText(text);
        o.delimiter = text.text()[0];
        o.choice = DELIM_OTHER;
    }
    long value = 0;
    if (labelsLine_.getLong(value)) o.labelsLine = static_cast<int32_t>(value);
    if (dataLine_.getLong(value)) o.dataLine = static_cast<int32_t>(value);
    if (columns_.getValue(value)) o.columns = static_cast<int32_t>(value);
    if (dropped_.getValue(value)) o.pointsDropped = static_cast<int32_t>(value);
    o.keepHeader = keepHeader_.isChecked();
    loader_.setAllFilesSame(allSame_.isChecked());
    const int pairing = pairing_.checkedIndex();
    if (pairing >= 0) o.pairing = static_cast<int16_t>(pairing);
    if (o.pairing == PAIR_ALL_Y_GENERATE_X) {
        double x = 0;
        if (xStart_.getDouble(x)) o.xStart = x;
        if (xDelta_.getDouble(x)) o.xDelta = x;
    }
    return true;
}
