// Colour sets on disk and the colour tool's undo log across windows.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/atomicfile.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/disksyncs.h"
#include "graphics/colordrag.h"
#include "graphics/colorset.h"
#include "graphics/graph.h"
#include "graphics/grtext.h"
#include "testhost.h"

namespace {

// A host showing one graph, the way a graph window lists its graphs.
class OneGraphHost : public TestHost {
public:
    OneGraphHost() : TestHost(200, 200), list(GraphicList::nonOwning()), graph(this) {
        list.insert(&graph);
    }
    GraphicList* graphs() override { return &list; }

    GraphicList list;
    Graph graph;
};

std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

TEST(ColorSetTest, SavesSixteenLittleEndianWordsAndLoadsThemBack) {
    ColorSet set;
    for (int i = 0; i < ColorSet::Count; ++i) set.colors[i] = makeRgb(i, 2 * i, 3 * i);
    set.colors[0] = makeRgb(255, 128, 0);
    const std::string path = tempPath("kalvor_colors.clr");
    const disksyncs::SyncedFiles synced;
    ASSERT_TRUE(set.save(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x80\xFF\x00", 4));
    EXPECT_TRUE(synced.contain(path));

    ColorSet loaded;
    ASSERT_TRUE(loaded.load(path.c_str()));
    EXPECT_EQ(loaded.colors, set.colors);
    std::remove(path.c_str());
}

// A save that fails after a few bytes (a full disk) answers false, and one killed there dies: the
// colour set saved before stays whole through both.
TEST(ColorSetTest, ASaveFailedOrKilledMidwayLeavesTheOldSetWhole) {
    ColorSet old;
    old.colors.fill(0x112233);
    const std::string path = tempPath("kalvor_kept.clr");
    ASSERT_TRUE(old.save(path.c_str()));
    ColorSet changed;
    changed.colors.fill(0x445566);
    for (const bool killed : {false, true}) {
        const childprocess::Ending ending = childprocess::runWithFileSizeLimit(
            10, killed, [&] { return changed.save(path.c_str()) ? 1 : 0; });
        EXPECT_EQ(ending.status, killed ? -1 : 0) << killed;
        ColorSet loaded;
        ASSERT_TRUE(loaded.load(path.c_str())) << killed;
        EXPECT_EQ(loaded.colors, old.colors) << killed;
        EXPECT_EQ(std::filesystem::file_size(path), 64u) << killed;
    }
    removeLeftTemporaries(path);
    std::remove(path.c_str());
}

// A file longer than a set (one byte more, or gigabytes chosen by mistake) is no colour set: it is
// refused at once, with the message, and not read.
TEST(ColorSetTest, RefusesShortLongAndMissingFilesAndKeepsItsColours) {
    ColorSet set;
    set.colors.fill(7);
    const std::string path = tempPath("kalvor_short.clr");
    {
        std::ofstream out(path, std::ios::binary);
        out.write("\x01\x02\x03\x00", 4);
    }
    EXPECT_FALSE(set.load(path.c_str()));
    EXPECT_FALSE(set.load((path + ".none").c_str()));
    for (const off_t size : {off_t{ColorSet::FileBytes + 1}, off_t{2} << 30}) {
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        std::string refusal;
        EXPECT_FALSE(set.load(path.c_str(), &refusal)) << size;
        EXPECT_EQ(refusal, "The file " + path + " is too large to be a colorset.") << size;
    }
    EXPECT_EQ(set.colors[0], 7);
    EXPECT_FALSE(set.save("/nonexistent-dir/x.clr"));
    std::remove(path.c_str());
}

TEST(ColorSetTest, CopiesToAndFromTheFirstSixteenEntries) {
    ColorTable table;
    for (int i = 0; i < 20; ++i) table.append(i);
    ColorSet set(table);
    EXPECT_EQ(set.colors[15], 15);
    set.colors[15] = 0x123456;
    set.storeTo(table);
    EXPECT_EQ(table.rgbAt(15), 0x123456);
    EXPECT_EQ(table.rgbAt(16), 16);
    ColorTable small;
    small.append(5);
    ColorSet fromSmall(small);
    EXPECT_EQ(fromSmall.colors[0], 5);
    EXPECT_EQ(fromSmall.colors[1], 0);
}

TEST(ColorDragTest, EachWindowTakesItsOwnIndexAndUndoRestoresTheFirstColours) {
    OneGraphHost a, b;
    // b's table lacks the colour; a has it at index 4.
    const int32_t orange = makeRgb(255, 128, 0);
    a.colors[4] = orange;
    auto* text = new GrText("Title", 0, 0);
    text->graph = &b.graph;
    b.graph.add(text);
    text->foreColor = 2;
    const int aBack = a.graph.color(false);
    ColorDragRec log;
    log.color = orange;
    log.foreground = false;
    log.record(&a.graph);
    EXPECT_EQ(a.graph.backColor, 4);
    log.foreground = true;
    log.record(text);
    EXPECT_EQ(text->foreColor, 16);
    EXPECT_EQ(b.colors.rgbAt(16), orange);
    // A second drop on the same text keeps its first colours in the log.
    log.color = makeRgb(0, 0, 1);
    log.record(text);
    EXPECT_EQ(log.count(), 2);

    log.undo();
    EXPECT_EQ(text->foreColor, 2);
    EXPECT_EQ(a.graph.color(false), aBack);
    EXPECT_EQ(a.invalidations, 1);
    EXPECT_EQ(b.invalidations, 1);
    EXPECT_TRUE(log.empty());
}

TEST(ColorDragTest, UndoLeavesClosedWindowsAndRemovedGraphicsAlone) {
    ColorDragRec log;
    log.color = 0xFF0000;
    auto gone = std::make_unique<OneGraphHost>();
    OneGraphHost kept;
    auto* removed = new GrText("Gone", 0, 0);
    removed->graph = &kept.graph;
    kept.graph.add(removed);
    const int before = kept.graph.color(false);
    log.record(&gone->graph);
    log.record(removed);
    log.record(&kept.graph);
    gone.reset(); // the window closes while the tool is open
    kept.graph.remove(removed);
    delete removed; // and a logged text is deleted from the other one
    log.undo();     // touches neither (the sanitizers would see it)
    EXPECT_EQ(kept.graph.color(false), before);
    EXPECT_TRUE(log.empty());
}

} // namespace
