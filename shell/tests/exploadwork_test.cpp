/*
 * Tests ExpLoadWork, the job that reads a list of experiment files: its status text picks the
 * singular or plural from the file count, make answers null without names, and run loads the
 * readable files in order, skipping missing and damaged ones with one error each, and applies the
 * given window rectangles. Each test logs errors through a scripted core UI and keeps its files in
 * a scratch directory.
 */
#include "shell/exploadwork.h"

#include <gtest/gtest.h>

#include "foundation/collection.h"
#include "foundation/stringcol.h"
#include "shell/tests/shelltestsupport.h"

namespace {

class ExpLoadWorkTest : public ::testing::Test {
protected:
    void SetUp() override { ensureShellStartup(); }
    ScriptedCoreUi ui;
    ScopedCoreUi scoped{ui};
    ScratchDir dir{"expload"};

    // Builds the heap list of file names that make takes.
    Stringcol* names(std::initializer_list<std::string> files) {
        auto* list = new Stringcol(4, 4);
        for (const auto& f : files) list->add(f.c_str());
        return list;
    }
};

TEST_F(ExpLoadWorkTest, StatusTextCountsTheFiles) {
    EXPECT_STREQ(ExpLoadWork::statusText(1).text(), "Loading experiment...");
    EXPECT_STREQ(ExpLoadWork::statusText(2).text(), "Loading experiments...");
    EXPECT_EQ(ExpLoadWork::make(nullptr, false), nullptr);
    EXPECT_STREQ(ExpLoadWork::forFile("/a.expm", true)->statusText().text(),
                 "Loading experiment...");
}

TEST_F(ExpLoadWorkTest, LoadsSavedFilesInOrderSkippingBadOnesWithTheirRectangles) {
    const std::string first = dir.file("first.expm");
    const std::string third = dir.file("third.expm");
    const std::string damaged = dir.file("damaged.expm");
    ASSERT_NE(makeExperiment(first, true), nullptr);
    ASSERT_NE(makeExperiment(third, true), nullptr);
    ASSERT_NE(makeExperiment(damaged, true), nullptr);
    const std::string bytes = readWholeFile(damaged);
    // Cutting the saved file to half its bytes leaves it unreadable, while the name still exists.
    writeWholeFile(damaged, bytes.substr(0, bytes.size() / 2));
    const std::string missing = dir.file("missing.expm");

    // Rectangles pair with names by position, so first gets the first, third the third, and those
    // of missing and damaged go unused.
    auto work = ExpLoadWork::make(names({first, missing, third, damaged}), true,
                                  {{1, 1, 11, 11}, {2, 2, 22, 22}, {3, 3, 33, 33}, {4, 4, 4, 4}});
    ASSERT_NE(work, nullptr);
    EXPECT_STREQ(work->statusText().text(), "Loading experiments...");
    std::unique_ptr<Collection> loaded = work->run();
    ASSERT_NE(loaded, nullptr);
    // Two of the four load: the missing and the damaged files drop out without leaving gaps.
    ASSERT_EQ(loaded->count(), 2);
    const auto* a = static_cast<const Experiment*>(loaded->at(0));
    const auto* c = static_cast<const Experiment*>(loaded->at(1));
    EXPECT_STREQ(a->name.text(), first.c_str());
    EXPECT_STREQ(c->name.text(), third.c_str());
    EXPECT_EQ(a->windowRect, (WindowRect{1, 1, 11, 11}));
    EXPECT_EQ(c->windowRect, (WindowRect{3, 3, 33, 33}));
    // The true passed to make opens the experiments read-only.
    EXPECT_EQ(a->readOnly, 1);
    EXPECT_EQ(a->count(), 1);
    // One error for each unreadable file: missing and damaged.
    EXPECT_EQ(ui.logged("showError: Unable to read file ").size(), 2u);
    // What a quit during the load remembers leaves the unreadable files out.
    for (int i : {0, 1, 2, 3}) EXPECT_EQ(work->unreadable(i), i == 1 || i == 3) << i;
}

// Without rectangles, or with an empty one (a file a quit remembered while it was loading from
// File > Open), the files keep their own.
TEST_F(ExpLoadWorkTest, WithoutRectanglesTheFilesKeepTheirOwn) {
    const std::string file = dir.file("own.expm");
    ASSERT_NE(makeExperiment(file, true), nullptr);
    std::unique_ptr<Collection> loaded = ExpLoadWork::forFile(file.c_str(), false)->run();
    ASSERT_NE(loaded, nullptr);
    // That is the rectangle makeExperiment saved in the file.
    EXPECT_EQ(static_cast<const Experiment*>(loaded->at(0))->windowRect,
              (WindowRect{1, 2, 301, 202}));
    EXPECT_EQ(static_cast<const Experiment*>(loaded->at(0))->readOnly, 0);
    // An all-zero rectangle counts as none, so the file's own rectangle stays.
    loaded = ExpLoadWork::make(names({file}), false, {WindowRect{}})->run();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<const Experiment*>(loaded->at(0))->windowRect,
              (WindowRect{1, 2, 301, 202}));
}

TEST_F(ExpLoadWorkTest, NothingLoadedAnswersNullAfterOneErrorPerFile) {
    const std::string text = dir.file("text.expm");
    // Text that starts like a header but holds no experiment, paired with a file never written.
    writeWholeFile(text, "Kalvor1.0\0 not an experiment");
    auto work = ExpLoadWork::make(names({text, dir.file("gone.expm")}), false);
    EXPECT_EQ(work->run(), nullptr);
    EXPECT_EQ(ui.logged("showError: Unable to read file ").size(), 2u);
}

} // namespace
