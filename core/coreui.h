#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Bitlist;
class DColBase;
class Experiment;
class ExpWindow;
class Stringcol;
class TempDatacol;

// A frame rectangle in desktop coordinates, as windows store it.
struct WindowRect {
    int32_t xLeft = 0;
    int32_t yBottom = 0;
    int32_t xRight = 0;
    int32_t yTop = 0;
    bool operator==(const WindowRect&) const = default;
};

// What the analysis core asks of the user and of the windows. The core never touches a window:
// every dialog, message box and application request it makes goes through this interface, which
// the window layers implement and install with setCoreUi. Until they do, a ScriptedCoreUi answers.
class CoreUi {
public:
    virtual ~CoreUi() = default;

    // The error box, titled "Kalvor Error", over the active window.
    virtual void showError(const char* text) = 0;
    // The Yes/No/Cancel query, titled "Kalvor query ...": 1 for Yes, 0 for No, -1 otherwise.
    virtual int askYesNoCancel(const char* text) = 0;
    // The modal "Dataset Selector" over the datasets with the prompt as its heading; the choice is
    // left marked in selection (bit i = dataset i). True on OK.
    virtual bool chooseDatasets(DColBase& datasets, const char* prompt, bool multiple,
                                Bitlist& selection) = 0;
    // The modal "Experiment Definition" dialog, editing the experiment in place. True on OK.
    virtual bool defineExperiment(Experiment& experiment) = 0;
    // The modal "Open an Experiment" dialog: a new list of the chosen paths (the caller owns it)
    // with the read-only choice in readOnly; null when cancelled.
    virtual Stringcol* chooseExperimentFiles(bool& readOnly, bool multiple) = 0;
    // The application request for the datasets of the other open experiments: a new view the
    // caller deletes, or null.
    virtual TempDatacol* otherDatasets(DColBase& asking) = 0;

    // The frame window handle of an experiment window (0 for none).
    virtual uintptr_t frameHandle(ExpWindow* window) = 0;
    // Gives the experiment window the input focus.
    virtual void focusWindow(ExpWindow* window) = 0;
    // The current rectangle of the window's frame; false when it cannot be had.
    virtual bool frameRect(ExpWindow* window, WindowRect& rect) = 0;
    // Sets the window's title.
    virtual void setWindowTitle(ExpWindow* window, const char* title) = 0;
};

// The interface in use (never null).
CoreUi& coreUi();
// Installs ui (not owned; it must outlive its use) and answers the previous one; null installs the
// process's default ScriptedCoreUi again.
CoreUi* setCoreUi(CoreUi* ui);

// Shows the error box and ends the process at once with status 255, saving nothing.
[[noreturn]] void fatalError(const char* text);

// An implementation that answers as a script tells it, for tests and for runs without windows.
// Every call is logged ("showError: <text>", "askYesNoCancel: <text>", "chooseDatasets: <prompt>",
// "defineExperiment", "chooseExperimentFiles", "otherDatasets", "focusWindow", "setWindowTitle:
// <title>"). Each kind of question takes the next answer of its queue; an empty queue answers
// Cancel (or false, or null).
class ScriptedCoreUi : public CoreUi {
public:
    // One answer of the Dataset Selector: OK or Cancel, and the datasets chosen.
    struct DatasetChoice {
        bool ok = false;
        std::vector<int> chosen;
    };
    // One answer of the "Open an Experiment" dialog; cancelled when paths is empty.
    struct FileChoice {
        std::vector<std::string> paths;
        bool readOnly = false;
    };

    std::vector<std::string> log;
    std::deque<int> yesNoCancel;
    std::deque<DatasetChoice> datasetChoices;
    std::deque<bool> defineAnswers;
    std::deque<FileChoice> fileChoices;
    // Answers the request for other datasets; null when not set.
    std::function<TempDatacol*(DColBase&)> otherDatasetsAnswer;
    // Frame handles and rectangles of the windows the script knows.
    std::map<const ExpWindow*, uintptr_t> handles;
    std::map<const ExpWindow*, WindowRect> rects;
    std::map<const ExpWindow*, std::string> titles;

    void showError(const char* text) override;
    int askYesNoCancel(const char* text) override;
    bool chooseDatasets(DColBase& datasets, const char* prompt, bool multiple,
                        Bitlist& selection) override;
    bool defineExperiment(Experiment& experiment) override;
    Stringcol* chooseExperimentFiles(bool& readOnly, bool multiple) override;
    TempDatacol* otherDatasets(DColBase& asking) override;
    uintptr_t frameHandle(ExpWindow* window) override;
    void focusWindow(ExpWindow* window) override;
    bool frameRect(ExpWindow* window, WindowRect& rect) override;
    void setWindowTitle(ExpWindow* window, const char* title) override;

    // The log entries that begin with prefix.
    std::vector<std::string> logged(const std::string& prefix) const;
};

// Installs a scripted interface for the lifetime of the guard and restores the previous one.
class ScopedCoreUi {
public:
    explicit ScopedCoreUi(CoreUi& ui) : previous_(setCoreUi(&ui)) {}
    ~ScopedCoreUi() { setCoreUi(previous_); }
    ScopedCoreUi(const ScopedCoreUi&) = delete;
    ScopedCoreUi& operator=(const ScopedCoreUi&) = delete;

private:
    CoreUi* previous_;
};
