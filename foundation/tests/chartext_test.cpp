/*
 * Checks the in-place text helpers and path helpers of chartext.h and pathtext.h against short
 * literal cases. Most helpers edit a char buffer and return a pointer into it. The tests therefore
 * run them through onBuffer, which gives each helper a writable copy and turns its result into a
 * std::string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/chartext.h"
#include "foundation/pathtext.h"
#include "foundation/textbuffer.h"

namespace {

// Runs a helper on a copy of the text in a roomy buffer.
template <class F>
std::string onBuffer(const char* text, F helper) {
    // A zeroed 64-byte buffer leaves room for padding; every text passed here is far shorter.
    char buf[64] = {};
    std::strcpy(buf, text);
    return helper(buf);
}

TEST(CharText, InPlaceHelpers) {
    char spaced[] = "  ab  ";
    // trimText cuts trailing spaces in place and returns a pointer past the leading ones, so the
    // buffer itself keeps its leading spaces.
    EXPECT_STREQ(trimText(spaced), "ab");
    EXPECT_STREQ(spaced, "  ab");
    EXPECT_EQ(trimText(nullptr), nullptr);
    EXPECT_EQ(onBuffer("ab", [](char* b) { return padText(b, 4); }), "ab  ");
    EXPECT_EQ(onBuffer("ab", [](char* b) { return rightJustify(b, 4); }), "  ab");
    EXPECT_EQ(onBuffer("ab", [](char* b) { return centreText(b, 7); }), "  ab   ");
    // At width 3 the two-character text comes back unchanged.
    EXPECT_EQ(onBuffer("ab", [](char* b) { return centreText(b, 3); }), "ab");
    EXPECT_EQ(onBuffer("7", [](char* b) { return zeroPad(b, 3); }), "007");
    // zeroPad never shortens a text that is already longer than the width.
    EXPECT_EQ(onBuffer("1234", [](char* b) { return zeroPad(b, 3); }), "1234");
    // Only ASCII letters change; the byte 0xe4 stays as it is.
    EXPECT_EQ(onBuffer("aZ9\xe4", [](char* b) { return upperText(b); }), "AZ9\xe4");
    EXPECT_EQ(onBuffer("a-b-c", [](char* b) { return removeText("-b", b); }), "a-c");
    EXPECT_EQ(onBuffer("a-b-c", [](char* b) { return removeText("", b); }), "a-b-c");
    EXPECT_EQ(onBuffer("a-b-c", [](char* b) { return replaceCharIn(b, '-', '+'); }), "a+b+c");
    // The search starts after the given index. From 1 it finds the b at 3, from -1 the b at 1, and
    // from 3 or an index past the end nothing.
    EXPECT_EQ(findCharAfter("b", "abcb", 1), 3);
    EXPECT_EQ(findCharAfter("b", "abcb", -1), 1);
    EXPECT_EQ(findCharAfter("b", "abcb", 3), -1);
    EXPECT_EQ(findCharAfter("b", "abcb", 99), -1);
}

TEST(PathText, BufferHelpersOnPaths) {
    // numberedName puts the number, zero-padded to three digits, in place of the extension, or
    // after a name that has none; numbers outside 0 to 999 give XXX.
    EXPECT_EQ(onBuffer("c:\\data\\run.asc", [](char* b) { return numberedName(b, 7); }),
              "c:\\data\\run.007");
    EXPECT_EQ(onBuffer("c:\\data\\run.asc", [](char* b) { return numberedName(b, 1000); }),
              "c:\\data\\run.XXX");
    EXPECT_EQ(onBuffer("/d/run", [](char* b) { return numberedName(b, -1); }), "/d/run.XXX");
    // Only a dot in the last component marks an extension, so a dot in a directory name is never
    // taken for one.
    EXPECT_EQ(onBuffer("/d.x/run.a.b", [](char* b) { return stripExtension(b); }), "/d.x/run.a");
    EXPECT_EQ(onBuffer("/d.x/run", [](char* b) { return stripExtension(b); }), "/d.x/run");
    EXPECT_EQ(onBuffer("/d/run.asc", [](char* b) { return keepExtension(b); }), ".asc");
    EXPECT_EQ(onBuffer("/d.x/run", [](char* b) { return keepExtension(b); }), "");
    EXPECT_EQ(onBuffer("run", [](char* b) { return addDot(b); }), "run.");
    EXPECT_EQ(onBuffer("", [](char* b) { return addDot(b); }), "");
    // The added separator follows the path's own style, and one that is already there is not
    // doubled.
    EXPECT_EQ(onBuffer("/d", [](char* b) { return addBackslash(b); }), "/d/");
    EXPECT_EQ(onBuffer("C:\\D\\", [](char* b) { return addBackslash(b); }), "C:\\D\\");
    EXPECT_EQ(onBuffer("C:\\D\\", [](char* b) { return removeBackslash(b); }), "C:\\D");
    // Both helpers are called with the same buffer as source and target. fileNameOf leaves the
    // name without its directory or extension, and copyDirectory leaves the directory without its
    // drive.
    EXPECT_EQ(onBuffer("C:\\DATA\\RUN1.TD", [](char* b) { return fileNameOf(b, b); }), "RUN1");
    EXPECT_EQ(onBuffer("C:\\DATA\\RUN1.TD", [](char* b) { return copyDirectory(b, b); }),
              "\\DATA\\");

    const char* path = "/home/kv.d/run.asc";
    EXPECT_STREQ(extensionOf(path, true), ".asc");
    EXPECT_STREQ(extensionOf(path, false), "asc");
    EXPECT_EQ(extensionOf("/home/kv.d/run", true), nullptr);
    EXPECT_EQ(extensionOf("c:run", true), nullptr);
}

TEST(PathText, DirectoryOfLongPathsDoesNotOverrun) {
    const std::string component(300, 'd');
    const std::string path = "/" + component + "/" + component + "/file.txt";
    // Two 300-character components come back whole, so directoryOf's result is not cut off at some
    // smaller size.
    EXPECT_EQ(std::string(directoryOf(path.c_str())), "/" + component + "/" + component + "/");
    EXPECT_STREQ(directoryOf("C:\\DATA\\*.TD"), "\\DATA\\");
    EXPECT_STREQ(directoryOf("*.td"), "");
}

} // namespace
