#pragma once

#include "plate/plateui.h"

// The plate model's questions on screen: message boxes and file dialogs over the window the user
// works in, the default template path in the settings store (key 851), and new experiments handed
// to the main window of the calling thread's plate window (UM_OPEN_EXPERIMENT).
class WindowPlateUi : public PlateUi {
public:
    static constexpr int32_t DefaultTemplateKey = 851;

    bool askYesNo(const char* text) override;
    bool askYesNoDefaultNo(const char* text) override;
    int askYesNoCancel(const char* text) override;
    void showError(const char* text) override;
    bool askOpenFileName(const char* title, const char* initial, Str& result) override;
    bool askSaveFileName(const char* title, const char* initial, Str& result) override;
    bool confirmOverwrite(const char* path) override;
    Str defaultTemplatePath() override;
    bool storeDefaultTemplatePath(const char* path) override;
    // UM_IS_NAME_FREE to the main window; free without one.
    bool isExperimentNameFree(const char* path) override;
    // Sent to the main window (mp2 1 with define): true when it took the experiment; false
    // without a main window or when the definition was cancelled.
    bool openExperiment(Experiment* experiment, bool define) override;
};
