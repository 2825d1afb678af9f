#include "foundation/sidename.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The plain "<file><ending>" wherever it fits; a name one byte too long, or asked shortened, gets
// the kept first bytes, "~", the mark and the ending, in the same directory.
TEST(SideName, PlainWhereItFitsShortenedWhereNot) {
    const std::string fits = std::string(251, 'a');
    EXPECT_EQ(sideName("/d/" + fits, ".bak"), "/d/" + fits + ".bak");
    EXPECT_EQ(sideName("kalvor.eqns", ".bak"), "kalvor.eqns.bak");
    EXPECT_EQ(sideName("/kalvor.ini", ".bad"), "/kalvor.ini.bad");

    for (const std::size_t length : {252u, 255u}) {
        const std::string side = sideName("/d/" + std::string(length, 'a'), ".bak");
        ASSERT_EQ(side.substr(0, 3), "/d/") << length;
        const std::string name = nameOf(side);
        EXPECT_EQ(name.substr(0, 65), std::string(64, 'a') + "~") << length;
        EXPECT_EQ(name.size(), 64u + 1 + 16 + 4) << length;
        EXPECT_EQ(name.substr(name.size() - 4), ".bak") << length;
    }
    const std::string asked = sideName("lib/kalvor.eqns", ".bak", true);
    EXPECT_EQ(asked.substr(0, 16), "lib/kalvor.eqns~");
    EXPECT_EQ(asked.size(), 16u + 16 + 4);
}

// Long names that differ only past the kept bytes, or in their last byte, get companions of their
// own; one name always gets the same one.
TEST(SideName, LongNamesThatBeginAlikeStayApart) {
    const std::string common(240, 'x');
    const std::vector<std::string> names{common + "1.eqns", common + "2.eqns", common + "1.eqnt"};
    std::vector<std::string> sides;
    for (const std::string& name : names) sides.push_back(sideName(name, ".bak"));
    EXPECT_NE(sides[0], sides[1]);
    EXPECT_NE(sides[0], sides[2]);
    EXPECT_NE(sides[1], sides[2]);
    EXPECT_EQ(sideName(names[0], ".bak"), sides[0]);
}

// The kept bytes end before a UTF-8 character that the 64th byte is inside of.
TEST(SideName, ACharacterIsNotCutInTwo) {
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    // 62 bytes, then the euro sign at bytes 63 to 65: the cut goes before it.
    const std::string name = std::string(62, 'e') + euro + std::string(200, 'e');
    EXPECT_EQ(nameOf(sideName(name, ".bad")).substr(0, 63), std::string(62, 'e') + "~");
    // Ending exactly at the 64th byte, the character is kept whole.
    const std::string whole = std::string(61, 'e') + euro + std::string(200, 'e');
    EXPECT_EQ(nameOf(sideName(whole, ".bad")).substr(0, 65), std::string(61, 'e') + euro + "~");
}

// A file system with shorter names refuses the plain name: the act runs again on the shortened
// one. Other failures, and a name that was shortened already, get no second try.
TEST(SideName, TooLongForTheFileSystemTriesTheShortenedName) {
    const std::string file = "/d/" + std::string(200, 'n');
    const struct {
        const char* what;
        std::string file;
        int failure;
        std::size_t longest; // the longest name the act takes
        std::vector<std::string> tried;
        bool done;
    } cases[] = {
        {"names too long",
         file,
         ENAMETOOLONG,
         100,
         {file + ".bak", sideName(file, ".bak", true)},
         true},
        {"another failure", file, EACCES, 100, {file + ".bak"}, false},
        {"shortened already",
         file + std::string(55, 'n'),
         ENAMETOOLONG,
         0,
         {sideName(file + std::string(55, 'n'), ".bak")},
         false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> tried;
        std::string used;
        const bool done = withSideName(
            c.file, ".bak",
            [&](const std::string& side) {
                tried.push_back(side);
                if (nameOf(side).size() <= c.longest) return true;
                errno = c.failure;
                return false;
            },
            &used);
        EXPECT_EQ(done, c.done) << c.what;
        EXPECT_EQ(tried, c.tried) << c.what;
        EXPECT_EQ(used, tried.back()) << c.what;
    }
}

} // namespace
