#pragma once

#include <functional>
#include <utility>

#include "platform/pmwin.h"
#include "shell/kalvapp.h"
#include "shell/kalvwin.h"

namespace exptest {

// One start of the program whose script runs once the main window exists; the loop then ends.
class ProgramRun : public KalvApp {
public:
    using Script = std::function<void(KalvWin&)>;
    ProgramRun(char** argv, Script script) : KalvApp(1, argv), script_(std::move(script)) {}
    PmWinBase* createMainWindow() override {
        PmWinBase* main = KalvApp::createMainWindow();
        if (main && script_) script_(*static_cast<KalvWin*>(main));
        WinPostQueueMsg(messageQueue(), WM_QUIT, nullptr, nullptr);
        return main;
    }

private:
    Script script_;
};

} // namespace exptest
