#pragma once

#include <string>

#include "core/equation.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"
#include "pmframe/pmtextview.h"

class DataWindow;
struct ModelEntryFields;

// "Model Builder": the user writes a model (name, function, initial values, constraints and
// estimation rules, each in the model library's syntax), parses it through the library reader,
// plots it over an x range and, on OK, hands it back to the caller and may add it to the model
// library. It works on a copy of the caller's model; the caller's model changes only on OK after a
// successful parse.
class ModelDlg : public KvDialog {
public:
    static constexpr const char* ParsedText = "Parsing successful.";
    static constexpr const char* BadRangeText = "X range is invalid.";

    // The test window's title: "Test Plot: " followed by the model's name ("Test Plot" alone
    // without a name).
    static std::string testPlotTitle(const char* modelName) {
        return modelName && *modelName ? std::string("Test Plot: ") + modelName : "Test Plot";
    }

    ModelDlg(Equation& model, HWND owner);
    // Deletes the test window.
    ~ModelDlg() override;

    // Runs the dialog modally over the model: true when it ended with OK on a parsed model, which
    // the caller's model then holds.
    static bool run(Equation& model, HWND owner);

    // The test window closing: it is deleted and forgotten.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // The output field white on black; the fields filled from the model.
    void attach() override;
    // Edits of the name, the function or the three lists after a parse take the parse back.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The parsed model into the caller's; with "Add to Library" the entry appended to the library
    // file. A refusal or a failure of the library keeps the dialog open with a message.
    bool ok(int source) override;

    // The three lists emptied and filled from the working model's parameters ("p = value", the
    // constraints, "p = rule"); View enabled exactly when the working model is validated.
    void fillFromModel();
    // The fields written as a library entry and read back by the library reader, its report shown:
    // on success the working model becomes the one read and View and OK are enabled; otherwise a
    // beep and both disabled. A line longer than the library reader holds is refused the same way.
    bool parse();
    // The parsed model over the x fields' range in the test window (made on first use).
    void viewTestPlot();
    // The library entry of the current field texts.
    ModelEntryFields fields();

    bool isParsed() const { return parsed_; }
    const Equation& workingModel() const { return model_; }
    DataWindow* testWindow() const { return testWindow_; }

private:
    void setParsed(bool on);
    void takeParseBack();
    // The library model the user picks, with the working model's preselected.
    void chooseFromLibrary();

    Equation model_;
    Equation& caller_;
    PmInputline name_;
    PmInputline function_;
    PmTextView inits_;
    PmTextView constraints_;
    PmTextView rules_;
    PmTextView output_;
    FloatInputline xStart_;
    FloatInputline xStop_;
    PmCheckBox addToLibrary_;
    bool parsed_ = false;
    bool taken_ = false;
    DataWindow* testWindow_ = nullptr;
};
