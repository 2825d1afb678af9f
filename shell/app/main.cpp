// The program entry of Kalvor.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/rect.h"
#include "platform/driver.h"
#include "pmframe/pmclasses.h"
#include "shell/kalvapp.h"

namespace {

bool headlessAsked() {
    const char* headless = std::getenv("KALVOR_HEADLESS");
    return headless && std::strcmp(headless, "1") == 0;
}

} // namespace

int main(int argc, char** argv) {
    // Without a display nothing could be shown: say so rather than run unseen.
    if (!headlessAsked() && std::string(kvwin::driver().name()) == "headless") {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "Kalvor needs a display: %s.\n"
                     "Start it on an X display (set DISPLAY), or set KALVOR_HEADLESS=1 to run it "
                     "without one (its windows are then kept in memory only).\n",
                     display && *display ? "the display named by DISPLAY cannot be opened"
                                         : "DISPLAY is not set");
        return 1;
    }
    addPmClassRegistration(registerRectClass);
    {
        KalvApp app(argc, argv);
        app.run();
    }
    return 0;
}
