#pragma once

#include <deque>
#include <string>
#include <vector>

#include "foundation/str.h"

class Experiment;

// What the plate model asks of the user and of the program around it: questions, file dialogs,
// the default template path of the settings store, and new experiments for the main window. The
// plate windows implement it and install it with setPlateUi; until then a ScriptedPlateUi
// answers.
class PlateUi {
public:
    virtual ~PlateUi() = default;
    // A yes/no question: true for Yes.
    virtual bool askYesNo(const char* text) = 0;
    // The same with No the default answer (Enter answers No): for a question whose Yes destroys
    // something.
    virtual bool askYesNoDefaultNo(const char* text) = 0;
    // A yes/no/cancel question: 1 Yes, 0 No, -1 Cancel.
    virtual int askYesNoCancel(const char* text) = 0;
    // An error message box.
    virtual void showError(const char* text) = 0;
    // The standard open/save file dialogs: true with the full name in result on OK.
    virtual bool askOpenFileName(const char* title, const char* initial, Str& result) = 0;
    virtual bool askSaveFileName(const char* title, const char* initial, Str& result) = 0;
    // True when the file does not exist or the user allows overwriting it.
    virtual bool confirmOverwrite(const char* path) = 0;
    // The path stored as the default template file (empty when none) and its storing; false
    // when there is no settings store or it did not take the value.
    virtual Str defaultTemplatePath() = 0;
    virtual bool storeDefaultTemplatePath(const char* path) = 0;
    // Whether no open experiment has this name.
    virtual bool isExperimentNameFree(const char* path) = 0;
    // Hands a new experiment to the main window, which opens a window on it (after the
    // definition dialog with define). True when taken: the experiment then belongs to it;
    // otherwise it stays the caller's.
    virtual bool openExperiment(Experiment* experiment, bool define) = 0;
};

// The interface in use (never null).
PlateUi& plateUi();
// Installs ui (not owned) and answers the previous one; null restores the default scripted one.
PlateUi* setPlateUi(PlateUi* ui);

// Answers from queues, for tests and runs without windows. An empty queue answers Yes (No to a
// question whose default is No), OK with an empty name refused (false), and overwriting allowed.
// Every question is logged with its text; those whose default is No in defaultNo too.
// Experiments handed over are kept (owned) in opened.
class ScriptedPlateUi : public PlateUi {
public:
    ScriptedPlateUi() = default;
    ScriptedPlateUi(const ScriptedPlateUi&) = delete;
    ScriptedPlateUi& operator=(const ScriptedPlateUi&) = delete;
    ~ScriptedPlateUi() override;

    std::deque<int> answers;           // for askYesNo (non-zero Yes) and askYesNoCancel
    std::deque<std::string> fileNames; // for the file dialogs; an empty entry cancels
    std::deque<bool> overwriteAnswers;
    std::string defaultPath;
    bool hasSettingsStore = true;
    std::vector<std::string> namesInUse;
    std::vector<std::string> log;
    std::vector<std::string> defaultNo; // the texts of the questions asked with No the default
    std::vector<Experiment*> opened;
    std::vector<bool> openedWithDefine;

    bool askYesNo(const char* text) override;
    bool askYesNoDefaultNo(const char* text) override;
    int askYesNoCancel(const char* text) override;
    void showError(const char* text) override;
    bool askOpenFileName(const char* title, const char* initial, Str& result) override;
    bool askSaveFileName(const char* title, const char* initial, Str& result) override;
    bool confirmOverwrite(const char* path) override;
    Str defaultTemplatePath() override;
    bool storeDefaultTemplatePath(const char* path) override;
    bool isExperimentNameFree(const char* path) override;
    bool openExperiment(Experiment* experiment, bool define) override;

private:
    bool fileName(const char* title, Str& result);
};

// Installs an interface for the lifetime of the guard.
class ScopedPlateUi {
public:
    explicit ScopedPlateUi(PlateUi& ui) : previous_(setPlateUi(&ui)) {}
    ~ScopedPlateUi() { setPlateUi(previous_); }
    ScopedPlateUi(const ScopedPlateUi&) = delete;
    ScopedPlateUi& operator=(const ScopedPlateUi&) = delete;

private:
    PlateUi* previous_;
};
