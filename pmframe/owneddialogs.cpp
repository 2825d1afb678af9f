#include "pmframe/owneddialogs.h"

#include <algorithm>

#include "pmframe/pmwinbase.h"

OwnedDialogs::~OwnedDialogs() {
    deleteAll();
}

void OwnedDialogs::deleteAll() {
    while (!dialogs_.empty()) {
        PmWinBase* dialog = dialogs_.back();
        dialogs_.pop_back();
        delete dialog;
    }
}

void OwnedDialogs::keep(PmWinBase* dialog) {
    if (dialog) dialogs_.push_back(dialog);
}

bool OwnedDialogs::remove(const void* dialog) {
    const auto it = std::find(dialogs_.begin(), dialogs_.end(), dialog);
    if (it == dialogs_.end()) return false;
    PmWinBase* kept = *it;
    dialogs_.erase(it);
    delete kept;
    return true;
}

bool OwnedDialogs::canCloseAll() const {
    return std::all_of(dialogs_.begin(), dialogs_.end(),
                       [](PmWinBase* dialog) { return dialog->canClose(0); });
}
