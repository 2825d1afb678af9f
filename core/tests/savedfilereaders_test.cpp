// The core's readers of the files the program saves, over a file that a save cut short left
// marked: one the open can finish reads as the new version whole; one it must refuse shows the
// message, reads nothing and stays byte for byte as it was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/coreui.h"
#include "core/eqncollection.h"
#include "core/eqnparser.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/hugefile.h"
#include "foundation/tests/markedfile.h"

namespace {

// A library of the models named, padded with comment lines so that it is longer than a marker.
std::string libraryOf(std::initializer_list<const char*> names) {
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "; a comment line of the library, number " + std::to_string(i) + "\n";
    for (const char* name : names)
        text += std::string("name:    ") + name + "\nequation:    a*x + b\nini:    a = 1\n" +
                "ini:    b = 0\nEND\n";
    return text;
}

// The bytes of an experiment of that many datasets, as a save writes them.
std::string experimentOf(const ScratchDir& dir, int datasets) {
    const std::string path = dir.file("made.expm");
    Experiment e;
    e.name = path.c_str();
    for (int i = 0; i < datasets; ++i)
        e.insert(makeDataset(("set " + std::to_string(i)).c_str(), {1, 2, 3}, {4, 5, 6}));
    if (!e.saveFile()) return {};
    return readWholeFile(path);
}

} // namespace

TEST(SavedFileReaders, TheCoreReadersFinishAMarkedFileOrRefuseItUntouched) {
    ensureCoreStartup();
    ScriptedCoreUi ui;
    ScopedCoreUi scoped{ui};
    const ScratchDir dir("savedreaders");
    struct Reader {
        const char* what;
        const char* name;
        std::string oldBytes, newBytes;
        // What it read: 2 the new version whole, 1 nothing (as after a refusal), 0 else.
        std::function<int(const std::string& path)> read;
    };
    const Reader readers[] = {
        {"Experiment::open", "run.expm", experimentOf(dir, 1), experimentOf(dir, 3),
         [](const std::string& path) {
             std::unique_ptr<Experiment> e(Experiment::open(path.c_str(), false));
             return !e ? 1 : e->count() == 3 ? 2 : 0;
         }},
        {"EqnCollection::loadLibrary", "library.eqns", libraryOf({"One"}),
         libraryOf({"One", "Two", "Three"}),
         [](const std::string& path) {
             std::unique_ptr<EqnCollection> library(EqnCollection::loadLibrary(path.c_str()));
             int index = 0;
             if (library->count() == 3 && library->find("Three", "a*x + b", index)) return 2;
             // Only the default model: nothing was read.
             return library->count() == 1 && !library->find("One", "a*x + b", index) ? 1 : 0;
         }},
        {"loadLibraryModel", LibraryFileName, libraryOf({"One"}), libraryOf({"Two", "One"}),
         [&dir](const std::string&) {
             std::unique_ptr<Equation> first(loadLibraryModel(dir.file("kalvor").c_str()));
             return !first ? 1 : std::string(first->name.text()) == "Two" ? 2 : 0;
         }},
    };
    for (const Reader& r : readers) {
        ASSERT_FALSE(r.oldBytes.empty() || r.newBytes.empty()) << r.what;
        const std::string path = dir.file(r.name);
        writeWholeFile(path, r.oldBytes);
        ASSERT_TRUE(markedfile::cutShortWrite(path, path + ".second", r.newBytes)) << r.what;
        EXPECT_EQ(r.read(path), 2) << r.what;
        EXPECT_EQ(readWholeFile(path), r.newBytes) << r.what;

        const std::string bytes = markedfile::writeDamaged(path, r.oldBytes);
        ui.log.clear();
        EXPECT_EQ(r.read(path), 1) << r.what;
        EXPECT_EQ(readWholeFile(path), bytes) << r.what;
        // The readers that show errors show why; none asks anything.
        for (const std::string& line : ui.log)
            EXPECT_NE(line.find(markedfile::DamagedWords), std::string::npos) << r.what << line;
        if (std::string(r.what) != "loadLibraryModel") {
            EXPECT_EQ(ui.log.size(), 1u) << r.what;
        }
    }
}

// A file of gigabytes where the model library is looked for (a damaged one, a wrong one copied
// there), in a program with little memory to spare: the library's reader says at once that it is
// too large to be a library and reads nothing; the Model Builder's first model is none.
TEST(SavedFileReaders, TheLibraryReadersRefuseAFileOfGigabytesAtOnce) {
    if (!hugefile::MemoryMayBeLimited) GTEST_SKIP() << "the sanitizers reserve the address space";
    ensureCoreStartup();
    const ScratchDir dir("hugelibrary");
    const std::string path = dir.file(LibraryFileName);
    ASSERT_TRUE(hugefile::make(path, 3 * hugefile::Gigabyte));
    const childprocess::Told told =
        hugefile::withLittleMemory(std::size_t{256} << 20, [&](std::string& text) {
            ScriptedCoreUi ui;
            ScopedCoreUi scoped{ui};
            std::unique_ptr<EqnCollection> library(EqnCollection::loadLibrary(path.c_str()));
            std::unique_ptr<Equation> first(loadLibraryModel(dir.file("kalvor").c_str()));
            for (const std::string& line : ui.log) text += line + "\n";
            // Only the default model.
            return library->count() == 1 && !first ? 1 : 2;
        });
    EXPECT_EQ(told.ending.status, 1) << "signal " << told.ending.signal << ": " << told.text;
    EXPECT_EQ(told.text, "showError: The file " + path + " is too large to be a model library.\n");
}
