// Commands of the user-interface thread that run out of memory at any one of their allocations
// (tools/systemedge fails the n-th, in a probe of their own, kv_commandprobe): Library Add, the
// plate's result export and template save, an import. The program lives on and answers that the
// work failed for want of memory, or does the work whole; the file is as it was or the whole new
// one, with nothing left beside it. Every position of the first hundred is tried, then positions
// spread over the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/tests/allocationsweep.h"
#include "foundation/tests/dirnames.h"
#include "foundation/tests/markedfile.h"
#include "foundation/tests/systemedge.h"
#include "foundation/tests/tempdir.h"
#include "foundation/unfinishedsave.h"

namespace {

// The bytes of the file at path, without the comment line that dates an added model (its time
// is the second the add ran).
std::string undatedBytesOf(const std::string& path) {
    std::istringstream in(markedfile::bytesOf(path));
    std::string bytes;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("; Function added by Kalvor ", 0) != 0) bytes += line + "\n";
    return bytes;
}

// Whether the answer tells that memory ran out: the program's memory message, or an open's
// ("Unable to read file <path>: there is not enough memory.  ...").
bool toldMemory(const std::string& said) {
    return said.find(NotEnoughMemory) != std::string::npos ||
           said.find(": there is not enough memory.  Close other experiments or programs") !=
               std::string::npos;
}

// Sweeps the command over every position, the file put back to oldBytes before each run: the
// probe ends by itself, doing the work (the file then the new bytes) or answering a failure for
// want of memory (the file the old bytes); only the names in whole are left in the directory.
// check adds what the command itself must answer.
void sweep(const ::TempDir& place, const std::string& file, const std::string& oldBytes,
           const std::vector<std::string>& arguments, const std::vector<std::string>& whole,
           const std::function<void(const systemedge::Run&)>& check = {}) {
    const auto reset = [&] {
        for (const std::string& name : namesIn(place.path()))
            std::filesystem::remove_all(place.path(name));
        markedfile::writeBytes(file, oldBytes);
    };
    reset();
    systemedge::Run clean;
    const long total = allocationsweep::countedAllocations(
        arguments, "/tmp/kv_commandsweep_count_" + std::to_string(::getpid()), false, clean);
    ASSERT_EQ(clean.ending.status, 0) << clean.said;
    ASSERT_GT(total, 0);
    const std::string newBytes = undatedBytesOf(file);
    ASSERT_NE(newBytes, oldBytes);
    for (const long position : allocationsweep::positionsOf(total)) {
        SCOPED_TRACE("allocation " + std::to_string(position) + " of " + std::to_string(total));
        reset();
        const systemedge::Run run = allocationsweep::failingAt(position, arguments);
        ASSERT_EQ(run.ending.signal, 0) << run.said;
        ASSERT_TRUE(run.ending.status == 0 || run.ending.status == 1) << run.said;
        if (run.ending.status == 1) {
            EXPECT_TRUE(toldMemory(run.said)) << run.said;
        }
        const std::string now = undatedBytesOf(file);
        EXPECT_TRUE(now == (run.ending.status == 0 ? newBytes : oldBytes))
            << run.said << " (" << now.size() << " bytes: " << now.substr(0, 400) << ")";
        std::vector<std::string> left = namesIn(place.path());
        // A backup copy, where the command keeps one, holds the old bytes.
        const auto backup = std::find(left.begin(), left.end(), "kalvor.eqns.bak");
        if (backup != left.end()) {
            EXPECT_EQ(markedfile::bytesOf(place.path("kalvor.eqns.bak")), oldBytes);
            left.erase(backup);
        }
        EXPECT_EQ(left, whole) << run.said;
        if (check) check(run);
    }
}

// A library of two models.
const char* OldLibrary = "name:    Line\nequation:    m*x + b\nini:    m = 1\nini:    b = 0\nEND\n"
                         ";\n;\nname:    Rise\nequation:    a*(1 - exp(-k*x))\nini:    a = 1\n"
                         "ini:    k = 0.1\nEND\n";

} // namespace

// Library Add from the model dialog's OK: the model is added whole, or the add answers that memory
// ran out with the library as it was; an add that added says nothing (no box that the library
// could not be read), and one that did not never says it could not be read for memory alone.
TEST(CommandMemorySweep, LibraryAddAddsWholeOrAnswersMemoryWithTheLibraryAsItWas) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    const ::TempDir place("kv_commandsweep");
    const std::string library = place.path("kalvor.eqns");
    sweep(place, library, OldLibrary, {"libraryadd", library, "Decay"}, {"kalvor.eqns"},
          [](const systemedge::Run& run) {
              if (run.ending.status == 0) {
                  EXPECT_EQ(run.said, "");
              }
          });
}

// The plate's result export, and the save of its templates: the file the whole new one, or the
// old one with the answer "Unable to save file <path>." and the program's memory message.
TEST(CommandMemorySweep, PlateExportAndTemplateSaveWriteWholeOrAnswerMemory) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    for (const std::string command : {"export", "templates"}) {
        SCOPED_TRACE(command);
        const ::TempDir place("kv_commandsweep");
        const std::string file = place.path(command == "export" ? "plate.txt" : "plate.mpt");
        sweep(place, file, "old contents\n", {command, file},
              {std::filesystem::path(file).filename().string()},
              [&file](const systemedge::Run& run) {
                  if (run.ending.status == 1) {
                      EXPECT_NE(run.said.find("error: Unable to save file " + file + ".  " +
                                              NotEnoughMemory),
                                std::string::npos)
                          << run.said;
                  }
              });
    }
}

// An import of a text file of six rows, read as the program reads a small run: every dataset
// loaded whole and told so, or the log's line for the dataset that memory could not hold; the
// program never ends.
TEST(CommandMemorySweep, AnImportLoadsOrLogsThatMemoryRanOut) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    const ::TempDir place("kv_commandsweep");
    const std::string file = place.path("run.ASC");
    const std::string pairs = "0,1,10,2,20,3\n1,2,11,3,21,4\n2,3,12,4,22,5\n"
                              "3,4,13,5,23,6\n4,5,14,6,24,7\n5,6,15,7,25,8\n";
    markedfile::writeBytes(file, pairs);
    const std::vector<std::string> import{"import", file};
    systemedge::Run clean;
    const long total =
        allocationsweep::countedAllocations(import, place.path("count"), false, clean);
    ASSERT_EQ(clean.ending.status, 0) << clean.said;
    ASSERT_GT(total, 0);
    for (const long position : allocationsweep::positionsOf(total)) {
        SCOPED_TRACE("allocation " + std::to_string(position) + " of " + std::to_string(total));
        const systemedge::Run run = allocationsweep::failingAt(position, import);
        ASSERT_EQ(run.ending.signal, 0) << run.said;
        ASSERT_TRUE(run.ending.status == 0 || run.ending.status == 1) << run.said;
        if (run.ending.status == 1) {
            EXPECT_NE(run.said.find(NotEnoughMemory), std::string::npos) << run.said;
        } else {
            // Every dataset whole, each told as loaded with all its pairs.
            EXPECT_EQ(run.said, clean.said);
        }
        EXPECT_EQ(markedfile::bytesOf(file), pairs);
    }
}

// An import beside the lab's own table of file types, whose line RW2 gives the file to the AB2
// reader (six pairs: the first number line is not read). The table is the lab's after every run,
// whatever allocation failed, and the file is never read by another reader: loaded whole and told
// so as in a clean run, or not loaded with the answer that memory ran out.
TEST(CommandMemorySweep, AnImportBesideTheLabsTableKeepsItAndReadsWithItsReaderOrSaysWhy) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    const ::TempDir place("kv_commandsweep");
    const std::string table = place.path("LOADTYPES.EXT");
    const std::string labTable = "11; 1; TD; PETD\n16; 1; RW2; AB2\n1024; 1; ASC; Ascii\n";
    markedfile::writeBytes(table, labTable);
    const std::string file = place.path("run.RW2");
    markedfile::writeBytes(file, "AB2 export\nX-Axis: Time (s)\nY-Axis: Counts\n-1 8\n0 10\n"
                                 "1 12\n2 14\n3 16\n4 18\n5 20\n");
    const std::vector<std::string> import{"import", file};
    systemedge::Run clean;
    const long total =
        allocationsweep::countedAllocations(import, place.path("count"), false, clean);
    ASSERT_EQ(clean.ending.status, 0) << clean.said;
    ASSERT_EQ(clean.said, "run loaded (6 data pairs).\n");
    for (const long position : allocationsweep::positionsOf(total)) {
        SCOPED_TRACE("allocation " + std::to_string(position) + " of " + std::to_string(total));
        markedfile::writeBytes(table, labTable);
        const systemedge::Run run = allocationsweep::failingAt(position, import);
        ASSERT_EQ(run.ending.signal, 0) << run.said;
        ASSERT_TRUE(run.ending.status == 0 || run.ending.status == 1) << run.said;
        if (run.ending.status == 0) {
            EXPECT_EQ(run.said, clean.said);
        } else {
            EXPECT_TRUE(toldMemory(run.said)) << run.said;
            // A dataset told loaded is told as in the clean run (or that line cut short where
            // memory ran out while it was written).
            std::istringstream lines(run.said);
            for (std::string line; std::getline(lines, line);) {
                if (line.find(" loaded (") != std::string::npos) {
                    EXPECT_EQ(clean.said.rfind(line, 0), 0u) << run.said;
                }
            }
        }
        EXPECT_EQ(markedfile::bytesOf(table), labTable) << run.said;
    }
}
