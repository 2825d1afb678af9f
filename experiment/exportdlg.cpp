/*
 * Runs the Export Data dialog and starts its job. ok reads the delimiter, the target path and the
 * option bits, then copies the experiment under the window's data lock. It hands the copy and the
 * settings to an ExportThread. startExperimentJob runs that job on the experiment window or,
 * without one, in the calling thread.
 */
#include "experiment/exportdlg.h"

#include <cstdio>
#include <new>

#include "core/experiment.h"
#include "experiment/dialogsupport.h"
#include "experiment/explock.h"
#include "experiment/exportheading.h"
#include "experiment/exportthread.h"
#include "experiment/ops/delimiters.h"
#include "experiment/ops/outputfiles.h"
#include "experiment/ops/pathparts.h"
#include "graphics/graphwindow.h"
#include "pmframe/messageboxes.h"
#include "resources/expdialogs.h"

// The file name starts as the experiment's base name plus ".asc", and the delimiter as tab.
ExportDlg::ExportDlg(Experiment& experiment)
    : KvDialog(DLG_EXPORT, nullptr), experiment_(experiment),
      heading_(DID_EX_HEADING, exportHeading(experiment).c_str()),
      target_(DID_EX_TOFILE, DID_EX_TOWINDOW, 1),
      fileName_(DID_EX_FILE, (baseNamePart(experiment.name.text()) + ".asc").c_str(), 256),
      delimiter_(DID_EX_TAB, DID_EX_OTHER, DelimTab), otherCharacter_(DID_EX_OTHERCHAR, ";", 1),
      options_(DID_EX_XFIRST, DID_EX_FITS, 0x3) {
    setChildrenNotOwned(true);
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{
             &heading_, &target_, &fileName_, &delimiter_, &otherCharacter_, &options_})
        addChild(child);
}

bool ExportDlg::run(Experiment& experiment) {
    ExportDlg dialog(experiment);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

void ExportDlg::attach() {
    KvDialog::attach();
    updateEnabling();
}

// OK needs a target and at least one of data or fits checked. With the file target unchecked, the
// file name field is disabled.
void ExportDlg::updateEnabling() {
    const bool toFile = target_.isCheckedOf(DID_EX_TOFILE);
    const bool toWindow = target_.isCheckedOf(DID_EX_TOWINDOW);
    fileName_.enable(toFile);
    const bool output = options_.isCheckedOf(DID_EX_DATA) || options_.isCheckedOf(DID_EX_FITS);
    enableItem(DID_OK, (toFile || toWindow) && output);
}

MRESULT ExportDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId == DID_EX_TOFILE || itemId == DID_EX_TOWINDOW || itemId == DID_EX_DATA ||
        itemId == DID_EX_FITS) {
        updateEnabling();
        return 0;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

bool ExportDlg::ok(int) {
    const bool toFile = target_.isCheckedOf(DID_EX_TOFILE);
    const bool toWindow = target_.isCheckedOf(DID_EX_TOWINDOW);
    char delimiter = '\t';
    // A delimiter that cannot be read keeps the dialog open.
    if (!readDelimiter(*this, delimiter_.checkedIndex(), otherCharacter_, delimiter)) return false;
    std::string path;
    bool temporary = false;
    // With both targets checked, the named file is written and also shown; a temporary file is
    // made only for a window-only export, and the job deletes it.
    if (toFile) {
        if (!readOutputPath(*this, fileName_, experiment_.name.text(), ".asc", path)) return false;
    } else if (toWindow) {
        path = createTemporaryFile("kvexport");
        if (path.empty()) {
            showError(unableToWriteText("(temporary file)").c_str(), window());
            return false;
        }
        temporary = true;
    }
    unsigned options = 0;
    // Option bits: 0x1 for x first, 0x2 for data, 0x4 for fits. Data and fits together give 0x6.
    if (options_.isCheckedOf(DID_EX_XFIRST)) options |= 0x1;
    if (options_.isCheckedOf(DID_EX_DATA)) options |= 0x2;
    if (options_.isCheckedOf(DID_EX_FITS)) options |= 0x4;

    const HWND client = experimentClient(experiment_.windowHandle());
    std::unique_ptr<Experiment> copy;
    {
        ExpLock lock(experiment_.window);
        copy = ExportThread::copyOf(experiment_);
    }
    // Memory that runs out for the copy or the job is told, nothing written; the dialog stays.
    try {
        // A null copy goes through the same failure path as a failed allocation of the job: the
        // temporary file is removed and the dialog stays open.
        if (!copy) throw std::bad_alloc();
        job_ = new ExportThread(std::move(copy), client, path, temporary, toWindow, delimiter,
                                options);
    } catch (const std::bad_alloc&) {
        copy.reset();
        if (temporary) std::remove(path.c_str());
        showError(ExportThread::failureText(path, true).c_str(), window());
        return false;
    }
    // job_ is kept only when the window took the job. Otherwise the job has already run and been
    // deleted, so the pointer is cleared; OK succeeds either way.
    if (!startExperimentJob(client, job_)) job_ = nullptr;
    return true;
}

bool startExperimentJob(HWND client, Thread* job) {
    // The client's window must be a PmWindow to take the thread. Otherwise the job runs, completes
    // and is deleted in this thread.
    if (PmWindow* window = dynamic_cast<PmWindow*>(GraphWindow::fromHandle(client))) {
        window->startThread(job);
        return true;
    }
    job->runHere();
    job->onFinished();
    delete job;
    return false;
}
