#pragma once

#include <atomic>
#include <memory>
#include <sstream>
#include <string>

#include "experiment/fit/fitlist.h"
#include "experiment/fitui/fplistbox.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/kvmodaldlg.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmspinbutton.h"
#include "pmframe/pmtextview.h"
#include "pmframe/xybox.h"

class ExpWinRec;
class FitHandshake;
class FitThread;
class FitWindow;
class NLRObj;

// "Marquardt/Levenberg NLR", the experiment window's tool of key 40: fits the models of the
// selected datasets one after the other in the fit thread, shows each cycle (count, chi-square,
// relative change, parameters) and logs it, and on Done keeps the results with confidence limits
// at the chosen P-value. Nothing reaches the experiment before Done (or Yes to the close
// question).
//
// The dialog and its thread share the items' fit states and the log. The thread works on them
// only between a release and the code it then posts; the dialog reads them only while no release
// is outstanding (busy() false), and shows a cycle when its code arrives. It releases the thread
// only while no code is to come: a Go pressed before the code of a stopped cycle arrived is
// stored, and that code releases the thread.
class NLRDlg : public KvModalDlg {
public:
    enum State { Terminate = 0, Ready = 1, SingleStep = 2, Run = 3 };
    // The log field holds this many characters; older lines make way for new ones.
    static constexpr int LogLimit = 20000;

    explicit NLRDlg(ExpWinRec* record);
    // Ends the thread and deletes the watch window.
    ~NLRDlg() override;

    // The tool maker: the dialog created modeless.
    static PmWinBase* makeTool(ExpWinRec* record);

    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The close question when fits were made; see the class comment.
    bool canClose(int reason) override;
    // Done: the P-value checked, the results kept, the tool ended.
    bool ok(int source) override;

    // The log written since the last flush into the log field; the watch window redrawn.
    void flushLog();
    // The item's stored values, status and parameters shown (null: none).
    void showItem(NLRObj* item);
    // The current item's cycle count, chi-square and relative change, and its parameters as its
    // fit holds them: while it can be fitted, and after a fit that cycled has ended.
    void showProgress();
    void enableControls();
    void setState(int state);
    void showSelectionStatus(bool full);
    // Ends the thread (state Terminate, then a wait for its end).
    void stopThread();
    void selectAllItems(bool on);

    int state() const { return state_; }
    bool busy() const { return busy_; }
    NLRObj* currentItem() const { return current_; }
    FitList& items() { return *items_; }
    XYBox& datasets() { return datasets_; }
    FPListBox& params() { return params_; }
    PmTextView& logView() { return logView_; }
    // Every log line since the dialog opened.
    std::string logText() const { return log_.str(); }
    // The log the items and cycles write to (read by flushLog).
    std::ostream& logStream() { return log_; }
    FitWindow* watchWindow() const { return watch_; }

private:
    // The dataset list as the items' selection.
    class ListSelection : public FitList::Selection {
    public:
        explicit ListSelection(XYBox& box) : box_(box) {}
        void read(Bitlist& into) override;
        void select(const Bitlist& flagged) override;

    private:
        XYBox& box_;
    };

    void showText(int id, const std::string& text);
    void handleCode(USHORT code);
    void go();
    void saveLog();
    // Keeps the results of every item (all) or of the selected ones; when none is kept (no fit
    // did better than its stored result) a message says so.
    void keepResults(bool all);
    void watchChanged();
    void showWatchItem();
    void refreshWatch();
    void appendToView(const std::string& text);
    bool idle() const { return state_ < SingleStep && !busy_; }

    ExpWinRec* expRecord_;
    XYBox datasets_;
    ListSelection selection_;
    FPListBox params_;
    PmCheckBox watchBox_;
    PmTextView logView_;
    PmRadioButtons keepChoice_;
    PmLongSpinButton cyclesSpin_;
    FloatInputline epsilonField_;
    FloatInputline pValueField_;
    std::stringstream log_;
    std::unique_ptr<FitList> items_;
    NLRObj* current_ = nullptr;
    // The current item as the fit thread reads it at each release.
    std::atomic<NLRObj*> threadItem_{nullptr};
    int state_ = Ready;
    // A release is outstanding: the thread may be in a cycle.
    bool busy_ = false;
    // The item was changed while busy: shown again when the code arrives.
    bool showPending_ = false;
    bool ignoreList_ = false;
    // False while the thread is being stopped: a cycle waiting for the datasets' lock gives up.
    std::atomic<bool> cycleMayWait_{true};
    std::unique_ptr<FitHandshake> handshake_;
    std::unique_ptr<FitThread> thread_;
    FitWindow* watch_ = nullptr;
    bool watchPlaced_ = false;
};
