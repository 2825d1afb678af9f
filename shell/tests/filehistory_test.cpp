#include "shell/filehistory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/openexpmenulist.h"
#include "shell/tests/shelltestsupport.h"

namespace {

// A submenu that records its items in order.
class FakeMenu : public MenuTarget {
public:
    std::vector<std::pair<uint16_t, std::string>> items;

    int insertItem(uint16_t id, const char* text) override {
        items.emplace_back(id, text);
        return static_cast<int>(items.size()) - 1;
    }
    void deleteItem(uint16_t id) override {
        std::erase_if(items, [id](const auto& item) { return item.first == id; });
    }
};

class FileHistoryTest : public ::testing::Test {
protected:
    ScratchDir dir{"history"};
    const std::string historyFile = ExpmFileHistory::pathIn(dir.path().c_str()).text();

    // n existing files f0 ... f(n-1).
    std::vector<std::string> makeFiles(int n) {
        std::vector<std::string> files;
        for (int i = 0; i < n; ++i) {
            files.push_back(dir.file("f" + std::to_string(i) + ".expm"));
            writeWholeFile(files.back(), "x");
        }
        return files;
    }
    static std::vector<std::string> names(const MenuList& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.count(); ++i) out.emplace_back(list.entryAt(i)->fileName.text());
        return out;
    }
};

TEST_F(FileHistoryTest, PathIsBesideTheProgram) {
    EXPECT_EQ(historyFile, dir.path().string() + "/kvfiles.history");
}

TEST_F(FileHistoryTest, ReadsTheFirstTenExistingNamesToleratingCrLf) {
    auto files = makeFiles(12);
    std::string content;
    for (int i = 0; i < 12; ++i) {
        if (i == 2) content += dir.file("gone.expm") + "\r\n";
        if (i == 4) content += "\r\n";
        content += files[i] + (i % 2 ? "\r\n" : "\n");
    }
    writeWholeFile(historyFile, content);
    FakeMenu menu;
    ExpmFileHistory history(historyFile.c_str());
    history.setMenu(&menu);
    // Ten lines are read; the missing file and the blank line among them are dropped.
    ASSERT_EQ(history.count(), 8);
    EXPECT_EQ(names(history).front(), files[0]);
    EXPECT_EQ(names(history).back(), files[7]);
    ASSERT_EQ(menu.items.size(), 8u);
    EXPECT_EQ(menu.items[0], (std::pair<uint16_t, std::string>{4359, "~0 " + files[0]}));
    EXPECT_EQ(menu.items[7].first, 4366);
    EXPECT_STREQ(history.nameById(4360), files[1].c_str());
    EXPECT_EQ(history.nameById(4358), nullptr);
    EXPECT_EQ(history.nameById(4367), nullptr);
}

TEST_F(FileHistoryTest, ClosedFilesGoToTheTopDedupedWithoutCaseAndAtMostTen) {
    auto files = makeFiles(11);
    FakeMenu menu;
    {
        ExpmFileHistory history(historyFile.c_str());
        history.setMenu(&menu); // no file yet: empty
        EXPECT_TRUE(history.empty());
        for (int i = 9; i >= 0; --i) ASSERT_TRUE(history.addName(files[i].c_str()));
        ASSERT_EQ(history.count(), 10);
        // The eleventh file goes to the top and the tenth drops out.
        ASSERT_TRUE(history.addName(files[10].c_str()));
        ASSERT_EQ(history.count(), 10);
        EXPECT_EQ(names(history).front(), files[10]);
        EXPECT_EQ(names(history).back(), files[8]);
        // The third moves to the top; the others are renumbered.
        ASSERT_TRUE(history.addName(files[1].c_str()));
        EXPECT_EQ(names(history)[0], files[1]);
        EXPECT_EQ(names(history)[1], files[10]);
        EXPECT_EQ(names(history)[2], files[0]);
        ASSERT_EQ(menu.items.size(), 10u);
        EXPECT_EQ(menu.items[0].second, "~0 " + files[1]);
        EXPECT_EQ(menu.items[2].second, "~2 " + files[0]);
        // A name in other letters takes no second entry: the entry moves to the top. A missing
        // file is not taken.
        const std::string upper = dir.file("F0.EXPM");
        writeWholeFile(upper, "x");
        const int before = history.count();
        ASSERT_TRUE(history.addName(upper.c_str()));
        EXPECT_EQ(history.count(), before);
        EXPECT_EQ(names(history)[0], files[0]);
        EXPECT_FALSE(history.addName(dir.file("never-saved.expm").c_str()));
        EXPECT_EQ(names(history)[0], files[0]);
    }
    // The end of the program rewrites the file, most recent first, one name per line.
    std::string expected = files[0] + "\n" + files[1] + "\n" + files[10] + "\n";
    for (int i = 2; i <= 8; ++i) expected += files[i] + "\n";
    EXPECT_EQ(readWholeFile(historyFile), expected);
}

TEST_F(FileHistoryTest, AnEmptyListWritesAnEmptyFileButAnUnloadedOneWritesNothing) {
    writeWholeFile(historyFile, dir.file("gone.expm") + "\n");
    { ExpmFileHistory unbound(historyFile.c_str()); }
    EXPECT_EQ(readWholeFile(historyFile), dir.file("gone.expm") + "\n");
    {
        ExpmFileHistory history(historyFile.c_str());
        history.rebuild(false);
        EXPECT_TRUE(history.empty());
    }
    EXPECT_EQ(readWholeFile(historyFile), "");
}

TEST_F(FileHistoryTest, WindowListOffersTheOpenWindows) {
    std::vector<std::string> windows = {"/a.expm", "/b.expm", "/c.expm"};
    int activated = -1;
    OpenExpMenuList list([&] { return windows; }, [&](int i) { activated = i; });
    FakeMenu own;
    list.setMenu(&own);
    ASSERT_EQ(own.items.size(), 3u);
    EXPECT_EQ(own.items[1], (std::pair<uint16_t, std::string>{8483, "~1 /b.expm"}));
    EXPECT_EQ(own.items[2].first, 8484);

    // Rebuilt in another window's submenu, the list follows the windows and stays bound to its own.
    windows.pop_back();
    FakeMenu other;
    list.showIn(&other);
    EXPECT_EQ(other.items.size(), 2u);
    EXPECT_EQ(list.menu(), &own);

    EXPECT_TRUE(list.activateById(8483));
    EXPECT_EQ(activated, 1);
    EXPECT_FALSE(list.activateById(8484));
    EXPECT_FALSE(list.activateById(8481));
}

TEST_F(FileHistoryTest, MenuTextsNumberTheFirstTenEntries) {
    EXPECT_STREQ(MenuList::menuText(0, "x").text(), "~0 x");
    EXPECT_STREQ(MenuList::menuText(9, "x").text(), "~9 x");
    EXPECT_STREQ(MenuList::menuText(10, "x").text(), "  x");
}

} // namespace
