/*
 * Implements the record that ties one tool to its experiment window: each owner query goes through
 * owner_ and answers 0, null or false when there is no owner. The tool pointer arrives later
 * through setTool and is deleted with the record, so a holder that does not own the tool must
 * clear it first.
 */
#include "experiment/expwinrec.h"

#include "experiment/expwindow.h"
#include "graphics/rect.h"
#include "platform/pmwin.h"
#include "pmframe/pmwinbase.h"
#include "resources/kalvormsgs.h"

ExpWinRec::ExpWinRec(ExpWindow* owner, int key, void* data)
    : key_(key), owner_(owner), data_(data) {}

ExpWinRec::~ExpWinRec() {
    // Deletes whatever setTool left; ExpWinThread sets it to null before this runs, so its window
    // is not deleted here.
    delete tool_;
}

HWND ExpWinRec::ownerWindow() const {
    return owner_ ? owner_->window() : 0;
}

Experiment* ExpWinRec::experiment() const {
    return owner_ ? owner_->experiment() : nullptr;
}

DataGraph* ExpWinRec::graph() const {
    return owner_ ? owner_->dataGraph() : nullptr;
}

void ExpWinRec::postClosed() {
    // Posted rather than sent, with the record itself as mp1 so the owner can tell which tool
    // ended; nothing is posted before a tool exists.
    if (tool_ && owner_) WinPostMsg(owner_->window(), UM_CHILD_CLOSED, this, nullptr);
}

void ExpWinRec::activate() {
    if (tool_) tool_->setFocus();
}

bool ExpWinRec::canClose() {
    return !tool_ || tool_->canClose(0);
}

void ExpWinRec::notifyChanged() {
    if (tool_ && tool_->window())
        WinSendMsg(tool_->window(), UM_EXP_CHANGED, MPFROMHWND(owner_ ? owner_->window() : 0),
                   owner_ ? owner_->experiment() : nullptr);
}

bool ExpWinRec::ownerFramePos(RECTL& rect) const {
    if (!owner_ || !owner_->frame()) return false;
    SWP swp{};
    if (!WinQueryWindowPos(owner_->frame(), &swp)) return false;
    // Turns position and size into corners: x 10 and cx 200 give xLeft 10 and xRight 210.
    rect = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    return true;
}

MRESULT ExpWinRec::sendToOwner(ULONG msg, MPARAM mp1, MPARAM mp2) const {
    return owner_ ? WinSendMsg(owner_->window(), msg, mp1, mp2) : nullptr;
}

void ExpWinRec::ownerCommand(USHORT commandId, USHORT source) {
    if (owner_) owner_->onCommand(commandId, source);
}

void ExpWinRec::changedExperiment(bool recompute) {
    // The first argument to noteChange is always true here; only recompute varies.
    if (owner_) owner_->noteChange(true, recompute);
}
