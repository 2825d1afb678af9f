/*
 * Checks pure helpers of the shell: the status texts for counts and the data path, the tiling and
 * cascading geometry, and how a terminal is found on PATH and started in a directory. The geometry
 * tests give a fixed 1024 x 768 desktop to tilePlan, tileGrid and cascadePlaces and compare exact
 * rectangles, written as left, bottom, right, top with y growing upward. The terminal tests change
 * PATH only around shellLaunch and put it back at once, so later tests see the old search path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pmframe/tests/usersupport.h"
#include "shell/arrange.h"
#include "shell/commandshell.h"
#include "shell/shelltexts.h"
#include "shell/tests/shelltestsupport.h"

namespace {

TEST(ShellTexts, CountsInWords) {
    // Zero and one are spelled out in words, while larger counts stay as digits.
    EXPECT_STREQ(closedCountText(0).text(), "No experiments closed.");
    EXPECT_STREQ(closedCountText(1).text(), "One experiment closed.");
    EXPECT_STREQ(closedCountText(12).text(), "12 experiments closed.");
    EXPECT_STREQ(savedCountText(2).text(), "2 experiments saved.");
    EXPECT_STREQ(dataPathText("/data/run.td").text(), "Datapath: /data/run.td");
}

TEST(Arrange, TileGridsAndCells) {
    const WindowRect desktop{0, 0, 1024, 768};
    // Zero windows and ten windows each get their own refusal and no cells; nine still gets a 3 x
    // 3 grid below.
    EXPECT_EQ(tilePlan(0, desktop).outcome, TilePlan::Outcome::NoWindows);
    EXPECT_EQ(tilePlan(10, desktop).outcome, TilePlan::Outcome::TooMany);
    EXPECT_TRUE(tilePlan(10, desktop).cells.empty());

    // Two windows: one column, top and bottom halves.
    const TilePlan two = tilePlan(2, desktop);
    ASSERT_EQ(two.cells.size(), 2u);
    // The first cell is the top half, because y runs upward: 384 to 768 is the upper half of the
    // 768-pixel height.
    EXPECT_EQ(two.cells[0], (WindowRect{0, 384, 1024, 768}));
    EXPECT_EQ(two.cells[1], (WindowRect{0, 0, 1024, 384}));
    // Three: two rows of two with the third at the lower left.
    const TilePlan three = tilePlan(3, desktop);
    // Three windows use a 2 x 2 grid, so cell 2 is the first of the bottom row, 512 wide and 384
    // high.
    EXPECT_EQ(three.cells[2], (WindowRect{0, 0, 512, 384}));
    // Whole pixels: 1024 / 3 drops the remainder.
    const TilePlan seven = tilePlan(7, desktop);
    // Seven windows give cells of 1024 / 3 = 341 by 768 / 3 = 256. Cell 5 is row 1, column 2, so x
    // starts at 2 x 341 = 682 and ends at 1023, one pixel short of the desktop, and y spans 256 to
    // 512.
    EXPECT_EQ(seven.cells[5], (WindowRect{682, 256, 1023, 512}));

    // Columns come first in TileGrid: five and six windows both get three columns of two rows.
    const std::pair<int, TileGrid> grids[] = {
        {1, {1, 1}}, {4, {2, 2}}, {5, {3, 2}}, {6, {3, 2}}, {9, {3, 3}}};
    for (const auto& [n, grid] : grids) {
        EXPECT_EQ(tileGrid(n).columns, grid.columns) << n;
        EXPECT_EQ(tileGrid(n).rows, grid.rows) << n;
    }
}

TEST(Arrange, CascadeShrinksAndMinimisesSmallWindows) {
    // Each step moves the left edge 40 right and the top 40 down, so place 1 is 160 x 110. Place 2
    // would be 120 x 70 and is minimised instead.
    const auto places = cascadePlaces(3, {0, 0, 200, 150}, 40);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].rect, (WindowRect{0, 0, 200, 150}));
    EXPECT_FALSE(places[0].minimise);
    EXPECT_EQ(places[1].rect, (WindowRect{40, 0, 200, 110}));
    EXPECT_FALSE(places[1].minimise);
    EXPECT_TRUE(places[2].minimise); // 120 x 70
}

TEST(CommandShell, StartsTheTerminalInTheDirectoryWithoutAShell) {
    ScratchDir dir{"shell"};
    // A directory whose name a shell would take for commands.
    const std::string data = dir.file("data; touch injected");
    std::filesystem::create_directories(data);
    const std::string bin = dir.file("bin");
    std::filesystem::create_directories(bin);
    const std::string record = dir.file("record.txt");
    const std::string fake = bin + "/x-terminal-emulator";
    // The script writes its working directory and then each argument on its own line into a .part
    // file and renames it, so the record appears whole or not at all and waitUntil never reads it
    // half written.
    writeWholeFile(fake, "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" + record +
                             ".part'\nmv '" + record + ".part' '" + record + "'\n");
    ::chmod(fake.c_str(), 0755);

    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    const ShellLaunch launch = shellLaunch(data.c_str());
    ::setenv("PATH", savedPath.c_str(), 1);

    EXPECT_EQ(launch.program, fake);
    EXPECT_EQ(launch.arguments, (std::vector<std::string>{fake, "-T", "KLV Shell"}));
    EXPECT_EQ(launch.directory, data);
    // describeLaunch gives the directory, then each argument in square brackets, the program path
    // first.
    EXPECT_EQ(describeLaunch(launch), "in " + data + ": [" + fake + "] [-T] [KLV Shell]");

    ASSERT_TRUE(startDetached(launch));
    EXPECT_TRUE(usersupport::waitUntil([&] { return std::filesystem::exists(record); }))
        << "the detached shell never ran";
    // pwd prints the directory first, then the script prints -T and the title; the program path is
    // argv[0] and so is not in $@.
    EXPECT_EQ(readWholeFile(record), data + "\n-T\nKLV Shell\n");
    // No injected file beside or inside the directory shows the name went to the program whole and
    // was never run as commands.
    EXPECT_FALSE(std::filesystem::exists(dir.file("injected")));
    EXPECT_FALSE(std::filesystem::exists(data + "/injected"));
}

TEST(CommandShell, FallsBackToXterm) {
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", "/nonexistent-kalvor-bin", 1);
    const ShellLaunch launch = shellLaunch("/");
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(launch.program, "xterm");
    EXPECT_EQ(launch.directory, "/");
}

} // namespace
