#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

class AsciiLoader;

// What the import asks of the user: the options dialogs of its loaders. The readers never touch a
// window; the window layer implements this interface and installs it with setImportUi. Until it
// does, a ScriptedImportUi answers.
class ImportUi {
public:
    virtual ~ImportUi() = default;
    // The "delimited text" options dialog over the loader's analysed options, which the user may
    // change in place. True on OK (the file is read with them), false on Cancel.
    virtual bool asciiOptions(AsciiLoader& loader) = 0;
};

// The interface in use (never null).
ImportUi& importUi();
// Installs ui (not owned; it must outlive its use) and answers the previous one; null installs
// the process's default ScriptedImportUi again.
ImportUi* setImportUi(ImportUi* ui);

// Answers as a script tells it, for tests and runs without windows. Each question takes the next
// answer of its queue (which may change the options before answering); an empty queue accepts the
// analysed options. Every question is logged as "asciiOptions: <file name>".
class ScriptedImportUi : public ImportUi {
public:
    using OptionsAnswer = std::function<bool(AsciiLoader&)>;

    std::deque<OptionsAnswer> optionsAnswers;
    std::vector<std::string> log;

    bool asciiOptions(AsciiLoader& loader) override;
};

// Installs an interface for the lifetime of the guard and restores the previous one.
class ScopedImportUi {
public:
    explicit ScopedImportUi(ImportUi& ui) : previous_(setImportUi(&ui)) {}
    ~ScopedImportUi() { setImportUi(previous_); }
    ScopedImportUi(const ScopedImportUi&) = delete;
    ScopedImportUi& operator=(const ScopedImportUi&) = delete;

private:
    ImportUi* previous_;
};
