// The text files the experiment commands write over a file the user chose or the program keeps:
// each is replaced whole, so that a write failing or killed midway leaves the old file as it was.

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/fitcol.h"
#include "experiment/fit/fitdialogtext.h"
#include "experiment/fit/libraryentry.h"
#include "experiment/ops/outputfiles.h"
#include "experimenttestsupport.h"
#include "foundation/atomicfile.h"
#include "foundation/stringcol.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/dirnames.h"
#include "foundation/tests/disksyncs.h"
#include "import/filetypes.h"

namespace {

// Ten lines of text, longer than any old file below.
Stringcol tenLines() {
    Stringcol lines;
    for (int i = 0; i < 10; ++i) lines.add(("line " + std::to_string(i)).c_str());
    return lines;
}

// A writer of one kind of file: its name, the file's old bytes, and a write of new content (more
// than SizeLimit bytes beyond the old ones) answering whether it succeeded.
struct Writer {
    const char* file;
    std::string old;
    std::function<bool(const std::string& path)> write;
};

// The bytes a writer's child may put into any file beyond the old file's size.
constexpr rlim_t SizeLimit = 10;

// True when the directory holds a hidden entry (the temporary of a write).
bool holdsHiddenEntry(const ScratchDir& dir) {
    for (const std::string& name : namesIn(dir.path()))
        if (name.front() == '.') return true;
    return false;
}

TEST(WholeFiles, AWriteFailedOrKilledMidwayLeavesTheOldFileWhole) {
    ensureCoreStartup();
    FitCol experiment("e");
    experiment.insert(makeDataset("first", {0, 1, 2}, {10, 11, 12}));
    experiment.insert(makeDataset("second", {0, 1}, {20, 21}));
    const std::unique_ptr<DataObject> dataset(makeDataset("points", {0, 1, 2}, {10, 11, 12}));
    FTypeList types;
    const DFTList codes;
    for (int i = 0; i < codes.count(); ++i)
        types.insert(new FTypeObj(codes[i], codes.defaultExtension(i), true));
    const Stringcol lines = tenLines();
    const ModelEntryFields rise{"Rise", "b1*(1-exp(-b2*x))", "b1 = 500", "", ""};
    const std::string oldText = "old file\n";

    const Writer writers[] = {
        {"data.txt", oldText,
         [&](const std::string& path) { return experiment.exportData(path.c_str(), '\t', 0x2); }},
        {"params.par", oldText, [&](const std::string& path) { return writeLinesTo(lines, path); }},
        {"points.ASC", oldText,
         [&](const std::string& path) { return dataset->exportAscTo(path.c_str()); }},
        {"fit.log", oldText,
         [&](const std::string& path) {
             std::string status;
             return saveFitLog(path, "/data/run.expm", "cycle 1\n", status);
         }},
        {"LOADTYPES.EXT", oldText,
         [&](const std::string& path) { return types.writeFile(path.c_str()); }},
        {"lines.txt", oldText, [&](const std::string& path) { return lines.saveAs(path.c_str()); }},
        {"kalvor.eqns", "name:    Line\nequation:    m*x + b\nEND\n",
         [&](const std::string& path) {
             std::string message;
             return addModelToLibrary(path.c_str(), rise, std::time(nullptr), message) ==
                    LibraryAdd::Added;
         }},
    };
    for (const Writer& writer : writers) {
        // The write as another user needs a directory that user can reach.
        const ScratchDir dir(std::string("whole-") + writer.file, ScratchDir::ReachedByOthers);
        if (!dir.made()) GTEST_SKIP() << "no directory that another user can reach";
        const std::string path = dir.file(writer.file);
        writeWholeFile(path, writer.old);
        for (const bool killed : {false, true}) {
            const std::string what = std::string(writer.file) + (killed ? " killed" : " failed");
            const childprocess::Ending ending = childprocess::runWithFileSizeLimit(
                writer.old.size() + SizeLimit, killed, [&] { return writer.write(path) ? 1 : 0; });
            EXPECT_EQ(ending.status, killed ? -1 : 0) << what;
            EXPECT_EQ(ending.signal, killed ? SIGXFSZ : 0) << what;
            EXPECT_EQ(readWholeFile(path), writer.old) << what;
            // A failed write removes its temporary; a killed one leaves it to the next write.
            EXPECT_EQ(holdsHiddenEntry(dir), killed) << what;
        }
        // A file made read-only is not written by a user the system holds to that.
        removeLeftTemporaries(path);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const std::vector<std::string> before = namesIn(dir.path());
        const childprocess::Ending readOnly = childprocess::runUnprivileged(
            dir.path().string(), [&] { return writer.write(path) ? 1 : 0; });
        EXPECT_EQ(readOnly.status, 0) << writer.file << " read-only";
        EXPECT_EQ(readWholeFile(path), writer.old) << writer.file << " read-only";
        EXPECT_EQ(namesIn(dir.path()), before) << writer.file << " read-only";
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0444u) << writer.file << " read-only";
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        const disksyncs::SyncedFiles synced;
        ASSERT_TRUE(writer.write(path)) << writer.file;
        EXPECT_GT(readWholeFile(path).size(), writer.old.size() + SizeLimit) << writer.file;
        EXPECT_TRUE(synced.contain(path)) << writer.file;
        EXPECT_FALSE(holdsHiddenEntry(dir)) << writer.file;
    }
}

} // namespace
