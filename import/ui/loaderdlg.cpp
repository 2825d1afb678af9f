#include "import/ui/loaderdlg.h"

#include <string>

#include "core/experiment.h"
#include "import/dataloader.h"
#include "import/ui/importcommands.h"
#include "import/ui/loaderthread.h"
#include "import/xyloader.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmsem.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "resources/importuiloader.h"
#include "resources/kalvormsgs.h"

namespace {

Str kilobytes(int64_t bytes) {
    Str text;
    text.appendInt(static_cast<int>(bytes < 0 ? 0 : bytes / 1024));
    return text;
}

Str percentText(int percent) {
    Str text;
    text.appendInt(percent);
    text.append(" %");
    return text;
}

void setColorIndex(HWND item, ULONG attribute, LONG index) {
    if (item) WinSetPresParam(item, attribute, sizeof index, &index);
}

} // namespace

LoaderDialog::LoaderDialog(Stringcol* files, HWND owner, bool define, int64_t totalSize)
    : KvDialog(DLG_LOADER, owner, nullptr), files_(files ? files : new Stringcol()), owner_(owner),
      list_(DID_LD_FILES, &names_, false), loading_(DID_LD_LOADING), state_(DID_LD_STATE),
      filePercent_(DID_LD_FILEPERCENT), totalPercent_(DID_LD_TOTALPERCENT),
      fileBar_(DID_LD_FILEBAR), totalBar_(DID_LD_TOTALBAR), log_(DID_LD_LOG, 2000),
      pause_(DID_LD_PAUSE, 0), define_(define), totalSize_(totalSize) {
    setChildrenNotOwned(true);
    // The run (and the type table it reads) is built here, in the user-interface thread.
    run_ = std::make_unique<DataLoader>(*files_, target_, &runLog_, importFileTypes());
}

LoaderDialog::~LoaderDialog() {
    if (timer_) WinStopTimer(WinQueryAnchorBlock(window_), window_, TimerId);
    if (thread_) {
        // The owner goes while the run works: stop it for good and let it end.
        cancelRun();
        while (!thread_->doneFlag()) {
            DosPostEventSem(semaphore_);
            QMSG q{};
            WinPeekMsg(WinQueryAnchorBlock(HWND_DESKTOP), &q, 0, 0, 0, PM_NOREMOVE);
            DosSleep(1);
        }
        thread_->joinServingSends();
        thread_.reset();
    }
    if (semaphore_) DosCloseEventSem(semaphore_);
    freeDatasets();
}

const char* LoaderDialog::path(int index) const {
    return files_->textAt(index);
}

bool LoaderDialog::start() {
    if (run_->count() == 0) return false;
    for (int i = 0; i < files_->count(); ++i) names_.add(files_->textAt(i));
    names_.stripPaths(1);
    list_.setCurrentIndex(-1);
    for (PmWinBase* child :
         std::initializer_list<PmWinBase*>{&list_, &loading_, &state_, &filePercent_,
                                           &totalPercent_, &fileBar_, &totalBar_, &log_, &pause_})
        addChild(child);
    if (!create(0, 0, 0)) return false;
    enableItem(DID_LD_CONTINUE, false);
    // Every line of the run stays readable, however many wells a plate file has.
    WinSendMsg(log_.window(), MLM_SETTEXTLIMIT, MPFROMLONG(-1), nullptr);
    for (HWND item : {windowFromId(DID_LD_FILES), windowFromId(DID_LD_LOG)}) {
        setColorIndex(item, PP_BACKGROUNDCOLORINDEX, 9);
        setColorIndex(item, PP_FOREGROUNDCOLORINDEX, CLR_WHITE);
        setColorIndex(item, PP_HILITEBACKGROUNDCOLORINDEX, 2);
    }
    for (HWND item : {windowFromId(DID_LD_FILEBAR), windowFromId(DID_LD_TOTALBAR)})
        setColorIndex(item, PP_FOREGROUNDCOLORINDEX, 2);
    DosCreateEventSem(nullptr, &semaphore_, 0, FALSE);
    command_.store(1);
    thread_ = std::make_unique<LoaderThread>(*run_, window_, semaphore_, command_, index_);
    thread_->start();
    WinPostMsg(window_, WM_COMMAND, MPFROMSHORT(UM_LOADER_BEGIN), nullptr);
    return true;
}

void LoaderDialog::releaseThread(int32_t command) {
    // After Cancel the word never rises again.
    command_.store(cancelled_ ? 0 : command);
    DosPostEventSem(semaphore_);
}

void LoaderDialog::stopThread() {
    if (!thread_) return;
    // The thread posted UM_LOADER_DONE as its last step: it is ending.
    thread_->joinServingSends();
    thread_.reset();
    if (semaphore_) DosCloseEventSem(semaphore_);
    semaphore_ = 0;
}

void LoaderDialog::showCurrentFile() {
    const int index = index_.load();
    if (index < files_->count()) {
        loading_.setText((Str("Loading ") + path(index) + "...").text());
        list_.select(index);
        Str figures("(");
        figures.append(kilobytes(run_->file(index)->loader->fileSize()).text());
        figures.append(" KB out of ");
        figures.append(kilobytes(totalSize_).text());
        figures.append(" KB)");
        state_.setText(figures.text());
        filePercent_.setText("0 %");
        fileBar_.setPercent(0);
    } else {
        // A run that loaded nothing completed no load (the bars tell only the bytes gone
        // through): its log says why.
        loading_.setText(target_.count() > 0 ? "Loading completed."
                                             : "Unable to load any dataset.");
        list_.deselectAll();
    }
}

void LoaderDialog::configureCurrent() {
    const int index = index_.load();
    const int files = run_->count();
    if (cancelled_ || index < 0 || index >= files) {
        // After Cancel a queued code only lets the thread go.
        index_.store(index + 1);
        releaseThread(0);
        return;
    }
    bool more = index < files - 1;
    LoaderObj& obj = *run_->file(index);
    if (!obj.ownsLoader && !obj.loader->allFilesSame()) {
        XYLoader* own = makeLoader(obj.loader->typeCode());
        own->setAllFilesSame(false);
        own->setFileCount(obj.loader->fileCount());
        own->setFile(path(index));
        own->analyse();
        obj.loader = own;
        obj.ownsLoader = true;
    }
    int32_t command = 1;
    if (!obj.loader->configure() && !cancelled_) {
        if (more) {
            const int32_t answer = askYesNoCancel("Cancel all imports?", window_);
            if (answer == 1) {
                command = 0;
                more = false;
                cancelled_ = true;
            } else if (answer == 0) {
                obj.cancelled = true;
            }
        } else {
            obj.cancelled = true;
        }
    }
    if (more && !cancelled_)
        state_.setText((Str("Analysing file ") + path(index + 1) + "...").text());
    index_.store(index + 1);
    releaseThread(command);
}

void LoaderDialog::appendLog() {
    log_.appendStream(runLog_);
    log_.showLastLines(6);
    // The next file's lines are read from where this reading stopped.
    runLog_.clear();
}

void LoaderDialog::fileDone() {
    appendLog();
    if (cancelled_) {
        releaseThread(0);
        return;
    }
    fileBar_.setPercent(100);
    filePercent_.setText("100 %");
    const int index = index_.load();
    if (index >= 0 && index < run_->count()) bytesDone_ += run_->file(index)->loader->fileSize();
    index_.store(index + 1);
    showCurrentFile();
    releaseThread(1);
}

void LoaderDialog::runDone() {
    if (timer_) {
        WinStopTimer(WinQueryAnchorBlock(window_), window_, TimerId);
        timer_ = 0;
    }
    const int32_t command = command_.load();
    stopThread();
    appendLog();
    if (cancelled_ || command <= 0) {
        command_.store(0);
        freeDatasets();
        postClosed();
        return;
    }
    if (index_.load() >= files_->count()) {
        totalBar_.setPercent(100);
        totalPercent_.setText("100 %");
    }
    // A run that loaded nothing stays open on its log: its failures are to be seen.
    if (pause_.isChecked() || target_.count() == 0) {
        enableItem(DID_LD_CANCEL, false);
        enableItem(DID_LD_CONTINUE, true);
        return;
    }
    WinPostMsg(window_, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
}

void LoaderDialog::cancelRun() {
    cancelled_ = true;
    command_.store(0);
    // The loader reading stops after its current line.
    for (int i = 0; i < run_->count(); ++i) run_->file(i)->loader->setCancel(true);
    enableItem(DID_LD_CANCEL, false);
}

MRESULT LoaderDialog::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case UM_LOADER_BEGIN:
        state_.setText((Str("Analysing file ") + path(0) + "...").text());
        releaseThread(1);
        return nullptr;
    case UM_LOADER_CONFIGURE:
        configureCurrent();
        return nullptr;
    case UM_LOADER_LOAD:
        if (!cancelled_ && command_.load() > 0 && run_->activeCount() > 0) {
            index_.store(0);
            showCurrentFile();
            releaseThread(1);
            timer_ = WinStartTimer(WinQueryAnchorBlock(window_), window_, TimerId, TimerMs);
        } else {
            releaseThread(0);
        }
        return nullptr;
    case UM_LOADER_FILE_DONE:
        fileDone();
        return nullptr;
    case UM_LOADER_DONE:
        runDone();
        return nullptr;
    case DID_LD_CANCEL:
        // No question: the thread sees the word at its next line or hand-over, and a code
        // already queued is answered without dialog.
        if (thread_) cancelRun();
        return nullptr;
    case DID_LD_CONTINUE:
        WinPostMsg(window_, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
        return nullptr;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

MRESULT LoaderDialog::onTimer(USHORT timerId) {
    if (timerId != TimerId) return KvDialog::onTimer(timerId);
    if (index_.load() >= files_->count()) return nullptr;
    int32_t size = 0;
    int32_t position = 0;
    uint16_t percent = 0;
    if (!run_->progress(size, position, percent) || percent > 100) return nullptr;
    filePercent_.setText(percentText(percent).text());
    fileBar_.setPercent(percent);
    if (totalSize_ <= 0) return nullptr;
    const int total =
        static_cast<int>(static_cast<double>(position + bytesDone_) / totalSize_ * 100.0);
    // The total bar never moves back.
    if (total > totalShown_ && total <= 100) {
        totalShown_ = total;
        totalPercent_.setText(percentText(total).text());
        totalBar_.setPercent(total);
    }
    return nullptr;
}

MRESULT LoaderDialog::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_LOADER_ERROR) {
        // No box after Cancel: the run is over for the user.
        if (!cancelled_) showError(static_cast<const char*>(mp1), window_);
        return nullptr;
    }
    return KvDialog::windowProc(msg, mp1, mp2);
}

void LoaderDialog::onPlace() {
    SWP dialog{};
    RECTL desktop{};
    if (!window_ || !WinQueryWindowPos(window_, &dialog)) return;
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    WinSetWindowPos(window_, 0, desktop.xRight - dialog.cx, desktop.yTop - dialog.cy, dialog.cx,
                    dialog.cy, SWP_SHOW | SWP_MOVE | SWP_SIZE);
    show(true);
}

bool LoaderDialog::ok(int) {
    if (closed_ || thread_) return false;
    if (command_.load() <= 0 || target_.count() == 0) {
        freeDatasets();
        postClosed();
        return false;
    }
    show(false);
    if (define_) {
        auto* experiment = new Experiment();
        Str name = Str(path(0)).withoutExtension();
        name.append(".expm");
        experiment->name = name;
        for (int i = 0; i < target_.count(); ++i) experiment->insert(target_.at(i));
        experiment->modified = 1;
        target_.freeAll();
        if (!WinSendMsg(owner_, UM_OPEN_EXPERIMENT, MPFROMP(experiment), MPFROMLONG(1)))
            delete experiment;
    } else if (!WinSendMsg(owner_, UM_IMPORT_DATASETS, MPFROMP(&target_), MPFROMLONG(1))) {
        freeDatasets();
    }
    // Taken over by the receiver.
    target_.freeAll();
    postClosed();
    return false;
}

bool LoaderDialog::cancel(int) {
    return false;
}

bool LoaderDialog::canClose(int) {
    // A run paused on its results keeps its window open until Continue; one that read nothing
    // has nothing to lose.
    return !thread_ && (closed_ || command_.load() <= 0 || target_.count() == 0);
}

void LoaderDialog::postClosed() {
    if (closed_) return;
    closed_ = true;
    command_.store(0);
    if (owner_) WinPostMsg(owner_, UM_CHILD_CLOSED, MPFROMP(this), nullptr);
}

void LoaderDialog::freeDatasets() {
    for (int i = 0; i < target_.count(); ++i) delete target_.at(i);
    target_.freeAll();
}
