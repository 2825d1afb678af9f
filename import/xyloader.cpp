/*
 * Loads a single-dataset file through a reader function installed at run time, and reports its
 * reading progress and refusals. The free setters store the time-drive and raw-file readers in
 * atomics, so other threads can fetch them; XYLoader uses the time-drive reader and RawLoader the
 * raw-file one. setFile comes before reading: it closes any stream, records the name and size, and
 * empties the collection. open and openStart manage a line reader whose position feeds progress.
 */
#include "import/xyloader.h"

#include "core/xybas.h"
#include "foundation/filetests.h"
#include "import/readererrors.h"

#include <algorithm>
#include <string>

namespace {
// These stay null until a reader is installed; until then readDataset answers false.
std::atomic<DatasetFileReader> timeDrive{nullptr};
std::atomic<DatasetFileReader> rawFile{nullptr};
} // namespace

void setTimeDriveReader(DatasetFileReader reader) {
    timeDrive.store(reader);
}
void setRawFileReader(DatasetFileReader reader) {
    rawFile.store(reader);
}
DatasetFileReader timeDriveReader() {
    return timeDrive.load();
}
DatasetFileReader rawFileReader() {
    return rawFile.load();
}

XYLoader::XYLoader(int32_t typeCode) : Collection(8, 8), typeCode_(typeCode) {}

XYLoader::~XYLoader() {
    close();
}

// Only index 0 exists.
bool XYLoader::hasDataset(int index) {
    return index == 0 && !cancelled();
}

bool XYLoader::readDataset(XYBas& dataset, int index) {
    if (index != 0) return false;
    const DatasetFileReader reader = timeDriveReader();
    // changed is set whether or not the reader succeeded.
    const bool ok = reader && reader(fileName_.text(), dataset);
    dataset.changed = 1;
    return ok;
}

bool XYLoader::readFile() {
    return fileExists(fileName_.text());
}

void XYLoader::setFile(const char* path) {
    // Closing first drops any stream still open on the previous file.
    close();
    fileName_.assign(path);
    fileSize_.store(fileLength(path));
    freeAll();
}

bool XYLoader::open() {
    // A second open reuses the stream: it is rewound, the read limit is lifted and the position
    // goes back to 0.
    if (stream_) {
        stream_->rewind();
        stream_->setReadLimit(-1);
        readPosition_.store(0);
        return true;
    }
    stream_ = std::make_unique<TextLineReader>(fileName_.text());
    stream_->setLineLimit(LineBytes);
    // Cancel stops the reading even inside a line that takes long to gather.
    stream_->setStopFlag(&cancel_);
    readPosition_.store(0);
    streamOpen_.store(true);
    return true;
}

bool XYLoader::openStart() {
    open();
    // Limits reading to AnalysisBytes; a later open lifts the limit again.
    stream_->setReadLimit(AnalysisBytes);
    return true;
}

void XYLoader::showFileError(const std::string& text) const {
    const std::string message =
        std::string("File ") + Str::fullPath(fileName_.text()).text() + ":  " + text;
    showReaderError(message.c_str());
}

bool XYLoader::refuseLongLine() {
    if (!stream_ || !stream_->lineTooLong()) return false;
    // linesRead counts the lines already read, so adding 1 names the offending line; LineBytes >>
    // 20 gives whole megabytes, rounded down.
    showFileError("Line " + std::to_string(stream_->linesRead() + 1) + " is longer than " +
                  std::to_string(LineBytes >> 20) + " MB; the file is not read.");
    return true;
}

bool XYLoader::refuseTooManyDatasets(int64_t columns, int64_t datasets) {
    // Exactly MaxDatasets is still accepted.
    if (datasets <= MaxDatasets) return false;
    showFileError("Its " + std::to_string(columns) + " columns would make " +
                  std::to_string(datasets) + " datasets; one file may give at most " +
                  std::to_string(MaxDatasets) + ", so the file is not read.");
    return true;
}

void XYLoader::close() {
    // The flag drops before the stream is freed, so progress sees the stream as closed first.
    streamOpen_.store(false);
    stream_.reset();
}

bool XYLoader::progress(int32_t& size, int32_t& position, uint16_t& percent) const {
    size = fileSize();
    if (!streamOpen_.load()) {
        position = 0;
        percent = 0;
        return false;
    }
    // An empty or unmeasured file counts as done, which also keeps the division below from using
    // zero.
    if (size <= 0) {
        position = size;
        percent = 100;
        return true;
    }
    // The position is clamped to size so percent never exceeds 100; for example, size 1000 and
    // position 250 give 25.
    const int64_t at = std::min<int64_t>(readPosition_.load(std::memory_order_relaxed), size);
    position = static_cast<int32_t>(at);
    // 64-bit arithmetic: position * 100 overflows 32 bits for files above about 42 MB.
    percent = static_cast<uint16_t>(at * 100 / size);
    return true;
}

bool RawLoader::readDataset(XYBas& dataset, int index) {
    if (index != 0) return false;
    const DatasetFileReader reader = rawFileReader();
    // Unlike XYLoader, changed is set only when the read succeeds.
    if (!reader || !reader(fileName().text(), dataset)) return false;
    dataset.changed = 1;
    return true;
}
