#include "dataedit/pendingboxes.h"

#include "pmframe/messageboxes.h"

void PendingBoxes::show(HWND owner) {
    // Taken first: a box's own message loop may bring another report in.
    std::vector<Box> boxes;
    boxes.swap(boxes_);
    for (const Box& b : boxes) {
        if (b.isError)
            showError(b.text.c_str(), owner);
        else
            showMessage(b.text.c_str(), owner);
    }
}
