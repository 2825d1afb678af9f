#include <gtest/gtest.h>

#include "platform/wildcard.h"

namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool match;
};

const WildcardCase wildcardCases[] = {
    // "*.*" matches every name, with or without a dot.
    {"*.*", "RUN1.ASC", true},
    {"*.*", "README", true},
    {"*.*", ".profile", true},
    {"*.*", "a.b.c", true},
    {"*", "a.b", true},
    // "*." matches the names without a dot only.
    {"*.", "DATA", true},
    {"*.", "data.old", false},
    {"*.", ".hidden", false},
    {"*.", "..", false},
    {"a*.", "ABC", true},
    // A trailing '?' matches one character or none; case does not matter.
    {"*.exp?", "OLD.EXP", true},
    {"*.exp?", "new.expm", true},
    {"*.exp?", "new.expmm", false},
    {"*.exp?", "new.ex", false},
    {"*.EXPM", "run.expm", true},
    {"*.expm", "run.exp", false},
    // '?' before a dot may match nothing; elsewhere it takes exactly one character.
    {"ab?.txt", "ab.txt", true},
    {"ab?.txt", "abc.txt", true},
    {"ab?.txt", "abcd.txt", false},
    {"a?c", "ac", false},
    {"a?c", "abc", true},
    {"???", "ab", true},
    {"???", "abcd", false},
    // A dot followed only by jokers also matches a name without an extension.
    {"name.*", "NAME", true},
    {"name.*", "name.x", true},
    {"name.???", "name", true},
    {"name.x", "name", false},
    // Literal names, stars in the middle, and the last dot deciding the extension.
    {"RUN1.TD", "run1.td", true},
    {"RUN1.TD", "run1.tdx", false},
    {"*.c", "a.b.c", true},
    {"a*b*c", "axxbyyc", true},
    {"a*b*c", "axxbyy", false},
    {"*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    {"", "", false},
    {"", "a", false},
    {"*", "", true},
    // Only ASCII letters fold; other bytes compare as they are.
    {"\xc3\xa9*", "\xc3\xa9t\xc3\xa9", true},
    {"[ab]", "a", false},
    {"[ab]", "[AB]", true},
};

TEST(Wildcard, RuleTable) {
    for (const WildcardCase& c : wildcardCases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match)
            << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
}

TEST(Wildcard, HasWildcards) {
    EXPECT_TRUE(hasWildcards("C:\\DATA\\*.ASC"));
    EXPECT_TRUE(hasWildcards("run?.td"));
    EXPECT_FALSE(hasWildcards("/data/run1.td"));
}

} // namespace
