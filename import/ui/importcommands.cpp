#include "import/ui/importcommands.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "core/dcolbase.h"
#include "core/experiment.h"
#include "foundation/filetests.h"
#include "foundation/stringcol.h"
#include "foundation/unfinishedsave.h"
#include "import/dataloader.h"
#include "import/loadtypes.h"
#include "import/ui/loaderdlg.h"
#include "pmframe/kvfiledialog.h"
#include "pmframe/messageboxes.h"
#include "resources/kalvormsgs.h"

namespace {

LoadTypes* installedTypes = nullptr;

// Whether a line of the run tells of a dataset loaded.
bool isLoadedLine(const std::string& line) {
    const std::string loaded = " data pairs).";
    return line.size() >= loaded.size() &&
           line.compare(line.size() - loaded.size(), loaded.size(), loaded) == 0;
}

// The dataset a line "Unable to load dataset:  NAME." names; empty for any other line.
std::string unloadedName(const std::string& line) {
    const std::string head = "Unable to load dataset:  ";
    if (line.size() <= head.size() + 1 || line.compare(0, head.size(), head) != 0 ||
        line.back() != '.')
        return {};
    return line.substr(head.size(), line.size() - head.size() - 1);
}

// Whether name is first or first + "_" + a number: the next dataset of the same file.
bool sameFile(const std::string& first, const std::string& name) {
    if (name.size() < first.size() + 2 || name.compare(0, first.size(), first) != 0 ||
        name[first.size()] != '_')
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(first.size()) + 1, name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The lines of what was not loaded, one per file: a file of several datasets none of which
// loaded (a plate file gives 96 lines) as "Unable to load 96 datasets:  NAME to NAME_95."; every
// other line as it is.
std::string groupedFailures(const std::vector<std::string>& failed) {
    std::string text;
    for (size_t i = 0; i < failed.size();) {
        const std::string first = unloadedName(failed[i]);
        size_t end = i + 1;
        while (!first.empty() && end < failed.size() && sameFile(first, unloadedName(failed[end])))
            ++end;
        if (end - i == 1)
            text += failed[i] + '\n';
        else
            text += "Unable to load " + std::to_string(end - i) + " datasets:  " + first + " to " +
                    unloadedName(failed[end - 1]) + ".\n";
        i = end;
    }
    return text;
}

// Reads the files in the calling thread into the target; the run's lines go to log. True when
// a line tells of a file or dataset that was not loaded.
bool readFiles(const Stringcol& files, Collection& target, std::string& log) {
    std::ostringstream lines;
    // A run that memory cannot hold reads what it can; the datasets read whole stay.
    try {
        DataLoader run(files, target, &lines, importFileTypes());
        run.run();
    } catch (const std::bad_alloc&) {
        lines << NotEnoughMemory << '\n';
    }
    // A log that memory could not hold stopped taking lines without a word: what it holds is
    // not the whole run.
    if (lines.bad()) {
        lines.clear();
        lines << '\n' << NotEnoughMemory << '\n';
    }
    log = lines.str();
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (!isLoadedLine(line)) return true;
    return false;
}

// The report in one box when something was not loaded: otherwise a Define or Import that
// loads nothing would do nothing visible.
void reportFailures(bool failed, const std::string& log, HWND owner) {
    if (!failed) return;
    showMessage(importFailureReport(log).c_str(), owner);
}

// Deletes the datasets a receiver did not take (the target only points at them).
void freeDatasets(Collection& target) {
    for (int i = 0; i < target.count(); ++i) delete target.at(i);
    target.setNotOwner(true);
    target.freeAll();
}

// The run of the chosen files; null when nothing was chosen.
std::unique_ptr<Stringcol> chosen() {
    return std::unique_ptr<Stringcol>(chooseDataFiles());
}

} // namespace

std::string importFailureReport(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string text;
    if (lines.size() <= WholeReportLines) {
        for (const std::string& line : lines) text += line + '\n';
    } else {
        const auto loaded = std::count_if(lines.begin(), lines.end(), isLoadedLine);
        text = loaded == 0   ? "No dataset loaded.\n"
               : loaded == 1 ? "1 dataset loaded.\n"
                             : std::to_string(loaded) + " datasets loaded.\n";
        std::vector<std::string> failed;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(failed),
                     [](const std::string& line) { return !isLoadedLine(line); });
        text += groupedFailures(failed);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

LoadTypes* setImportFileTypes(LoadTypes* types) {
    LoadTypes* previous = installedTypes;
    installedTypes = types;
    return previous;
}

LoadTypes* importFileTypes() {
    return installedTypes;
}

Stringcol* chooseFiles(LoadTypes& types) {
    std::string refusal;
    std::unique_ptr<Stringcol> extensions(types.enabledExtensions(&refusal));
    // A table that is there but could not be read offers no extension, and the selector would
    // list no file without a word: the user is told why instead.
    if (!refusal.empty()) {
        showError(refusal.c_str());
        return nullptr;
    }
    return KvFileDialog::run(types.dataDirectoryField(), extensions.release());
}

Stringcol* chooseDataFiles() {
    LoadTypes* types = importFileTypes();
    if (!types) return nullptr;
    Stringcol* files = chooseFiles(*types);
    if (files && files->count() == 0) {
        delete files;
        return nullptr;
    }
    return files;
}

bool isLargeRun(int64_t totalSize) {
    // Unsigned: a file that cannot be opened counts -1 and makes the run large.
    return static_cast<uint64_t>(totalSize) >= LargeRunBytes;
}

namespace {

// A large run goes to a Data-Loader of the owner; null when it has no file.
LoaderDialog* startLoader(std::unique_ptr<Stringcol> files, HWND owner, bool define,
                          int64_t totalSize) {
    auto dialog = std::make_unique<LoaderDialog>(files.release(), owner, define, totalSize);
    if (!dialog->start()) return nullptr;
    return dialog.release();
}

} // namespace

LoaderDialog* defineExperiment(HWND owner) {
    std::unique_ptr<Stringcol> files = chosen();
    if (!files) return nullptr;
    const int64_t total = totalFileSize(*files);
    if (isLargeRun(total)) return startLoader(std::move(files), owner, true, total);
    TempDatacol target;
    std::string log;
    const bool failed = readFiles(*files, target, log);
    reportFailures(failed, log, owner);
    if (target.count() == 0) return nullptr;
    auto experiment = std::make_unique<Experiment>();
    Str name = Str(static_cast<const Str*>(files->at(0))->text()).withoutExtension();
    name.append(".expm");
    experiment->name = name;
    for (int i = 0; i < target.count(); ++i) experiment->insert(target.at(i));
    experiment->modified = 1;
    // A name in use (an open window's or a file's) is renamed by the user before it opens: its
    // Save would otherwise overwrite the earlier experiment without a question.
    Str asked(name.text());
    const bool free = !fileExists(name.text()) &&
                      LONGFROMMR(WinSendMsg(owner, UM_IS_NAME_FREE, MPFROMP(&asked), nullptr)) != 0;
    if (WinSendMsg(owner, UM_OPEN_EXPERIMENT, MPFROMP(experiment.get()), MPFROMLONG(free ? 0 : 1)))
        experiment.release();
    return nullptr;
}

LoaderDialog* importDataFiles(HWND owner) {
    std::unique_ptr<Stringcol> files = chosen();
    if (!files) return nullptr;
    const int64_t total = totalFileSize(*files);
    if (isLargeRun(total)) return startLoader(std::move(files), owner, false, total);
    TempDatacol target;
    std::string log;
    const bool failed = readFiles(*files, target, log);
    reportFailures(failed, log, owner);
    if (target.count() == 0) return nullptr;
    if (!WinSendMsg(owner, UM_IMPORT_DATASETS, MPFROMP(&target), nullptr)) freeDatasets(target);
    return nullptr;
}
