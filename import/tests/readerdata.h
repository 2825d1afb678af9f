#pragma once

// The import readers' fixture files and the files that give no dataset, which the readers' tests
// and the import windows' tests both read.

#include <fstream>
#include <string>
#include <vector>

#include "import/filetypes.h"
#include "import/vrqfile.h"
#include "import/xyloader.h"

// A fixture file of the import readers' tests.
inline std::string readerDataFile(const char* name) {
    return std::string(KALVOR_IMPORT_DATA_DIR) + "/" + name;
}

// A file its reader reads without complaint but which gives no dataset: its name, the name its
// log line gives it, and its bytes.
struct EmptyYieldFile {
    std::string name;
    std::string stem;
    std::string bytes;
};

// A lone number; a line of three fields under which the file ends in a line of one; an AB2
// export cut after the first field of its first data line (each only an X column); a raw Vrq
// file that ends at its marker (a dataset of no points). Read as the program reads them once
// readEmptyYieldFilesAsTheProgramDoes has set up their run.
inline std::vector<EmptyYieldFile> emptyYieldFiles() {
    std::ifstream ab2(readerDataFile("sample.ab2"), std::ios::binary);
    std::string cut(47, '\0');
    ab2.read(cut.data(), 47);
    cut.resize(static_cast<std::size_t>(ab2.gcount()));
    return {{"one.asc", "one", "1"},
            {"trailing.asc", "trailing", "1;2;3;\n4\n"},
            {"cut.ab2", "cut", cut},
            {"boundary.rw2", "boundary", VrqMarker}};
}

// Installs the raw Vrq reader, as the program does at start, and adds the raw Vrq type of the
// list's ".rw2" file to the file-type table at tablePath (which starts with the default types
// when it is missing): no default type reads it.
inline void readEmptyYieldFilesAsTheProgramDoes(const char* tablePath) {
    setRawFileReader(&vrqReadDataset);
    FTypeList table(tablePath);
    table.insert(new FTypeObj(FT_RAW_VRQ, "RW2", true));
    table.writeFile(tablePath);
}
