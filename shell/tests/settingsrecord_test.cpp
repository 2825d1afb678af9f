/*
 * Checks the settings record kept in a SystemObj store over an ini file. A first start with
 * nothing stored falls back to defaults and reports false, as does a store holding something else
 * under the key. A stored record comes back whole from a fresh store.
 */
#include "shell/settingsrecord.h"

#include <gtest/gtest.h>

#include "pmframe/libraryclasses.h"
#include "pmframe/systemobj.h"
#include "shell/expwininirec.h"
#include "shell/kalvinis.h"
#include "shell/tests/shelltestsupport.h"

namespace {

class SettingsRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Library classes are registered only while findClass(2) finds nothing, so every test's
        // SetUp may ask.
        if (!findClass(2)) registerLibraryClasses();
        ensureShellStartup();
    }
    ScratchDir dir{"settings"};
    const std::string iniFile = dir.file("kalvor.ini");
    const WindowRect desktop{0, 0, 1024, 768};
};

TEST_F(SettingsRecordTest, FirstStartDefaultsThenTheMovedWindowComesBack) {
    {
        SystemObj store(iniFile.c_str());
        KalvInis record;
        EXPECT_FALSE(loadSettingsRecord(store, record, desktop));
        // 853 by 640 is about the 1024 by 768 desktop divided by 1.2, centred with 85 and 64 to
        // spare.
        EXPECT_EQ(record.mainRect, (WindowRect{85, 64, 938, 704}));
        EXPECT_TRUE(record.dataPath.isEmpty());
        // The user moves the window, opens two experiments and quits.
        record.mainRect = {10, 20, 510, 420};
        record.insert(new ExpWinIniRec("/d/a.expm", {1, 1, 50, 50}, false));
        record.insert(new ExpWinIniRec("/d/b.expm", {2, 2, 60, 60}, true));
        ASSERT_TRUE(storeSettingsRecord(store, record, "/d/"));
    }
    SystemObj store(iniFile.c_str());
    ASSERT_EQ(store.origin(), SystemObj::Origin::Loaded);
    KalvInis record;
    ASSERT_TRUE(loadSettingsRecord(store, record, desktop));
    EXPECT_EQ(record.mainRect, (WindowRect{10, 20, 510, 420}));
    EXPECT_STREQ(record.dataPath.text(), "/d/");
    // Three characters and the terminator: the path is held at exactly its length plus one.
    EXPECT_EQ(record.dataPath.capacity(), 4);
    ASSERT_EQ(record.windowRecords().size(), 2u);
    EXPECT_STREQ(record.windowRecords()[1]->fileName.text(), "/d/b.expm");
    auto work = record.reopenWindows();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->names().count(), 2);
}

TEST_F(SettingsRecordTest, AnotherObjectUnderTheKeyGivesTheDefault) {
    SystemObj store(iniFile.c_str());
    store.put(KalvInis::SettingsKey, Str("not a settings record"));
    KalvInis record;
    // A stale window record, which the failed load must clear.
    record.insert(new ExpWinIniRec("/stale.expm", {}, false));
    EXPECT_FALSE(loadSettingsRecord(store, record, desktop));
    EXPECT_TRUE(record.empty());
    EXPECT_EQ(record.mainRect, (WindowRect{85, 64, 938, 704}));
}

} // namespace
