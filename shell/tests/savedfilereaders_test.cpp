// The shell's readers of the files the program saves (window sets, the Recall list's history),
// over a file of two names, the second in another directory, that a save cut short through the
// first left marked: read through either name it is the new version whole; one that cannot be
// finished is refused with the message, and neither read nor saved over.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/str.h"
#include "foundation/stringcol.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/hugefile.h"
#include "foundation/tests/markedfile.h"
#include "graphics/colorset.h"
#include "import/filetypes.h"
#include "pmframe/stringqueue.h"
#include "pmframe/systemobj.h"
#include "shell/filehistory.h"
#include "shell/tests/shelltestsupport.h"
#include "shell/windowset.h"

namespace {

// What a read found: the number of entries read, and the refusal.
struct ReaderFound {
    int entries = 0;
    std::string refusal;
};

} // namespace

TEST(SavedFileReaders, TheShellReadersFinishAMarkedFileThroughEitherNameOrRefuseIt) {
    ensureShellStartup();
    const ScratchDir dir("shellreaders");
    std::filesystem::create_directories(dir.path() / "elsewhere");
    // Experiments the sets and the history name: they must exist.
    std::vector<std::unique_ptr<Experiment>> experiments;
    for (int i = 0; i < 8; ++i)
        experiments.push_back(
            makeExperiment(dir.file("run-with-a-long-name-" + std::to_string(i) + ".expm"), true));
    const auto firstOf = [&](int n) {
        std::vector<const Experiment*> some;
        for (int i = 0; i < n; ++i) some.push_back(experiments[i].get());
        return some;
    };
    const auto historyOf = [&](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += std::string(experiments[i]->name.text()) + "\n";
        return text;
    };
    const auto setOf = [&](int n) {
        const std::string made = dir.file("made.kvset");
        EXPECT_TRUE(saveWindowSet(made.c_str(), firstOf(n)));
        return readWholeFile(made);
    };
    struct Reader {
        const char* what;
        const char* name;
        std::string oldBytes, newBytes;
        std::function<ReaderFound(const std::string& path)> read;
    };
    const Reader readers[] = {
        {"window set", "lab.kvset", setOf(2), setOf(6),
         [](const std::string& path) {
             const WindowSetContents contents = readWindowSet(path.c_str());
             return ReaderFound{contents.empty() ? 0 : contents.names->count(), contents.refusal};
         }},
        {"history", ExpmFileHistory::FileName, historyOf(2), historyOf(6),
         [](const std::string& path) {
             // Loaded, then gone: a list that was read is written back as it goes.
             ExpmFileHistory history(path.c_str());
             history.rebuild(false);
             return ReaderFound{history.count(), history.refusal()};
         }},
    };
    for (const Reader& r : readers) {
        const std::string path = dir.file(r.name);
        const std::string second = (dir.path() / "elsewhere" / r.name).string();
        for (const std::string& opened : {second, path}) {
            writeWholeFile(path, r.oldBytes);
            ASSERT_TRUE(markedfile::cutShortWrite(path, second, r.newBytes)) << r.what;
            const ReaderFound read = r.read(opened);
            EXPECT_EQ(read.entries, 6) << r.what << " through " << opened;
            EXPECT_EQ(read.refusal, "") << r.what;
            EXPECT_EQ(readWholeFile(path), r.newBytes) << r.what << " through " << opened;
        }
        const std::string bytes = markedfile::writeDamaged(path, r.oldBytes);
        const ReaderFound refused = r.read(second);
        EXPECT_EQ(refused.entries, 0) << r.what;
        EXPECT_NE(refused.refusal.find(markedfile::DamagedWords), std::string::npos) << r.what;
        EXPECT_EQ(readWholeFile(path), bytes) << r.what;
    }
}

// A file of gigabytes chosen by mistake, or damaged, given to each reader of the program's own
// files in a program with little memory to spare: each says at once that it is too large to be a
// file of its kind (where the reader shows its refusals), reads nothing, and leaves it as it is.
TEST(SavedFileReaders, EveryReaderRefusesAFileOfGigabytesAtOnceWithLittleMemory) {
    if (!hugefile::MemoryMayBeLimited) GTEST_SKIP() << "the sanitizers reserve the address space";
    ensureShellStartup();
    const ScratchDir dir("hugereaders");
    const std::string huge = dir.file("huge.kvset");
    ASSERT_TRUE(hugefile::make(huge, 3 * hugefile::Gigabyte));
    struct Reader {
        const char* kind; // as the refusal names it; null for a reader that only reads nothing
        std::function<std::string(const char* path)> refusal;
    };
    const Reader readers[] = {
        {"a window set", [](const char* path) { return readWindowSet(path).refusal; }},
        {"a list of recent experiments",
         [](const char* path) {
             ExpmFileHistory history(path);
             history.rebuild(false);
             return history.refusal();
         }},
        {"a colorset",
         [](const char* path) {
             ColorSet colors;
             std::string refusal;
             return colors.load(path, &refusal) ? std::string("loaded") : refusal;
         }},
        {"a settings file",
         [](const char* path) {
             const SystemObj store(path);
             const std::string report = store.damageReport().text();
             return report.substr(0, report.find("  The program starts"));
         }},
        {"a list of directories", [](const char* path) { return StringQueue(path).refusal(); }},
        {"a table of file types",
         [](const char* path) {
             FTypeList types;
             types.readFile(path);
             return types.refusal();
         }},
        {nullptr,
         [](const char* path) {
             Stringcol lines;
             return lines.loadFile(path, 0) ? std::string("loaded") : std::string();
         }},
    };
    const childprocess::Told told =
        hugefile::withLittleMemory(std::size_t{256} << 20, [&](std::string& text) {
            for (const Reader& r : readers) text += r.refusal(huge.c_str()) + "\n";
            return 1;
        });
    ASSERT_EQ(told.ending.status, 1) << "signal " << told.ending.signal << ": " << told.text;
    std::string expected;
    for (const Reader& r : readers)
        if (r.kind)
            expected += "The file " + std::string(Str::fullPath(huge.c_str()).text()) +
                        " is too large to be " + r.kind + ".\n";
        else
            expected += "\n";
    EXPECT_EQ(told.text, expected);
    struct stat info {};
    ASSERT_EQ(::stat(huge.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 3 * hugefile::Gigabyte);
    EXPECT_EQ(info.st_blocks, 0);
}
