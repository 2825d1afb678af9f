#include "shell/shelltexts.h"

#include <strings.h>

bool askedForNoThreads(int argc, const char* const* argv) {
    for (int i = 0; i < argc && argv; ++i)
        if (argv[i] && strcasecmp(argv[i], "-nqt") == 0) return true;
    return false;
}

namespace {
Str countText(int count, const char* verb) {
    Str text("");
    if (count == 0) {
        text = "No experiments ";
    } else if (count == 1) {
        text = "One experiment ";
    } else {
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
