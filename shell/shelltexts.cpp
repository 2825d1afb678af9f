/*
 * Builds the status-line texts; the closed and saved counts share one builder that only changes
 * the verb.
 */
#include "shell/shelltexts.h"

namespace {
Str countText(int count, const char* verb) {
    Str text("");
    if (count == 0) {
        text = "No experiments ";
    } else if (count == 1) {
        text = "One experiment ";
    } else {
        // Any other count, negative ones included, is written as a number: 5 gives "5 experiments
        // saved.".
        text.appendInt(count);
        text.append(" experiments ");
    }
    text.append(verb);
    text.append(".");
    return text;
}
} // namespace

Str closedCountText(int count) {
    return countText(count, "closed");
}

Str savedCountText(int count) {
    return countText(count, "saved");
}

Str dataPathText(const char* dataPath) {
    Str text("Datapath: ");
    text.append(dataPath);
    return text;
}
