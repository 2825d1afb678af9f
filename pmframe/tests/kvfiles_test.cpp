// The data-file list: the entries of a directory filtered by switchable extensions.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pmframe/kvfiles.h"
#include "pmframe/tests/testsupport.h"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

Stringcol* extensionList(const std::vector<const char*>& texts) {
    auto* list = new Stringcol();
    for (const char* t : texts) list->add(t);
    return list;
}

std::vector<std::string> names(const KvFiles& files) {
    std::vector<std::string> out;
    for (int i = 0; i < files.count(); ++i) {
        Str name;
        files.nameAt(i, name);
        out.emplace_back(name.text());
    }
    return out;
}

Bitlist* flags(const std::vector<int>& bits) {
    auto* list = new Bitlist(static_cast<uint32_t>(bits.size()));
    int i = 0;
    for (int b : bits) list->set(static_cast<uint32_t>(i++), b != 0);
    return list;
}

// A directory holding A.ASC, B.TD, C.TXT, a lower-case d.asc, a file without extension and a
// subdirectory.
struct DataDir {
    TempDir dir{"kvfiles"};
    DataDir() {
        for (const char* name : {"A.ASC", "B.TD", "C.TXT", "d.asc", "NOEXT"})
            writeFile(dir.file(name), "1 2\n");
        std::filesystem::create_directory(dir.path / "sub.dir");
    }
    std::string path() const { return dir.path.string(); }
};

TEST(KvFilesTest, TheSwitchedOnExtensionsChooseTheFiles) {
    DataDir data;
    KvFiles files(data.path().c_str(), extensionList({"ASC", "TD"}));
    EXPECT_EQ(files.attributeMask(), 16);
    EXPECT_EQ(std::string(files.pattern().text()), data.path() + "/*.*");
    EXPECT_EQ(names(files), (std::vector<std::string>{"A.ASC", "B.TD", "d.asc"}));
    // The name that opens the file keeps its case.
    EXPECT_EQ(std::string(files.fullPathAt(2).text()), data.path() + "/d.asc");

    files.setEnabled(flags({0, 1}));
    files.refresh(files.pattern().text(), false);
    EXPECT_EQ(names(files), std::vector<std::string>{"B.TD"});
    files.setEnabled(nullptr); // ignored
    EXPECT_FALSE(files.enabled().test(0));
}

TEST(KvFilesTest, NoDirectoryListsTheCurrentOne) {
    DataDir data;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(data.path());
    KvFiles files("", extensionList({"ASC"}));
    std::filesystem::current_path(before);
    EXPECT_EQ(names(files), (std::vector<std::string>{"A.ASC", "d.asc"}));
}

TEST(KvFilesTest, TheFirstEqualTextDecidesAndAStarListsEveryEntry) {
    DataDir data;
    struct Case {
        const char* name;
        std::vector<const char*> extensions;
        std::vector<int> on;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"star on", {"*"}, {1}, {"A.ASC", "B.TD", "C.TXT", "NOEXT", "d.asc", "sub.dir"}},
        {"star off", {"*", "TD"}, {0, 1}, {"B.TD"}},
        {"first of two equal texts off", {"ASC", "TD", "ASC"}, {0, 1, 1}, {"B.TD"}},
        {"first of two equal texts on", {"ASC", "ASC"}, {1, 0}, {"A.ASC", "d.asc"}},
        {"lower-case list text", {"txt"}, {1}, {"C.TXT"}},
        {"directory by its extension", {"DIR"}, {1}, {"sub.dir"}},
        {"nothing on", {"ASC", "TD"}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        KvFiles files(data.path().c_str(), extensionList(c.extensions));
        files.setEnabled(flags(c.on));
        files.refresh(files.pattern().text(), false);
        EXPECT_EQ(names(files), c.expected) << c.name;
    }
}

TEST(KvFilesTest, NoListAndAMissingDirectoryListNothing) {
    DataDir data;
    KvFiles none(data.path().c_str(), nullptr);
    EXPECT_EQ(none.count(), 0);
    KvFiles missing((data.path() + "/nowhere").c_str(), extensionList({"*"}));
    EXPECT_EQ(missing.count(), 0);
}

} // namespace
