// The framework's readers of the files the program saves (the settings store, the program's text
// files), over a file that a save cut short left marked: read as the new version whole, also
// while another user reads the copy; or, when it cannot be finished, refused with the message,
// the file never set aside, saved over or written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "foundation/atomicfile.h"
#include "foundation/sidename.h"
#include "foundation/stringcol.h"
#include "foundation/tests/lockholder.h"
#include "foundation/tests/markedfile.h"
#include "foundation/tests/tempdir.h"
#include "pmframe/popuplist.h"
#include "pmframe/stringqueue.h"
#include "pmframe/systemobj.h"
#include "testsupport.h"

namespace {

// The bytes of a store holding the text under key 800, and a block long enough that the store
// is longer than a marker.
std::string storeBytesSaying(const std::string& directory, const char* text) {
    const std::string made = directory + "/made.ini";
    std::filesystem::remove(made);
    {
        SystemObj store(made.c_str());
        store.put(800, Str(text));
        const std::string block(400, 'b');
        store.putBytes(301, block.data(), static_cast<int32_t>(block.size()));
    }
    return markedfile::bytesOf(made);
}

std::string storedText(const SystemObj& store, int32_t key) {
    const std::unique_ptr<BaseObj> object = store.get(key);
    const auto* text = dynamic_cast<const Str*>(object.get());
    return text ? text->text() : "<none>";
}

} // namespace

// Cut short, the settings read as the new store at the start, also when another user holds a
// shared lock on the copy (the start-up clean passes the copy by); a store that cannot be
// finished gives the defaults with the message, and is neither set aside nor saved over, at the
// start or at a later save.
TEST(SavedFileReaders, TheSettingsAreFinishedOrLeftAsTheyAre) {
    testsupport::registerClasses();
    const ::TempDir place("kv_settingsreaders", ::TempDir::ReachedByOthers);
    if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
    ::chmod(place.path().c_str(), 0755);
    const std::string file = place.path("kalvor.ini");
    const std::string oldBytes = storeBytesSaying(place.path(), "old");
    const std::string newBytes = storeBytesSaying(place.path(), "new");
    markedfile::writeBytes(file, oldBytes);
    ASSERT_TRUE(markedfile::cutShortWrite(file, place.path("second.ini"), newBytes));
    const std::string copy = markedfile::copyNamedIn(file);
    ::chmod(copy.c_str(), 0644);
    {
        LockHolder reader(copy, true);
        ASSERT_TRUE(reader.locked());
        removeLeftTemporariesIn(place.path());
        SystemObj store(file.c_str());
        EXPECT_EQ(store.origin(), SystemObj::Origin::Loaded) << store.damageReport().text();
        EXPECT_EQ(storedText(store, 800), "new");
    }
    EXPECT_EQ(markedfile::bytesOf(file), newBytes);

    const std::string bad = sideName(file, ".bad");
    const std::string bytes = markedfile::writeDamaged(file, oldBytes);
    {
        SystemObj store(file.c_str());
        EXPECT_FALSE(store.damaged());
        EXPECT_EQ(store.root().count(), 0);
        const std::string report = store.damageReport().text();
        EXPECT_NE(report.find(markedfile::DamagedWords), std::string::npos) << report;
        EXPECT_NE(report.find("default settings"), std::string::npos) << report;
        store.put(800, Str("session"));
        EXPECT_FALSE(store.save());
    } // and nothing at its end
    EXPECT_EQ(markedfile::bytesOf(file), bytes);
    EXPECT_FALSE(std::filesystem::exists(bad));

    // Read whole, then left marked by another run before this one saves.
    markedfile::writeBytes(file, newBytes);
    SystemObj store(file.c_str());
    ASSERT_EQ(store.origin(), SystemObj::Origin::Loaded);
    store.put(800, Str("session"));
    const std::string later = markedfile::writeDamaged(file, newBytes);
    EXPECT_FALSE(store.save());
    EXPECT_NE(std::string(store.saveReport().text()).find(markedfile::DamagedWords),
              std::string::npos)
        << store.saveReport().text();
    EXPECT_EQ(markedfile::bytesOf(file), later);
    EXPECT_FALSE(std::filesystem::exists(bad));
    store.discardChanges();
}

// The program's text files read back (the recent paths, the units): the new lines of a file
// finished, none of one refused, which the queue does not write back.
TEST(SavedFileReaders, TheProgramTextFilesAreFinishedOrLeftAsTheyAre) {
    const ::TempDir place("kv_textreaders");
    std::string oldText, newText;
    for (int i = 0; i < 12; ++i) {
        oldText += "/data/old/directory-" + std::to_string(i) + "\n";
        newText += "/data/new/directory-" + std::to_string(i) + "\n";
    }
    struct Reader {
        const char* what;
        std::function<int(const std::string& path)> linesRead; // negative: not the new ones
    };
    const Reader readers[] = {
        {"StringQueue",
         [](const std::string& path) {
             StringQueue queue(path.c_str());
             if (queue.count() == 0) return queue.refusal().empty() ? -1 : 0;
             return std::string(queue.at(0)->text()) == "/data/new/directory-0" ? queue.count()
                                                                                : -1;
         }},
        {"VarPopupDlg::readUnits",
         [](const std::string& path) {
             std::unique_ptr<Stringcol> units(VarPopupDlg::readUnits(path.c_str()));
             if (units->count() == 0) return 0;
             return std::string(units->textAt(0)) == "/data/new/directory-0" ? units->count() : -1;
         }},
    };
    for (const Reader& r : readers) {
        const std::string path = place.file(std::string(r.what) + ".txt", oldText);
        ASSERT_TRUE(markedfile::cutShortWrite(path, path + ".second", newText)) << r.what;
        EXPECT_EQ(r.linesRead(path), 12) << r.what;
        EXPECT_EQ(markedfile::bytesOf(path), newText) << r.what;

        const std::string bytes = markedfile::writeDamaged(path, oldText);
        EXPECT_EQ(r.linesRead(path), 0) << r.what;
        EXPECT_EQ(markedfile::bytesOf(path), bytes) << r.what;
    }
}
