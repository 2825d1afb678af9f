#include "experiment/expwinthread.h"

#include "core/experiment.h"
#include "experiment/expwindow.h"
#include "platform/pmwin.h"
#include "pmframe/pmmessages.h"

namespace {

Str threadName(int key, const ExpWindow* owner) {
    if (key != ExpWindow::KeyPlate) return Str("");
    Str name("Microtitre Plate: ");
    if (owner && owner->experiment()) name.append(owner->experiment()->name.text());
    return name;
}

} // namespace

ExpWinThread::ExpWinThread(int key, ExpWindow* owner, ExpWinRec::Maker maker, void* data)
    : PmThread(threadName(key, owner).text(), owner ? owner->window() : 0, key, &record_, nullptr),
      record_(owner, key, data), maker_(maker) {}

ExpWinThread::~ExpWinThread() {
    // Wait for the thread before the record goes: its window is deleted with its application.
    join();
    record_.setTool(nullptr);
}

PmWinBase* ExpWinThread::createWindow() {
    PmWinBase* tool = maker_ ? maker_(&record_) : nullptr;
    record_.setTool(tool);
    // Replaces "Opening Microtitre-plate Window.  Please wait....": posted, as from any worker.
    if (const HWND owner = record_.ownerWindow())
        WinPostMsg(owner, UM_STATUS_TEXT, nullptr, nullptr);
    return tool;
}
