#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataedit/numxybox.h"
#include "dataedit/undodlg.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"
#include "pmframe/pmtextview.h"

class ExpLocks;
class XYBas;

// "Transform Datasets", the tool of key 27: replaces x or y of the selected datasets by a typed
// expression of x, y, i and x(n), y(n) of the auxiliary list (this experiment's datasets, then,
// with "All open datasets", those of the other open experiments, numbered on). The text is parsed
// first; Apply and OK are enabled only after a successful Parse of the text as it stands. The
// result goes into the source or into a new dataset named the source's name + suffix. Models of
// changed datasets are marked not fitted on OK.
class TransformDlg : public UndoDlg {
public:
    explicit TransformDlg(ExpWinRec* record);

    // The tool maker: the dialog created modeless.
    static PmWinBase* makeTool(ExpWinRec* record);

    // UndoDlg's, then the auxiliary list filled.
    void attach() override;
    // KvModalDlg's, then the focus to the expression.
    void onPlace() override;
    // "n: " and the dataset's display name: the n of x(n) and y(n).
    bool datasetLabel(int i, Str& out) override;
    // The suffix by the destination; Apply and OK after a successful parse with a selection;
    // then UndoDlg's.
    void updateUndoButton() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Transforms the selected datasets (nothing unless parsed); an evaluation error beeps and
    // goes to the output. The number transformed.
    int apply(std::string& message) override;
    // UndoDlg's, then the auxiliary list taken again.
    void takeDatasets() override;

    // Parse: the lists taken again, the text parsed against them, the parser's output shown.
    // True when it parsed.
    bool parse();
    bool parsed() const { return parsed_; }

    NumXYBox& auxList() { return auxList_; }
    PmCheckBox& allOpen() { return allOpen_; }
    PmRadioButtons& destination() { return destKind_; }
    PmInputline& expressionField() { return expressionField_; }
    PmInputline& suffixField() { return suffixField_; }
    PmTextView& outputView() { return outputView_; }

private:
    // The datasets of the other open experiments, asked for now (none unless "All open datasets"
    // is on); read only while lockWindows' answer lives.
    std::vector<XYBas*> askOthers();
    // This window's lock and, with "All open datasets", every other experiment window's, taken
    // in one fixed order (ExpLocks) and held while the answer lives.
    std::unique_ptr<ExpLocks> lockWindows();
    // The auxiliary list filled again, the others asked for under their locks.
    void refillAuxList();
    // The auxiliary list from the experiment as it stands and the given others.
    void fillAuxList(const std::vector<XYBas*>& others);
    void showOutput(const std::string& text, bool clear);

    NumXYBox auxList_;
    PmCheckBox allOpen_;
    PmCheckBox toExpression_;
    PmRadioButtons destKind_;
    PmInputline expressionField_;
    PmInputline suffixField_;
    PmTextView outputView_;
    bool parsed_ = false;
    bool allOpenOn_ = false;
    // The others asked for just before an Apply takes the lock (their windows locked meanwhile).
    std::vector<XYBas*> applyOthers_;
};
