// Commands of the user-interface thread as the program runs them, in a process of their own, for
// the tests that fail their allocations one at a time (tools/systemedge preloaded,
// KALVOR_FAIL_ALLOCATION): the data is made first, allocations count from the start of the call.
//   kv_commandprobe libraryadd <library> <model name>  Library Add (addModelToLibrary) of a model
//   kv_commandprobe export <file>                      the plate's result export
//   kv_commandprobe templates <file>                   the plate's template save
//   kv_commandprobe import <text file>                 an import of the file, as a small run is
//                                                      read (DataLoader::run on this thread)
// Says on its standard error what the user would be told (the message, the error boxes, the
// import's log), then ends 0 when the command did its work, 1 when it answered a failure, 2 for
// arguments it does not take.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>

#include "core/coreui.h"
#include "core/dcolbase.h"
#include "core/tests/sweepprobe.h"
#include "experiment/fit/libraryentry.h"
#include "foundation/stringcol.h"
#include "foundation/unfinishedsave.h"
#include "import/dataloader.h"
#include "import/loadtypes.h"
#include "plate/resulttable.h"
#include "plate/tests/platetestsupport.h"

namespace {

using sweepprobe::countAllocations;
using sweepprobe::TellingUi;

int libraryAdd(const char* library, const char* name) {
    ensureShellStartup();
    TellingUi ui;
    const ScopedCoreUi told(ui);
    ModelEntryFields fields;
    fields.name = name;
    fields.function = "a*exp(-k*x) + c";
    fields.initializations = "a = 1\nk = 0.1\nc = 0";
    std::string message;
    countAllocations();
    const LibraryAdd added = addModelToLibrary(library, fields, std::time(nullptr), message);
    if (added == LibraryAdd::Added) return 0;
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

// A plate of two templates over wells whose statistics are set, as the plate window has them.
int plateCommand(bool exporting, const char* file) {
    PlateFixture fixture;
    for (int i = 0; i < 24; ++i) fixture.setMeanY(i, 2.0 + 10 * i);
    MPTemplates set(fixture.plate);
    set.add(fixture.makeTemplate({{100, {0, 1, 2}}, {1, {12, 13, 14}}, {2, {3, 4, 5}}}));
    set.add(fixture.makeTemplate({{100, {6, 7, 8}}, {1, {18, 19, 20}}}));
    set.exportMask = ResultColumn::WellId | ResultColumn::MeanY | ResultColumn::YSD;
    set.modified = 1;
    countAllocations();
    const bool done = exporting ? set.exportResults(file) : set.saveTo(file);
    for (const std::string& line : fixture.ui.log) std::fprintf(stderr, "%s\n", line.c_str());
    if (!done) return 1;
    // The set took the name it was saved under.
    if (!exporting && std::strcmp(set.fileName.text(), file) != 0) return 4;
    return 0;
}

int import(const char* file) {
    ensureShellStartup();
    const std::string directory = Str(file).directory().text();
    LoadTypes types((directory + "/kalvor").c_str(), directory.c_str());
    Stringcol files;
    files.add(file);
    TempDatacol target;
    std::ostringstream log;
    countAllocations();
    bool added = false;
    // As the import command reads a small run.
    try {
        DataLoader run(files, target, &log, &types);
        added = run.run();
    } catch (const std::bad_alloc&) {
        log << NotEnoughMemory << '\n';
    }
    if (log.bad()) {
        log.clear();
        log << '\n' << NotEnoughMemory << '\n';
    }
    // Looked at in place: a copy of the log would be one more allocation that may fail.
    const std::string_view said = log.view();
    std::fprintf(stderr, "%.*s", static_cast<int>(said.size()), said.data());
    for (int i = 0; i < target.count(); ++i) delete target.at(i);
    target.setNotOwner(true);
    target.freeAll();
    return added && said.find("Unable") == std::string::npos &&
                   said.find(NotEnoughMemory) == std::string::npos
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "libraryadd") == 0) return libraryAdd(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "export") == 0) return plateCommand(true, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "templates") == 0) return plateCommand(false, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "import") == 0) return import(argv[2]);
    std::fprintf(stderr,
                 "usage: %s libraryadd <library> <name> | export <file> | templates <file> | "
                 "import <file>\n",
                 argv[0]);
    return 2;
}
