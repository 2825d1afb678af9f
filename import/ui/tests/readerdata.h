#pragma once

#include <fstream>
#include <string>
#include <vector>

// A fixture file of the import readers' tests, which the dialogs' tests read too.
inline std::string readerDataFile(const char* name) {
    return std::string(KALVOR_IMPORT_DATA_DIR) + "/" + name;
}

// A file its reader reads without complaint but which holds no dataset (only an X column): its
// name, the name its log line gives it, and its bytes.
struct EmptyYieldFile {
    std::string name;
    std::string stem;
    std::string bytes;
};

// A lone number; a line of three fields under which the file ends in a line of one; an AB2
// export cut after the first field of its first data line.
inline std::vector<EmptyYieldFile> emptyYieldFiles() {
    std::ifstream ab2(readerDataFile("sample.ab2"), std::ios::binary);
    std::string cut(47, '\0');
    ab2.read(cut.data(), 47);
    cut.resize(static_cast<std::size_t>(ab2.gcount()));
    return {{"one.asc", "one", "1"},
            {"trailing.asc", "trailing", "1;2;3;\n4\n"},
            {"cut.ab2", "cut", cut}};
}
