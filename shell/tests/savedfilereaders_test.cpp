// The shell's readers of the files the program saves (window sets, the Recall list's history),
// over a file of two names, the second in another directory, that a save cut short through the
// first left marked: read through either name it is the new version whole; one that cannot be
// finished is refused with the message, and neither read nor saved over.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/stringcol.h"
#include "foundation/tests/markedfile.h"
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
