#include "dataedit/resthread.h"

#include "core/dcolbase.h"
#include "core/experiment.h"
#include "core/xybas.h"
#include "dataedit/ops/residuals.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"
#include "pmframe/pmmessages.h"
#include "resources/experimentres.h"
#include "resources/kalvormsgs.h"

ResThread::ResThread(Experiment* experiment, const Bitlist& selection, int destination,
                     bool proportional)
    : Thread("ResidualThread", 0, 0, nullptr, nullptr), experiment_(experiment),
      window_(experiment ? experiment->window : nullptr), selection_(selection),
      destination_(destination), proportional_(proportional) {
    if (window_) {
        owner_ = window_->window();
        mainClient_ = window_->mainClient();
    }
    if (experiment_) newName_ = residualsName(experiment_->name.text());
}

bool ResThread::stopped() const {
    return !keepWorking_.load() || threadStopRequested();
}

int32_t ResThread::run() {
    if (!experiment_) return 0;
    DColBase* target = nullptr;
    {
        // A window that goes while the job waits stops it: the wait then gives up.
        const HMTX mutex = window_ ? window_->mutex() : HMTX(0);
        ExpLock lock(mutex, keepWorking_);
        if (mutex && !lock.held()) return 0;
        if (owner_) WinPostMsg(owner_, UM_STATUS_TEXT, nullptr, const_cast<char*>(CalculatingText));
        whileHoldingLock();
        if (destination_ == 1)
            target = new Experiment();
        else if (destination_ == 2)
            target = new TempDatacol();
        else
            target = experiment_;
        inserted_ = computeResiduals(*experiment_, selection_, proportional_, *target, nullptr,
                                     [this] { return stopped(); });
    }
    if (stopped() || inserted_ == 0) {
        inserted_ = 0;
        if (target != experiment_) deleteTarget(target, destination_);
        return 0;
    }
    if (destination_ != 0) {
        static_cast<DataCollection*>(target)->selectByFlags(-1);
        target->name = newName_.c_str();
    }
    if (!handOver(target) && target != experiment_) deleteTarget(target, destination_);
    return 1;
}

bool ResThread::handOver(DColBase* target) {
    switch (destination_) {
    case 1:
        target->modified = 1;
        return mainClient_ && WinPostMsg(mainClient_, UM_OPEN_EXPERIMENT, target, nullptr);
    case 2:
        // The data window's graph owns what it shows.
        for (int i = 0; i < target->count(); ++i) target->dataset(i)->flags |= DF_OWNED;
        return owner_ && WinPostMsg(owner_, UM_OPEN_DATAWINDOW, target, nullptr);
    default:
        return owner_ && WinPostMsg(owner_, WM_COMMAND, MPFROMSHORT(IDM_PLOT_SELECTDATA), nullptr);
    }
}

void ResThread::deleteTarget(DColBase* target, int destination) {
    if (!target) return;
    // A view owns nothing: its residual datasets go with it here.
    if (destination == 2)
        for (int i = 0; i < target->count(); ++i) delete target->dataset(i);
    delete target;
}

int32_t ResThread::onFinished() {
    if (!window_ || killed()) return 0;
    if (inserted_ > 0 && destination_ == 0) window_->noteChange(true, false);
    // Posted, as the job's own text was: with threads off that text is still waiting in the
    // queue, and the last word must come after it.
    WinPostMsg(window_->window(), UM_STATUS_TEXT, nullptr,
               inserted_ == 0 ? const_cast<char*>(NoResidualsText) : nullptr);
    return 0;
}
