#pragma once

#include <string>

#include "foundation/str.h"
#include "graphics/colortable.h"
#include "pmframe/thread.h"

class Experiment;
class ExpWindow;

// A job of an experiment window on a worker thread: a save ("ExpSave", IDM_FILE_SAVE) or a refresh
// of the plotted data ("RefreshData", UM_REFRESH_DATA). The worker posts its status texts, never
// sends them: the window may be waiting for the thread (with background threads off the job runs
// in the window's thread and shows them at once). Both take the window's experiment and
// read its datasets under the window's mutex; the refresh colours them from a copy of the
// window's colour table.
class ExpThread : public Thread {
public:
    // The job for the window; a save shows "Saving data...", a refresh stops a drawing pass.
    ExpThread(ExpWindow* window, int job);

    int32_t run() override;
    // In the window's thread: "Ready" first, then after a save the title (and an error box when it
    // failed, with the reason in plain words when another program kept the file busy), after a
    // refresh the plot's title and a repaint (and a box when memory ran out for the refresh).
    int32_t onFinished() override;

    ExpWindow* window() const { return window_; }
    bool saved() const { return saved_; }

private:
    void refresh();
    void save();

    ExpWindow* window_;
    Str savedName_; // the file a save wrote (for its error)
    ColorTable colours_;
    int background_ = 0;
    bool saved_ = false;
    bool busy_ = false;          // the save failed because another program kept the file busy
    std::string unfinishedCopy_; // where a failed save kept the new version (Experiment::save)
    std::string refusal_;        // why a file another save left unfinished refused the save
};
