#pragma once

#include "experiment/expwinrec.h"
#include "pmframe/pmthread.h"

class ExpWindow;

// A tool of an experiment window that runs on a thread of its own with its own message queue and
// loop (the plate window): the thread's window is made on that thread by the tool's maker, through
// the embedded record (owner, key, data). The record is not among the window's tools; the thread
// is listed with the window's jobs while the tool is open.
class ExpWinThread : public PmThread {
public:
    // Key 2 names the thread "Microtitre Plate: " and the experiment's name.
    ExpWinThread(int key, ExpWindow* owner, ExpWinRec::Maker maker, void* data);
    // The record forgets the tool first: the thread's application deletes the window.
    ~ExpWinThread() override;

    // On the thread: the record's tool made by the maker; "Ready" posted to the owner window.
    PmWinBase* createWindow() override;

    ExpWinRec& record() { return record_; }

private:
    ExpWinRec record_;
    ExpWinRec::Maker maker_;
};
