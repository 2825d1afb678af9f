#pragma once

#include <memory>

#include "pmframe/pmwindow.h"
#include "shell/expwinlist.h"

class Experiment;

// A plain window on an experiment, which the shell's tests have the main window open for the
// experiments it is handed (the program opens experiment windows): a frame titled with the
// experiment's file name whose client lists the experiment's datasets. It owns the experiment,
// registers itself with the main window (UM_ADD_WINDOW) when made, and asks the experiment's
// save question before it closes.
class PlainExpWindow : public PmWindow, public ExpWindowLink {
public:
    static constexpr const char* ClassName = "KvPlainExpWindow";

    // Takes the experiment over, makes and shows the window at the experiment's rectangle (when
    // that is larger than 100 x 100 pixels) and registers with the main window's client.
    PlainExpWindow(Experiment* experiment, HWND mainClient);
    ~PlainExpWindow() override;

    Experiment* experiment() const override { return experiment_.get(); }
    // The save question (and no running job); reason 0 answers, any other reports
    // UM_WINDOW_CLOSED to the main window and answers false.
    bool canClose(int reason) override;
    bool save() override;
    HWND frame() const override { return frame_; }

    MRESULT onPaint() override;
    // Window > Next and Previous go to the main window, which moves the focus.
    MRESULT onCommand(USHORT commandId, USHORT source) override;

protected:
    // The close checks of canClose, without the report: here the save question.
    virtual bool agreesToClose();

private:
    std::unique_ptr<Experiment> experiment_;
    HWND mainClient_;
};
