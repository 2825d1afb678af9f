#include "dataedit/everrdlg.h"

#include <sstream>

#include "platform/pmwin.h"
#include "resources/dataedit-transformres.h"

namespace {

// The most the output field takes in, as the parser's trace can run long.
constexpr int outputLimit = 4000;

} // namespace

EvErrDlg::EvErrDlg(const char* message, const std::string& parserOutput, HWND owner)
    : KvDialog(DLG_EVALERROR, owner, nullptr), error_(DID_EE_ERROR, message ? message : ""),
      outputLabel_(DID_EE_OUTPUTLABEL), output_(DID_EE_OUTPUT, outputLimit),
      parserOutput_(parserOutput.substr(0, outputLimit)) {
    setChildrenNotOwned(true);
    addChild(&error_);
    addChild(&outputLabel_);
    addChild(&output_);
}

void EvErrDlg::run(const char* message, const std::string& parserOutput, HWND owner) {
    EvErrDlg dialog(message, parserOutput, owner);
    dialog.runModal();
}

void EvErrDlg::attach() {
    KvDialog::attach();
    output_.clearText();
    std::istringstream lines(parserOutput_);
    output_.appendStream(lines);
    output_.showLastLines(5);
}

void EvErrDlg::onPlace() {
    KvDialog::onPlace();
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(window(), DID_OK));
}
