/*
 * Checks the bytes and the round trip of the shell's stored records: an experiment window's
 * record, the settings record with the main rectangle, data path, a flag and the window records,
 * and a template record of wells. Each test builds the expected bytes field by field with
 * RecordBytes, compares them with what ObjMStream writes for the object, and reads them back
 * through readObject. Cut streams must end in a status other than Good, and a cut settings record
 * keeps only its whole window records.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/coreui.h"
#include "core/tests/recordbytes.h"
#include "foundation/objstream.h"
#include "shell/expwininirec.h"
#include "shell/kalvinis.h"
#include "shell/templaterec.h"
#include "shell/tests/shelltestsupport.h"

namespace {

// writeObject puts the class id before the fields, which is why every expected record starts with
// an i32 id.
std::string tagged(const BaseObj& object) {
    ObjMStream s;
    s.writeObject(&object);
    return s.bytes();
}

// The window record as it follows its class id: rectangle, file name, read-only byte.
RecordBytes windowRecord(const std::string& name, WindowRect r, uint8_t readOnly) {
    RecordBytes b;
    b.i32(r.xLeft).i32(r.yBottom).i32(r.xRight).i32(r.yTop);
    // The name's stored size is its length plus one, as for a record whose name buffer fits the
    // text and its terminator.
    b.str(name, static_cast<int32_t>(name.size() + 1)).byte(readOnly);
    return b;
}

class ShellRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { ensureShellStartup(); }
};

TEST_F(ShellRecordsTest, WindowRecordBytesAndRoundTrip) {
    const ExpWinIniRec record("/data/run1.expm", {10, 20, 410, 320}, true);
    RecordBytes expected;
    // 2122 is the window record's class id, as the id read back confirms.
    expected.i32(2122).raw(windowRecord("/data/run1.expm", {10, 20, 410, 320}, 1).bytes());
    ASSERT_EQ(tagged(record), expected.bytes());

    ObjMStream in(expected.bytes());
    std::unique_ptr<BaseObj> back(in.readObject());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->classId(), 2122);
    const auto& r = static_cast<const ExpWinIniRec&>(*back);
    EXPECT_STREQ(r.fileName.text(), "/data/run1.expm");
    EXPECT_EQ(r.rect, (WindowRect{10, 20, 410, 320}));
    // A read-only of true is stored as byte 1.
    EXPECT_EQ(r.readOnly, 1);
}

TEST_F(ShellRecordsTest, WindowRecordTakesTheFrameFromTheWindowLayer) {
    ScriptedCoreUi ui;
    ScopedCoreUi scoped(ui);
    Experiment e;
    e.name = "/data/run2.expm";
    e.readOnly = 1;
    e.windowRect = {1, 1, 2, 2};
    // Without a window the experiment's own rectangle is used.
    EXPECT_EQ(ExpWinIniRec(e).rect, (WindowRect{1, 1, 2, 2}));
    // The address only keys the rectangle ui.rects reports; with e.window set, the record takes
    // that frame instead of windowRect.
    auto* window = reinterpret_cast<ExpWindow*>(0x1000);
    ui.rects[window] = {5, 6, 105, 206};
    e.window = window;
    const ExpWinIniRec r(e);
    EXPECT_EQ(r.rect, (WindowRect{5, 6, 105, 206}));
    EXPECT_EQ(r.readOnly, 1);
    // The file name's buffer is fitted to the text plus its terminator.
    EXPECT_EQ(r.fileName.capacity(), r.fileName.length() + 1);
}

TEST_F(ShellRecordsTest, SettingsRecordBytesAndRoundTrip) {
    KalvInis inis;
    inis.mainRect = {85, 64, 938, 704};
    inis.dataPath = "/data/";
    inis.flag = 7;
    inis.insert(new ExpWinIniRec("/a.expm", {1, 2, 3, 4}, false));
    inis.insert(new ExpWinIniRec("/b.expm", {5, 6, 7, 8}, true));

    RecordBytes expected;
    // The settings class id, then the main rectangle as left, bottom, right, top.
    expected.i32(2121).i32(85).i32(64).i32(938).i32(704);
    // The data path is written to its full capacity, so the expected bytes take that capacity from
    // the object.
    expected.str("/data/", inis.dataPath.capacity()).byte(7);
    // The window records follow a collection header that starts with their count of 2.
    expected.i32(2).i32(5).i32(5).u16(0);
    expected.i32(2122).raw(windowRecord("/a.expm", {1, 2, 3, 4}, 0).bytes());
    expected.i32(2122).raw(windowRecord("/b.expm", {5, 6, 7, 8}, 1).bytes());
    ASSERT_EQ(tagged(inis), expected.bytes());

    ObjMStream in(expected.bytes());
    std::unique_ptr<BaseObj> back(in.readObject());
    ASSERT_NE(back, nullptr);
    const auto& b = static_cast<const KalvInis&>(*back);
    EXPECT_EQ(b.mainRect, inis.mainRect);
    EXPECT_STREQ(b.dataPath.text(), "/data/");
    EXPECT_EQ(b.flag, 7);
    std::unique_ptr<Stringcol> names(b.fileNames());
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->count(), 2);
    EXPECT_STREQ(names->textAt(1), "/b.expm");
    // fileNames and windowRects follow the window records in order, so index 1 is the second
    // record's.
    EXPECT_EQ(b.windowRects()[1], (WindowRect{5, 6, 7, 8}));
}

TEST_F(ShellRecordsTest, SettingsRecordCutInAWindowRecordKeepsTheWholeOnesOnly) {
    KalvInis inis;
    inis.insert(new ExpWinIniRec("/a.expm", {1, 2, 3, 4}, false));
    inis.insert(new ExpWinIniRec("/b.expm", {5, 6, 7, 8}, false));
    const std::string whole = tagged(inis);
    // Cut inside the second record's file name.
    ObjMStream in(whole.substr(4, whole.size() - 10));
    KalvInis back;
    back.read(in);
    EXPECT_NE(in.status, ObjStream::Good);
    EXPECT_EQ(back.windowRecords().size(), 1u);
    // The half-read second record is dropped, so both lists keep only the first.
    EXPECT_EQ(back.windowRects().size(), 1u);
}

TEST_F(ShellRecordsTest, CutSettingsRecordFailsCleanly) {
    KalvInis inis;
    inis.dataPath = "/data/";
    inis.insert(new ExpWinIniRec("/a.expm", {1, 2, 3, 4}, false));
    const std::string whole = tagged(inis);
    // Every cut from one byte up to one short of the whole is tried, so cuts at field boundaries
    // count too.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        ObjMStream in(whole.substr(0, cut));
        std::unique_ptr<BaseObj> back(in.readObject());
        EXPECT_NE(in.status, ObjStream::Good) << cut;
    }
}

TEST_F(ShellRecordsTest, DefaultRectangleIsCentredDesktopOverOnePointTwo) {
    KalvInis inis;
    // 1024 x 768 over 1.2 gives 853 x 640; centred, left = (1024 - 853) / 2 = 85 and bottom = (768
    // - 640) / 2 = 64, so right is 938 and top 704.
    inis.defaultRect({0, 0, 1024, 768});
    EXPECT_EQ(inis.mainRect, (WindowRect{85, 64, 938, 704}));
    // With true the rectangle already set is kept, so the 640 x 480 desktop changes nothing.
    inis.defaultRect({0, 0, 640, 480}, true);
    EXPECT_EQ(inis.mainRect, (WindowRect{85, 64, 938, 704}));
}

TEST_F(ShellRecordsTest, RememberedWindowsReopenInOrderWithoutReadOnly) {
    KalvInis inis;
    // With no remembered windows there is nothing to reopen and the answer is null.
    EXPECT_EQ(inis.reopenWindows(), nullptr);
    auto a = makeExperiment("/x/a.expm", false);
    auto b = makeExperiment("/x/b.expm", false);
    b->readOnly = 1;
    b->windowRect = {7, 7, 70, 70};
    inis.rememberWindows({a.get(), b.get()});
    inis.rememberWindows({a.get(), b.get()}); // remembering again replaces
    // Two records, not four: the second call replaced the first.
    ASSERT_EQ(inis.count(), 2);
    auto work = inis.reopenWindows();
    ASSERT_NE(work, nullptr);
    // b was read-only, yet the reopening work is not.
    EXPECT_FALSE(work->readOnly());
    ASSERT_EQ(work->names().count(), 2);
    EXPECT_STREQ(work->names().textAt(0), "/x/a.expm");
    EXPECT_EQ(work->rects()[1], (WindowRect{7, 7, 70, 70}));
    // Remembering an empty list clears the records, so reopening answers null again.
    inis.rememberWindows({});
    EXPECT_EQ(inis.reopenWindows(), nullptr);
}

// A template record: sample number, name and well text, the 97-bit well set, the value.
TEST_F(ShellRecordsTest, TemplateRecordBytesAndRoundTrip) {
    TemplateRec rec(7);
    rec.wells.set(0);
    rec.wells.set(13);
    rec.value = 2.5f;
    rec.updateTexts(nullptr);
    // Wells are numbered row by row, twelve to a row: well 0 is A1 and well 13 is B2.
    EXPECT_STREQ(rec.name.text(), "Sample 7");
    EXPECT_STREQ(rec.wellText.text(), "Wells A1, B2");

    RecordBytes expected;
    ASSERT_EQ(rec.name.capacity(), 12);
    // Class id 3101, the sample number as one byte, then the name and the well text each written
    // to its capacity.
    expected.i32(3101).byte(7).str("Sample 7", 12).str("Wells A1, B2", rec.wellText.capacity());
    // The well set is written with a count of 96 and its bits low first: well 0 sets 0x01 of byte
    // 0 and well 13 sets 0x20 of byte 1 (13 = 8 + 5); eleven zero bytes complete the thirteen.
    expected.i32(96).byte(0x01).byte(0x20);
    for (int i = 0; i < 11; ++i) expected.byte(0);
    expected.f32(2.5f);
    ASSERT_EQ(tagged(rec), expected.bytes());

    ObjMStream in(expected.bytes());
    std::unique_ptr<BaseObj> back(in.readObject());
    ASSERT_NE(back, nullptr);
    const auto& b = static_cast<const TemplateRec&>(*back);
    EXPECT_EQ(b.sampleNumber, 7);
    EXPECT_STREQ(b.wellText.text(), "Wells A1, B2");
    EXPECT_EQ(b.wells.bytes(), rec.wells.bytes());
    EXPECT_EQ(b.value, 2.5f);
}

TEST_F(ShellRecordsTest, TemplateTextsSkipHiddenWellsButKeepTheirSeparator) {
    TemplateRec rec(100);
    EXPECT_STREQ((rec.updateTexts(nullptr), rec.wellText.text()), "No wells.");
    // Sample number 100 is named Control rather than Sample 100.
    EXPECT_STREQ(rec.name.text(), "Control");
    uint8_t r0, r1, c0, c1;
    // With no wells bounds answers false and leaves r0 at 8 and c0 at 12.
    EXPECT_FALSE(rec.bounds(r0, r1, c0, c1));
    EXPECT_EQ(r0, 8);
    EXPECT_EQ(c0, 12);

    rec.wells.set(0);
    rec.wells.set(1);
    rec.wells.set(2);
    rec.updateTexts([](int i) { return i != 1; });
    // A hidden well in the middle is left out along with its separator.
    EXPECT_STREQ(rec.wellText.text(), "Wells A1, A3");
    rec.updateTexts([](int i) { return i != 2; });
    // A hidden last well is left out, yet the separator before it stays.
    EXPECT_STREQ(rec.wellText.text(), "Wells A1, A2, ");

    TemplateRec one(3);
    one.wells.set(95);
    one.updateTexts(nullptr);
    // Well 95 is the last, row H and column 12; one well reads Well, not Wells.
    EXPECT_STREQ(one.wellText.text(), "Well H12");

    TemplateRec box(1);
    box.wells.set(1 * 12 + 2); // B3
    box.wells.set(2 * 12 + 4); // C5
    // Rows and columns come out one-based: B3 is row 2, column 3 and C5 is row 3, column 5, so the
    // box spans rows 2 to 3 and columns 3 to 5.
    ASSERT_TRUE(box.bounds(r0, r1, c0, c1));
    EXPECT_EQ(r0, 2);
    EXPECT_EQ(r1, 3);
    EXPECT_EQ(c0, 3);
    EXPECT_EQ(c1, 5);
}

} // namespace
