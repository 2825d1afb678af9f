// The one open of the files the program saves, and the foundation's readers of them: a file that a
// save cut short left marked reads as its new version whole, through any of its names, or is
// refused with the message and left as it is.
#include "foundation/savedfileopen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "foundation/stringcol.h"
#include "foundation/tests/lockholder.h"
#include "foundation/tests/markedfile.h"
#include "foundation/tests/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Lines enough that the new version is longer than any marker.
std::string linesOf(const std::string& word, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += word + " " + std::to_string(i) + "\n";
    return text;
}

// The hidden names in the directory (temporaries and copies of saves).
int hiddenIn(const std::string& directory) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator(directory))
        found += entry.path().filename().string().front() == '.';
    return found;
}

} // namespace

// Cut short through one name, the file is finished through the other, in another directory, and
// a user reading the copy (a shared lock on it) does not stop that; a file whose copy is gone is
// refused with the message, byte for byte as it was.
TEST(SavedFileOpen, FinishesAFileLeftUnfinishedThroughAnyNameOrRefusesItUntouched) {
    const TempDir place("kv_savedopen", TempDir::ReachedByOthers);
    if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
    fs::create_directories(place.path("a"));
    fs::create_directories(place.path("b"));
    ::chmod(place.path().c_str(), 0755);
    const std::string path = place.file("a/list.txt", linesOf("old", 40));
    const std::string second = place.path("b/list.txt");
    const std::string newText = linesOf("new", 50);
    for (const bool readerLocksTheCopy : {false, true}) {
        markedfile::writeBytes(path, linesOf("old", 40));
        ASSERT_TRUE(markedfile::cutShortWrite(path, second, newText));
        const std::string copy = markedfile::copyNamedIn(path);
        ::chmod(copy.c_str(), 0644);
        std::unique_ptr<LockHolder> reader;
        if (readerLocksTheCopy) {
            reader = std::make_unique<LockHolder>(copy, true);
            ASSERT_TRUE(reader->locked());
        }
        const SavedFileOpen opened = openSavedFile(second, {std::size_t{1} << 20, "a list"});
        EXPECT_TRUE(opened.readable) << readerLocksTheCopy << ": " << opened.refusal;
        EXPECT_EQ(markedfile::bytesOf(second), newText) << readerLocksTheCopy;
        EXPECT_EQ(hiddenIn(place.path("a")), 0) << readerLocksTheCopy;
    }

    const std::string bytes = markedfile::writeDamaged(path);
    const SavedFileOpen refused = openSavedFile(second, {std::size_t{1} << 20, "a list"});
    EXPECT_FALSE(refused.readable);
    EXPECT_NE(refused.refusal.find(markedfile::DamagedWords), std::string::npos) << refused.refusal;
    EXPECT_NE(refused.refusal.find(second), std::string::npos) << refused.refusal;
    EXPECT_EQ(markedfile::bytesOf(path), bytes);
}

// Stringcol's readers of text files: the new lines of a file they finish, nothing of one they
// must refuse, which stays as it was.
TEST(SavedFileOpen, TheTextFileReadersReadTheFinishedFileOrNothing) {
    const TempDir place("kv_savedopen_text");
    const std::string newText = linesOf("new", 50);
    struct Reader {
        const char* what;
        std::function<int(const std::string&)> linesRead; // how many lines it read
    };
    const Reader readers[] = {
        {"loadFile",
         [](const std::string& path) {
             Stringcol lines;
             lines.loadFile(path.c_str(), 0);
             return lines.count() > 0 && std::string(lines.textAt(0)) == "new 0" ? lines.count()
                                                                                 : -lines.count();
         }},
        {"newFromTextFile",
         [](const std::string& path) {
             std::unique_ptr<Stringcol> lines(Stringcol::newFromTextFile(path.c_str(), false));
             return lines->count() > 0 && std::string(lines->textAt(0)) == "new 0"
                        ? lines->count()
                        : -lines->count();
         }},
    };
    for (const Reader& r : readers) {
        const std::string path = place.file(std::string(r.what) + ".txt", linesOf("old", 40));
        ASSERT_TRUE(markedfile::cutShortWrite(path, path + ".second", newText)) << r.what;
        EXPECT_GE(r.linesRead(path), 50) << r.what;
        EXPECT_EQ(markedfile::bytesOf(path), newText) << r.what;

        const std::string bytes = markedfile::writeDamaged(path, linesOf("old", 40));
        EXPECT_EQ(r.linesRead(path), 0) << r.what;
        EXPECT_EQ(markedfile::bytesOf(path), bytes) << r.what;
    }
}
