#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "core/tests/recordbytes.h"
#include "foundation/objstream.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/dirnames.h"
#include "foundation/tests/hugefile.h"
#include "foundation/tests/markedfile.h"
#include "foundation/tests/writefailure.h"
#include "plate/templateedit.h"
#include "plate/tests/platetestsupport.h"

namespace {

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A template count and that many empty templates.
std::string manyEmptyTemplates(uint32_t n) {
    RecordBytes b;
    b.u32(n);
    for (uint32_t i = 0; i < n; ++i) b.i32(0).i32(96).i32(96).u16(0);
    return b.bytes();
}

// The stored form of a record, field by field as the file layout lists it.
void appendRecord(RecordBytes& b, const TemplateRec& r) {
    b.i32(3101).byte(r.sampleNumber);
    b.str(r.name.text(), r.name.capacity()).str(r.wellText.text(), r.wellText.capacity());
    b.i32(96);
    for (uint8_t byte : r.wells.bytes()) b.byte(byte);
    b.f32(r.value);
}

class TemplateFileTest : public ::testing::Test, public PlateFixture {
protected:
    // The "plate96" template: Control in column 1, samples 1 to 11 in columns 2 to 12 (assigned
    // serially, column by column, eight wells each), diluted from 1000 by 0.5.
    void makePlate96() {
        set = std::make_unique<MPTemplates>(plate);
        auto* t = new MicroPlTemplate(plate, false);
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 12; ++col)
                t->findOrAdd(col == 0 ? 100 : static_cast<uint8_t>(col))
                    ->wells.set(static_cast<uint32_t>(row * 12 + col));
        for (int i = 0; i < t->count(); ++i) t->recordAt(i)->updateTexts(plate);
        EXPECT_EQ(generateValues(*t, 1, 1000.0f, 0.5f, false, false, false),
                  "11 sample dilutions evaluated.");
        set->add(t);
        set->modified = 1;
    }
    std::string expectedPlate96() const {
        RecordBytes b;
        b.raw(std::string("Kalvor1.0\0\0", 10));
        b.u32(39).u32(0).byte(1).byte(0);              // export mask, treatment, vertical, reserved
        b.i32(39).byte(1).byte(3);                     // contents, scientific, digits
        b.i32(-2).i32(1).i32(-1);                      // background, data, text colours
        b.f64(0.0).f64(1.0);                           // regression window
        b.byte(13).str("Helvetica", 10);               // font
        b.str("", 1).str("", 1).str("", 1).str("", 1); // units, y units, equation, model name
        b.u32(1);
        const MicroPlTemplate& t = *set->templateAt(0);
        b.i32(12).i32(96).i32(96).u16(0);
        for (int i = 0; i < t.count(); ++i) appendRecord(b, *t.recordAt(i));
        return b.bytes();
    }
    std::unique_ptr<MPTemplates> set;
};

TEST_F(TemplateFileTest, SaveAsWritesTheLayoutAndReopensByteIdentical) {
    makePlate96();
    const auto dir = scratch("plate96");
    ui.fileNames.push_back((dir / "plate96").string());
    ASSERT_TRUE(set->saveAs());
    const auto file = dir / "plate96.mpt";
    EXPECT_EQ(set->fileName.text(), file.string());
    EXPECT_EQ(set->modified, 0);
    // The records: Control first, then samples 1 to 11 with the dilution series.
    const MicroPlTemplate& t = *set->templateAt(0);
    EXPECT_EQ(t.recordAt(0)->sampleNumber, 100);
    EXPECT_FLOAT_EQ(t.recordAt(11)->value, 1000.0f / 1024);
    EXPECT_EQ(fileBytes(file), expectedPlate96());

    // A save killed midway leaves the file whole, and its temporary goes when the file is opened.
    set->modified = 1;
    const childprocess::Ending killed =
        childprocess::runWithFileSizeLimit(10, true, [&] { return set->save() ? 1 : 0; });
    EXPECT_EQ(killed.signal, SIGXFSZ);
    EXPECT_EQ(namesIn(dir).size(), 2u);

    // Another plate opens it and saves it under another name: the same bytes.
    PlateModel other;
    auto reopened = MPTemplates::load(other, file.c_str(), false);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"plate96.mpt"});
    EXPECT_EQ(reopened->modified, 0);
    EXPECT_EQ(reopened->templateAt(0)->number, 1);
    ui.fileNames.push_back((dir / "copy.txt").string());
    ASSERT_TRUE(reopened->saveAs()); // written although unmodified, under ".mpt"
    EXPECT_EQ(fileBytes(dir / "copy.mpt"), fileBytes(file));
}

TEST_F(TemplateFileTest, ReadAppliesTheDisplayOptionsOfTheFile) {
    makePlate96();
    set->exportMask = 4 + 16;
    set->treatment = 2;
    set->verticalTable = 0;
    set->valueUnits = "uM";
    set->modelEquation = "y = a*x";
    set->modelName = "Line";
    plate.digits = 5;
    plate.scientific = 0;
    plate.backgroundColor = 7;
    plate.regressionStart = 30;
    plate.regressionStop = 90;
    plate.fontFace = "Courier";
    plate.fontSize = 10;
    set->add(makeTemplate({{2, {0}}}));
    const auto file = scratch("options") / "options.mpt";
    ASSERT_TRUE(set->saveTo(file.c_str()));

    PlateModel other;
    auto back = MPTemplates::load(other, file.c_str(), true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count(), 2);
    EXPECT_EQ(back->templateAt(1)->number, 2);
    EXPECT_EQ(back->templateAt(1)->recordAt(0)->wells.count(), 1);
    EXPECT_EQ(back->exportMask, 20u);
    EXPECT_EQ(back->treatment, 2u);
    EXPECT_EQ(back->verticalTable, 0);
    EXPECT_STREQ(back->valueUnits.text(), "uM");
    EXPECT_STREQ(back->modelName.text(), "Line");
    EXPECT_EQ(other.digits, 5);
    EXPECT_EQ(other.scientific, 0);
    EXPECT_EQ(other.backgroundColor, 7);
    EXPECT_EQ(other.regressionStart, 30);
    EXPECT_EQ(other.regressionStop, 90);
    EXPECT_STREQ(other.fontFace.text(), "Courier");
    EXPECT_EQ(other.fontSize, 10);
}

TEST_F(TemplateFileTest, BadFilesAreRefusedWithThePlateUnchanged) {
    makePlate96();
    const auto dir = scratch("bad");
    const auto good = dir / "good.mpt";
    ASSERT_TRUE(set->saveTo(good.c_str()));
    const std::string bytes = fileBytes(good);
    // Offsets: the first record's class id follows the fixed part and the template's header.
    const std::size_t fixed = 10 + 4 + 4 + 1 + 1 + 4 + 1 + 1 + 12 + 16 + 1 + 14 + 4 * 5 + 4;
    const std::size_t firstRecord = fixed + 14;
    ASSERT_EQ(bytes.substr(firstRecord, 4), std::string("\x1d\x0c\0\0", 4));
    const std::size_t firstWells =
        firstRecord + 4 + 1 + 4 + 12 + 4 +
        static_cast<std::size_t>(set->templateAt(0)->recordAt(0)->wellText.capacity());

    std::string otherClass = bytes;
    otherClass.replace(firstRecord, 4, std::string("\x14\0\0\0", 4)); // a Bitlist
    // The last record stored as class id 0, the file ending there.
    const std::string nullRecord =
        bytes.substr(0, bytes.rfind(std::string("\x1d\x0c\0\0", 4))) + std::string(4, '\0');
    std::string wideWells = bytes;
    wideWells.replace(firstWells, 4, std::string("\xe8\x03\0\0", 4)); // 1000 wells
    std::string badSample = bytes;
    badSample[firstRecord + 4] = 101;
    std::string repeated = bytes; // sample 1 twice
    repeated[firstRecord + 4] = 1;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", bytes.substr(0, bytes.size() - 3)},
        {"header only", bytes.substr(0, 40)},
        {"other class", otherClass},
        {"1000 wells", wideWells},
        {"record of class id 0", nullRecord},
        {"sample 101", badSample},
        {"garbage", std::string(300, '\xa7')},
        {"repeated sample", repeated},
        {"huge count", bytes.substr(0, fixed - 4) + std::string("\xff\xff\xff\x7f", 4)},
        {"256 templates", bytes.substr(0, fixed - 4) + manyEmptyTemplates(256)},
    };
    PlateModel other;
    other.digits = 4;
    other.fontFace = "Times";
    auto& plateSet = other.templateSet();
    const std::string before = [&] {
        ObjMStream s;
        plateSet.writeFile(s);
        return s.bytes();
    }();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "bad.mpt";
        writeBytes(path, c.bytes);
        ui.answers.push_back(0); // keep the file
        EXPECT_FALSE(MPTemplates::load(other, path.c_str(), false));
        EXPECT_EQ(ui.log.back(),
                  "ask: Unable to read template file " + path.string() + ".  Remove file?");
        EXPECT_FALSE(plateSet.read(path.c_str()));
        ObjMStream s;
        plateSet.writeFile(s);
        EXPECT_EQ(s.bytes(), before);
        EXPECT_EQ(other.digits, 4);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    // Yes removes the file; quiet loading asks nothing.
    const auto path = dir / "bad.mpt";
    ui.answers.push_back(1);
    EXPECT_FALSE(MPTemplates::load(other, path.c_str(), false));
    EXPECT_FALSE(std::filesystem::exists(path));
    writeBytes(path, "x");
    const auto asked = ui.log.size();
    EXPECT_FALSE(MPTemplates::load(other, path.c_str(), true));
    EXPECT_EQ(ui.log.size(), asked);
}

// A save that fails after it marked the file (a write error while it writes into a template file
// of two names) says where the saved version is kept and that the next open finishes it.
TEST_F(TemplateFileTest, ASaveCutShortAfterTheMarkerNamesTheCopy) {
    makePlate96();
    const auto dir = scratch("cutshort");
    const std::string path = (dir / "plate.mpt").string();
    const std::string second = (dir / "second.mpt").string();
    ASSERT_TRUE(set->saveTo(path.c_str()));
    ASSERT_GT(std::filesystem::file_size(path), 1000u);
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    const childprocess::Told told = childprocess::runTelling([&](std::string& shown) {
        set->modified = 1;
        writefailure::failWritesAfterBlock(1);
        const bool saved = set->saveTo(path.c_str());
        shown = ui.log.empty() ? "" : ui.log.back();
        return saved ? 1 : 0;
    });
    ASSERT_EQ(told.ending.status, 0);
    EXPECT_NE(writefailure::copyNamedIn(told.text, "error: Unable to save file " + path + "."), "");
}

TEST_F(TemplateFileTest, SaveRulesAndTheDefault) {
    makePlate96();
    const auto dir = scratch("save");
    // A failed write reports, keeps the mark and the name.
    const auto bad = dir / "missing" / "x.mpt";
    EXPECT_FALSE(set->saveTo(bad.c_str()));
    EXPECT_EQ(ui.log.back(), "error: Unable to save file " + bad.string() + ".");
    EXPECT_EQ(set->modified, 1);
    EXPECT_TRUE(set->fileName.isEmpty());
    // A never-saved set made the default asks for its name first and stores the saved path.
    ui.fileNames.push_back((dir / "first").string());
    ASSERT_TRUE(set->makeDefault());
    EXPECT_EQ(ui.defaultPath, (dir / "first.mpt").string());
    EXPECT_EQ(set->modified, 0);
    EXPECT_EQ(set->isDefault, 1);
    // save refuses an unmodified set; a longer old file is replaced, not overwritten in place.
    EXPECT_FALSE(set->save());
    writeBytes(dir / "first.mpt", std::string(5000, 'z'));
    set->modified = 1;
    ASSERT_TRUE(set->save());
    EXPECT_EQ(fileBytes(dir / "first.mpt"), expectedPlate96());
    // The default loads flagged; a stored path whose file is gone is no default.
    PlateModel other;
    auto loaded = MPTemplates::loadDefault(other);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->isDefault, 1);
    std::filesystem::remove(dir / "first.mpt");
    EXPECT_TRUE(MPTemplates::defaultPath().isEmpty());
    EXPECT_FALSE(MPTemplates::loadDefault(other));
    // Cancel in the save dialog changes nothing; no settings store: makeDefault fails.
    ui.fileNames.push_back("");
    EXPECT_FALSE(set->saveAs());
    ui.hasSettingsStore = false;
    EXPECT_FALSE(set->makeDefault());
}

TEST_F(TemplateFileTest, SnapshotPutsEverythingBack) {
    makePlate96();
    set->modified = 0;
    set->fileName = "/data/p.mpt";
    const auto saved = set->snapshot();
    set->add(makeTemplate({{1, {0}}}));
    set->templateAt(0)->dilute(1, 5, 2, false, true);
    set->treatment = 3;
    set->modified = 1;
    set->fileName = "temp.mpt";
    plate.digits = 9;
    set->restore(saved);
    EXPECT_EQ(set->snapshot().bytes, saved.bytes);
    EXPECT_EQ(set->count(), 1);
    EXPECT_EQ(set->modified, 0);
    EXPECT_STREQ(set->fileName.text(), "/data/p.mpt");
    EXPECT_EQ(plate.digits, 3);
}

TEST_F(TemplateFileTest, RecordsSortControlFirstAndTemplateFromMarkup) {
    plate.well(5)->sampleNumber = 3;
    plate.well(6)->sampleNumber = 100;
    plate.well(7)->sampleNumber = 1;
    plate.well(8)->sampleNumber = 1;
    plate.well(9)->sampleNumber = 2;
    plate.well(9)->templateNumber = 1; // already in a template
    MicroPlTemplate t(plate, true);
    ASSERT_EQ(t.count(), 3);
    EXPECT_STREQ(t.recordAt(0)->name.text(), "Control");
    EXPECT_STREQ(t.recordAt(1)->wellText.text(), "Wells A8, A9");
    EXPECT_EQ(t.recordAt(2)->sampleNumber, 3);
    // applyAll: wells in no template end deleted.
    MPTemplates set2(plate);
    set2.add(new MicroPlTemplate(plate, true));
    set2.applyAll();
    EXPECT_EQ(plate.well(7)->templateNumber, 1);
    EXPECT_FALSE(plate.well(7)->deleted);
    EXPECT_TRUE(plate.well(9)->deleted);
    EXPECT_EQ(plate.well(9)->sampleNumber, 0);
}

} // namespace

// A template file of two names, the second in another directory, cut short through the first:
// opened through either name it reads as the new version whole; one that cannot be finished is
// refused with the message, never offered for removal, and stays as it was.
TEST_F(TemplateFileTest, AFileLeftUnfinishedIsFinishedThroughEitherNameOrRefused) {
    makePlate96();
    const auto dir = scratch("unfinished");
    std::filesystem::create_directories(dir / "elsewhere");
    const std::string path = (dir / "plate.mpt").string();
    const std::string second = (dir / "elsewhere" / "plate.mpt").string();
    ASSERT_TRUE(set->saveTo(path.c_str()));
    const std::string oldBytes = fileBytes(path);
    set->add(makeTemplate({{2, {0}}}));
    ObjMStream made;
    set->writeFile(made);
    const std::string newBytes = made.bytes();
    for (const std::string& opened : {second, path}) {
        writeBytes(path, oldBytes);
        ASSERT_TRUE(markedfile::cutShortWrite(path, second, newBytes)) << opened;
        PlateModel other;
        ui.log.clear();
        const auto back = MPTemplates::load(other, opened.c_str(), false);
        ASSERT_TRUE(back) << opened << ": " << (ui.log.empty() ? "" : ui.log.back());
        EXPECT_EQ(back->count(), 2) << opened;
        EXPECT_EQ(fileBytes(path), newBytes) << opened;
    }
    const std::string bytes = markedfile::writeDamaged(path, oldBytes);
    for (const bool quiet : {false, true}) {
        PlateModel other;
        ui.log.clear();
        ui.answers.push_back(1); // Yes, were removal offered
        EXPECT_FALSE(MPTemplates::load(other, second.c_str(), quiet));
        ASSERT_EQ(ui.log.size(), 1u) << quiet;
        EXPECT_NE(ui.log[0].find(markedfile::DamagedWords), std::string::npos) << ui.log[0];
        EXPECT_EQ(fileBytes(path), bytes) << quiet;
        ui.answers.clear();
    }
}

// A file of gigabytes chosen as a template file is refused at once, in a program with little
// memory to spare, as too large to be one: the user is not offered to remove it, and it stays.
TEST_F(TemplateFileTest, AFileOfGigabytesIsRefusedAtOnceAsTooLarge) {
    if (!hugefile::MemoryMayBeLimited) GTEST_SKIP() << "the sanitizers reserve the address space";
    const auto path = scratch("huge") / "huge.mpt";
    ASSERT_TRUE(hugefile::make(path.string(), 3 * hugefile::Gigabyte));
    PlateModel other;
    const childprocess::Told told =
        hugefile::withLittleMemory(std::size_t{256} << 20, [&](std::string& text) {
            const bool loaded = MPTemplates::load(other, path.c_str(), false) != nullptr;
            for (const std::string& line : ui.log) text += line + "\n";
            return loaded ? 2 : 1;
        });
    EXPECT_EQ(told.ending.status, 1) << "signal " << told.ending.signal << ": " << told.text;
    EXPECT_EQ(told.text,
              "error: The file " + path.string() + " is too large to be a template file.\n");
    EXPECT_EQ(std::filesystem::file_size(path),
              static_cast<std::uintmax_t>(3 * hugefile::Gigabyte));
}
