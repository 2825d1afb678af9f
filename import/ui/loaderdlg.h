#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <sstream>

#include "core/dcolbase.h"
#include "foundation/stringcol.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmslider.h"
#include "pmframe/pmtext.h"
#include "pmframe/pmtextview.h"

class DataLoader;
class LoaderThread;

// "Data-Loader": the modeless dialog of a large import run. Its LoaderThread analyses and reads
// the files while the dialog, in the user-interface thread, runs each file's options dialog,
// shows progress (file and total bars, read at timer ticks) and the run's log, and at the end
// hands the datasets to its owner: a new experiment (Define, UM_OPEN_EXPERIMENT with mp2 1) or
// the owner's experiment (Import Files, UM_IMPORT_DATASETS with mp2 1). It then posts
// UM_CHILD_CLOSED (mp1 the dialog) and the owner deletes it.
//
// Cancel is final: the command word never rises again, later codes of the thread only let it go
// (no dialog or question after Cancel), nothing is delivered and the datasets read are freed.
class LoaderDialog : public KvDialog {
public:
    static constexpr ULONG TimerId = 10;
    static constexpr ULONG TimerMs = 333;
    // Sent by a loader thread's reader error: mp1 the text; shown as "Kalvor Error" here.
    static constexpr ULONG UM_LOADER_ERROR = 0x1F40;

    // Over the chosen files (taken over), the owner that receives the results, Define (true) or
    // Import Files, and the files' total size. The run (its type table read) is built here.
    LoaderDialog(Stringcol* files, HWND owner, bool define, int64_t totalSize);
    // A thread still running is stopped first; datasets not delivered are freed.
    ~LoaderDialog() override;

    // When the run has a file: the dialog made modeless, its thread started and UM_LOADER_BEGIN
    // posted; true. False (nothing made) for a run without files.
    bool start();

    // The hand-over codes of the thread, Cancel, Continue; the rest to the base.
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Progress while a file is read.
    MRESULT onTimer(USHORT timerId) override;
    // The reader errors of the thread.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Top right corner of the desktop.
    void onPlace() override;
    // Delivers the results (once), then UM_CHILD_CLOSED; false: the owner deletes the dialog.
    bool ok(int source) override;
    // Escape does nothing.
    bool cancel(int source) override;
    // True only when no thread runs and no results wait for Continue (the run ended or was
    // cancelled, and what it read went out or was nothing).
    bool canClose(int reason) override;

    int32_t command() const { return command_.load(); }
    int32_t currentIndex() const { return index_.load(); }
    bool cancelled() const { return cancelled_; }
    bool threadRunning() const { return thread_ != nullptr; }
    const PmSlider& fileBar() const { return fileBar_; }
    const PmSlider& totalBar() const { return totalBar_; }
    const Collection& target() const { return target_; }
    DataLoader& run() { return *run_; }

private:
    void releaseThread(int32_t command);
    void stopThread();
    void showCurrentFile();
    void configureCurrent();
    void fileDone();
    void runDone();
    void cancelRun();
    void appendLog();
    void postClosed();
    void freeDatasets();
    const char* path(int index) const;

    std::unique_ptr<Stringcol> files_;
    Stringcol names_;
    HWND owner_;
    PmListBox list_;
    PmText loading_;
    PmText state_;
    PmText filePercent_;
    PmText totalPercent_;
    PmSlider fileBar_;
    PmSlider totalBar_;
    PmTextView log_;
    PmCheckBox pause_;
    TempDatacol target_;
    std::stringstream runLog_;
    std::unique_ptr<DataLoader> run_;
    std::atomic<int32_t> command_{0};
    std::atomic<int32_t> index_{-1};
    HEV semaphore_ = 0;
    std::unique_ptr<LoaderThread> thread_;
    bool define_;
    ULONG timer_ = 0;
    int64_t totalSize_;
    int64_t bytesDone_ = 0;
    int totalShown_ = -1;
    bool cancelled_ = false;
    bool closed_ = false;
};
