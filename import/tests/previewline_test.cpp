// The preview's lines: tabs become blanks up to the next stop of eight columns, counted in
// characters, so a line with µ or ° lines up with a plain one.
#include <gtest/gtest.h>

#include <string>

#include "import/previewline.h"

namespace {

TEST(PreviewLine, TabsExpandToTheNextStopOfEightColumns) {
    struct Case {
        std::string line;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"no tabs", "no tabs"},
        {"\t", "        "},
        {"a\tb", "a       b"},
        {"1234567\t8", "1234567 8"},
        {"12345678\t9", "12345678        9"},
        {"a\t\tb", "a               b"},
        {"x\t", "x       "},
        // Two-byte UTF-8 characters take one column each.
        {"\xC2\xB5M\t1", "\xC2\xB5M      1"},
        {"T \xC2\xB0"
         "C\t25.0",
         "T \xC2\xB0"
         "C    25.0"},
        // A code-page byte is one column too.
        {"\xE6s\t2", "\xE6s      2"},
    };
    for (const Case& c : cases) EXPECT_EQ(previewLine(c.line), c.shown) << c.line;
}

} // namespace
