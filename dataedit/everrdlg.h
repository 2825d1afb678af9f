#pragma once

#include <string>

#include "pmframe/kvdialog.h"
#include "pmframe/pmtext.h"
#include "pmframe/pmtextview.h"

// "Evaluator Error": why an expression could not be parsed or evaluated, with the parser's
// output, shown modally over the owner until O~k.
class EvErrDlg : public KvDialog {
public:
    // message is the whole first line ("Error:  " and the tree's error message).
    EvErrDlg(const char* message, const std::string& parserOutput, HWND owner);

    // Builds the dialog, runs it modally and deletes it.
    static void run(const char* message, const std::string& parserOutput, HWND owner);

    // KvDialog's, then the parser's output with its last 5 lines in view.
    void attach() override;
    // KvDialog's; the focus goes to O~k, so that Enter closes the box as the output field would
    // otherwise take it.
    void onPlace() override;

private:
    PmText error_;
    PmText outputLabel_;
    PmTextView output_;
    std::string parserOutput_;
};
