#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "core/dataobject.h"
#include "foundation/collection.h"
#include "import/readererrors.h"

// A fixture file of the import tests.
inline std::string dataFile(const char* name) {
    return std::string(KALVOR_TEST_DATA_DIR) + "/" + name;
}

// A directory of its own for the files a test writes; removed with the object.
class ImportScratchDir {
public:
    ImportScratchDir() {
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("kv_import_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(path_);
    }
    ~ImportScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ImportScratchDir(const ImportScratchDir&) = delete;
    ImportScratchDir& operator=(const ImportScratchDir&) = delete;

    // Writes the bytes to the named file and answers its path.
    std::string write(const std::string& name, std::string_view bytes) const {
        const std::string path = (path_ / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string path(const std::string& name) const { return (path_ / name).string(); }
    std::string dir() const { return path_.string(); }

private:
    std::filesystem::path path_;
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
