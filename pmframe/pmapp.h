#pragma once

#include <atomic>
#include <vector>

#include "platform/pmwin.h"
#include "pmframe/os2app.h"

class PmWinBase;
class PmWindowCol;

// The application object with its window-system connection: anchor block, message queue, the main
// window object and the message loop of the user-interface thread. The program's own application
// derives from it and makes the main window in createMainWindow. Secondary PmApps (the
// applications of window threads, PmThreadApp) run a loop of their own in their thread.
class PmApp : public OS2App {
public:
    // The primary application: becomes the current application, registers the window layers'
    // classes (registerPmClasses) and, for the option "-nqt" in any case, turns worker threads off.
    PmApp(int argc, char** argv);
    // A secondary application; the current application stays as it is.
    PmApp();
    // Deletes the main window object; the primary application then saves the settings store
    // (closeSettings) and shows, in an error box ("Kalvor Error"), why a save was refused, while
    // the queue is still there; then ends the queue and the anchor block when run made the queue
    // (not when the thread had one already).
    ~PmApp() override;

    // The main window object (owned by the application); none here.
    virtual PmWinBase* createMainWindow();
    // Connects the calling thread, makes the main window and runs the message loop until WM_QUIT
    // (or the quit flag). A damaged settings store is reported once the loop runs, and after it
    // each report added by then (addStartupReport); while the main window (a PmWindow) runs
    // jobs, such as those it started as it was made, once they are done. 1 when the loop ran, 0
    // when there was no main window (no message is fetched then).
    int32_t run();
    // Keeps a message for the user about a file the program refused as it started (one of its
    // own files, too large to be one of its kind): shown once, as the damaged-settings report is,
    // when the loop runs; added before run or while createMainWindow makes the main window.
    void addStartupReport(const Str& text);
    // Ends the loop after the next message is fetched (that message is not dispatched).
    void setQuit() { quit_ = true; }

    HAB anchorBlock() const { return hab_; }
    HMQ messageQueue() const { return hmq_; }
    // This application's main window object and handle (null and 0 before run).
    PmWinBase* mainWindowObject() const { return mainWindow_.load(std::memory_order_acquire); }
    HWND mainWindowHandle() const { return mainHwnd_; }

    // The current application and its connection (0 or null when there is none).
    static PmApp* current();
    static HAB hab();
    static PmWinBase* mainWindow();
    static HWND mainHwnd();
    // The framework window activated last (null once it is destroyed), and its window handle: the
    // default owner of message boxes and dialogs. The handle may be asked from any thread; it is
    // the one the window had when it was activated (0 once the object goes).
    static PmWindowCol* activeWindow();
    static HWND activeHwnd();
    // Written by the window objects: on activation, and when the object goes.
    static void setActiveWindow(PmWindowCol* window);
    static void forgetWindow(PmWindowCol* window);

protected:
    // Shows a report of the start (the damaged-settings report, an added one): an error box
    // ("Kalvor Error") owned by the main window.
    virtual void showStartupReport(const Str& text);

private:
    // The damaged-settings report, then the added ones.
    void showStartupReports();

    bool quit_ = false;
    HAB hab_ = 0;
    HMQ hmq_ = 0;
    HWND mainHwnd_ = 0;
    // Read from other threads (PmThread::isDone), written by run.
    std::atomic<PmWinBase*> mainWindow_{nullptr};
    // The added reports of the start not shown yet, in the order they were added.
    std::vector<Str> startupReports_;
};
