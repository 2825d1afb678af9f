// Saves whose rename cannot be forced to the disk: until the directory is on the disk, a power
// failure may bring the old file back, so the save does not answer that it saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/tests/disksyncs.h"
#include "foundation/tests/labusers.h"
#include "foundation/tests/tempdir.h"

// A save that replaces a file of one name, and one of a new file, whose directory's sync after the
// rename fails (EIO): the save fails, saying that the disk did not confirm the new version; the
// new version is in place, whole, and nothing is left beside it.
TEST(RenameSync, ASaveWhoseRenameIsNotOnTheDiskSaysSo) {
    for (const bool replaces : {true, false}) {
        SCOPED_TRACE(replaces ? "a file of one name replaced" : "a new file");
        const TempDir place("kv_renamesync");
        const std::string file = place.path("run.expm");
        if (replaces) place.file("run.expm", std::string(3000, 'o'));
        const std::string saved(5000, 'n');
        std::string copy = "not set";
        std::string refusal;
        bool landed = true;
        int error = 0;
        {
            const disksyncs::FailingSyncs failing(place.path());
            landed = writeFileAtomically(
                file.c_str(),
                [&saved](ObjFStream& out) {
                    out.stream() << saved;
                    return true;
                },
                &copy, &refusal);
            error = errno;
        }
        EXPECT_FALSE(landed);
        EXPECT_EQ(error, EIO);
        EXPECT_EQ(refusal, "The disk did not confirm that the new version replaced the old one: "
                           "after a power failure the file may hold the old version.");
        EXPECT_EQ(copy, "");
        EXPECT_TRUE(sharedsave::readText(file) == saved);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(place.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"run.expm"});
    }
}
