/*
 * Lists the windows' names from the name source, reloaded at every rebuild, and turns a command id
 * back into a window index.
 */
#include "shell/openexpmenulist.h"

#include <utility>

OpenExpMenuList::OpenExpMenuList(NameSource names, Activator activate)
    : MenuList(DefaultCapacity, DefaultBaseId), names_(std::move(names)),
      activate_(std::move(activate)) {
    setReloadEachTime(true);
}

void OpenExpMenuList::load() {
    if (!names_) return;
    for (const std::string& name : names_()) insertName(name.c_str(), -1);
}

void OpenExpMenuList::showIn(MenuTarget* menu) {
    MenuTarget* own = menu_;
    if (menu) menu_ = menu;
    rebuild(true);
    menu_ = own;
}

bool OpenExpMenuList::activateById(int commandId) {
    // Command 8483 gives i 2 and window index 1. The current window count bounds it, not the
    // capacity.
    const int i = commandId - baseId_;
    const int windows = names_ ? static_cast<int>(names_().size()) : 0;
    if (i < 1 || i > windows) return false;
    if (activate_) activate_(i - 1);
    return true;
}
