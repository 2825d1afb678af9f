#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/menulist.h"

// The Window > List submenu: one entry per open experiment window, named after its experiment,
// reloaded from the window list at every rebuild; entries carry the ids 8482 on. The window list
// is reached through two functions, so that the list needs no window type.
class OpenExpMenuList : public MenuList {
public:
    static constexpr int DefaultCapacity = 10;
    static constexpr int DefaultBaseId = 8481;

    // The experiment names of the windows, in window-list order.
    using NameSource = std::function<std::vector<std::string>()>;
    // Gives window i of the window list the focus.
    using Activator = std::function<void(int index)>;

    OpenExpMenuList(NameSource names, Activator activate);

    // Every window stays in the list.
    bool isValid(const char*) const override { return true; }
    // One entry per window, in order.
    void load() override;
    // Rebuilds the entries in the given menu (the bound one for null), then stays bound to its
    // own menu.
    void showIn(MenuTarget* menu);
    // True when the command id is one of the windows' entries; that window then gets the focus.
    bool activateById(int commandId);

private:
    NameSource names_;
    Activator activate_;
};
