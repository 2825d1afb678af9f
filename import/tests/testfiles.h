#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "core/dataobject.h"
#include "foundation/collection.h"
#include "foundation/tests/tempdir.h"
#include "import/readererrors.h"

// A fixture file of the import tests.
inline std::string dataFile(const char* name) {
    return std::string(KALVOR_TEST_DATA_DIR) + "/" + name;
}

// A directory of its own for the files a test writes; removed with the object.
class ImportScratchDir : public ScratchDirectory {
public:
    ImportScratchDir() : ScratchDirectory("kv_import") {}

    // Writes the bytes to the named file and answers its path.
    std::string write(const std::string& name, std::string_view bytes) const {
        const std::string path = this->path(name);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string path(const std::string& name) const { return (directory() / name).string(); }
    std::string dir() const { return directory().string(); }
};

// A collection the readers load their datasets into.
struct LoadTarget : Collection {
    BaseObj* clone() const override { return nullptr; }
    DataObject* dataset(int i) const { return static_cast<DataObject*>(at(i)); }
};

// Records the reader errors shown while it lives.
class ErrorRecorder {
public:
    ErrorRecorder() {
        previous_ = setReaderErrorHandler([this](const char* text) { texts.emplace_back(text); });
    }
    ~ErrorRecorder() { setReaderErrorHandler(previous_); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    std::vector<std::string> texts;

private:
    ReaderErrorHandler previous_;
};
