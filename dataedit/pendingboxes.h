#pragma once

#include <string>
#include <vector>

#include "platform/pmdef.h"

// Reports an operation gathers while it holds the dataset lock, shown as message boxes only once
// the lock is released: a modal box must never wait while the plot's threads wait for the lock.
class PendingBoxes {
public:
    // A "Kalvor Error" box.
    void error(const std::string& text) { boxes_.push_back({true, text}); }
    // A "Kalvor Message" box.
    void message(const std::string& text) { boxes_.push_back({false, text}); }
    bool empty() const { return boxes_.empty(); }
    // Shows the boxes in the order they came, over owner, and forgets them.
    void show(HWND owner);

private:
    struct Box {
        bool isError;
        std::string text;
    };
    std::vector<Box> boxes_;
};
