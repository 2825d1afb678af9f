#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/collection.h"
#include "foundation/str.h"
#include "import/textlinereader.h"

class XYBas;

// A reader that fills one dataset from a whole file: answers whether the dataset was filled.
using DatasetFileReader = bool (*)(const char* path, XYBas& dataset);

// The reader of time-drive files that the base loader (type code 11) calls, and the reader of raw
// "Vrq" files that RawLoader calls. The modules of those readers install them at start-up; until
// then (null) such files give no dataset.
void setTimeDriveReader(DatasetFileReader reader);
void setRawFileReader(DatasetFileReader reader);
DatasetFileReader timeDriveReader();
DatasetFileReader rawFileReader();

// The base of every loader of the import run: the current file's name, size and input stream,
// the columns read from it (the collection owns them), and the steps the run calls in a fixed
// order: analyse, configure, readFile, then readDataset for 0, 1, 2, ... while hasDataset.
// The base itself is the loader of time-drive files (type code 11). Not persistent.
class XYLoader : public Collection {
public:
    // An empty loader of that type code: ready, no file, no stream.
    explicit XYLoader(int32_t typeCode);
    XYLoader(const XYLoader&) = delete;
    XYLoader& operator=(const XYLoader&) = delete;
    ~XYLoader() override;

    int32_t classId() const override { return 0; }
    BaseObj* clone() const override { return nullptr; }

    // Inspects the file and presets the options; nothing here.
    virtual void analyse() {}
    // Lets the user confirm the options; true when the file may be read. Here: the ready flag.
    virtual bool configure() { return ready_; }
    // Whether dataset number index can be asked for: only 0, and only while not cancelled.
    virtual bool hasDataset(int index);
    // Fills the dataset with dataset number index; here the time-drive reader for index 0.
    virtual bool readDataset(XYBas& dataset, int index);
    // Reads the file into the columns; here only whether the file exists (the time-drive reader
    // opens the file itself).
    virtual bool readFile();

    // The file to read next: its name and size (-1 when it cannot be opened); the columns of the
    // previous file are deleted.
    void setFile(const char* path);
    // Opens the stream on the file, or rewinds the open one. True when a stream exists: a file
    // that cannot be opened shows as a stream without lines.
    bool open();
    // As open, but the stream reads only the first AnalysisBytes of the file: what analysis looks
    // at, so that analysing a file takes the same time and memory however large it is.
    bool openStart();
    static constexpr int64_t AnalysisBytes = int64_t{4} << 20;
    // The longest line the readers take (what analysis can see of a line): a file with a longer
    // line is refused with a message rather than held whole.
    static constexpr int64_t LineBytes = AnalysisBytes;
    // The most datasets one file may give: far more than the widest plate-reader export (a
    // 1536-well plate, one column a well, or two wavelengths of it), and few enough that what they
    // take before any value (a few kilobytes each with their column) stays within tens of
    // megabytes. A file whose columns would make more is refused with a message before any
    // column is made.
    static constexpr int64_t MaxDatasets = 10000;
    // Deletes the stream.
    void close();
    // The file's size, the bytes read so far and their per cent (100 for an empty file); false
    // and zeros when no stream is open. Safe to call from another thread while the file is read.
    bool progress(int32_t& size, int32_t& position, uint16_t& percent) const;

    int32_t typeCode() const { return typeCode_; }
    const Str& fileName() const { return fileName_; }
    int32_t fileSize() const { return fileSize_.load(std::memory_order_relaxed); }
    bool allFilesSame() const { return allFilesSame_; }
    void setAllFilesSame(bool on) { allFilesSame_ = on; }
    bool ready() const { return ready_; }
    void setReady(bool on) { ready_ = on; }
    int32_t fileCount() const { return fileCount_; }
    void setFileCount(int32_t n) { fileCount_ = n; }
    // The cancel flag: set by the import dialog (from its thread) to stop the reading.
    bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }
    void setCancel(bool on) { cancel_.store(on, std::memory_order_relaxed); }

protected:
    // The open stream, or null.
    TextLineReader* stream() { return stream_.get(); }
    // When the stream stopped at a line longer than LineBytes: shows the reader error that says
    // so (naming the file and the line) and answers true.
    bool refuseLongLine();
    // When datasets (what the file's columns would make) is above MaxDatasets: shows the reader
    // error that says so (naming the file) and answers true.
    bool refuseTooManyDatasets(int64_t columns, int64_t datasets);
    // Publishes the stream's read position to progress (which may run on another thread).
    void notePosition() {
        if (stream_) readPosition_.store(stream_->position(), std::memory_order_relaxed);
    }

    // Shows the reader error "File <full path>:  <text>".
    void showFileError(const std::string& text) const;

    int32_t typeCode_;
    bool ready_ = true;

private:
    Str fileName_;
    bool allFilesSame_ = false;
    std::atomic<bool> cancel_{false};
    int32_t fileCount_ = 0;
    std::atomic<int32_t> fileSize_{0};
    std::unique_ptr<TextLineReader> stream_;
    std::atomic<bool> streamOpen_{false};
    std::atomic<int64_t> readPosition_{0};
};

// The loader of raw "Vrq" files (type code 15): the base loader with the raw reader for dataset 0.
class RawLoader : public XYLoader {
public:
    RawLoader() : XYLoader(15) {}
    bool readDataset(XYBas& dataset, int index) override;
    static XYLoader* make() { return new RawLoader(); }
};
