#pragma once

#include <cstddef>
#include <vector>

class PmWinBase;

// The modeless dialogs a window started and keeps until each reports its end with
// UM_CHILD_CLOSED (mp1 the dialog): the window deletes it then, asks each whether it may close
// before closing itself, and deletes those left when it goes. Used in the window's thread only.
class OwnedDialogs {
public:
    OwnedDialogs() = default;
    OwnedDialogs(const OwnedDialogs&) = delete;
    OwnedDialogs& operator=(const OwnedDialogs&) = delete;
    // Deletes every dialog still kept.
    ~OwnedDialogs();

    // Deletes every dialog kept.
    void deleteAll();
    // Keeps the dialog (null: nothing).
    void keep(PmWinBase* dialog);
    // Deletes the dialog when it is kept here and forgets it; false (nothing done) otherwise.
    bool remove(const void* dialog);
    // Every kept dialog's canClose(0); true when none is kept.
    bool canCloseAll() const;
    int count() const { return static_cast<int>(dialogs_.size()); }
    PmWinBase* at(int i) const { return dialogs_[static_cast<std::size_t>(i)]; }

private:
    std::vector<PmWinBase*> dialogs_;
};
