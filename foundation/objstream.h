#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iosfwd>
#include <sstream>
#include <string>
#include <type_traits>

#include "foundation/baseobj.h"
#include "foundation/filebuffer.h"
#include "foundation/memorybuffer.h"

static_assert(std::endian::native == std::endian::little,
              "stored records are raw little-endian images of their fields");

// A field stored as its raw little-endian image.
template <class T>
concept RawField = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// The abstract object stream: tagged objects and raw fields over a two-way byte stream.
//
// status: 0 good; -1 once an object of an unregistered class was to be written; -2 once a read
// met an unregistered class id, a bad record, or data that ended inside a record. While it is not
// 0 every read and write does nothing. version: the format version of the data (10 for current
// files, 0 for files without the file header and for fresh streams).
class ObjStream {
public:
    static constexpr int16_t Good = 0;
    static constexpr int16_t WriteUnregistered = -1;
    static constexpr int16_t ReadFailed = -2;
    // The most bytes read between two looks at the thread's stop request.
    static constexpr std::size_t StopCheckBytes = std::size_t{1} << 20;

    int16_t status = Good;
    int32_t version = 0;

    ObjStream() = default;
    ObjStream(const ObjStream&) = delete;
    ObjStream& operator=(const ObjStream&) = delete;
    virtual ~ObjStream() = default;

    // Reads one tagged object: a new object the caller owns, or null (id 0, end of data exactly at
    // an object boundary, an empty registry, or a failure recorded in status).
    virtual BaseObj* readObject();
    // Writes one tagged object: its class id and its own fields. Null, or an object whose class id
    // is 0, is written as the id 0 alone.
    virtual void writeObject(const BaseObj* object);
    // The underlying byte stream.
    virtual std::iostream& stream() = 0;

    // Raw bytes. A short read fills what it can, and sets status -2. So does a read on a thread
    // asked to stop (threadStopRequested), looked at before each block that the stream's own
    // buffer does not hold and before each StopCheckBytes of a large read.
    void writeBytes(const void* bytes, std::size_t count);
    void readBytes(void* bytes, std::size_t count);

    // One field as its raw little-endian image (bool as one byte).
    template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void put(T value) { writeBytes(&value, sizeof value); }
    template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void get(T& value) { readBytes(&value, sizeof value); }
    template <class T>
    requires std::is_arithmetic_v<T> T get() {
        T value{};
        readBytes(&value, sizeof value);
        return value;
    }

    // Fields that follow one another, as their raw images, in one read: the same as a get of
    // each in turn, a short read included (the fields before the end of the data take their
    // bytes, the one the data end in what there was of it, and the rest keep their values). A
    // record of many small fields costs one call instead of one per field.
    template <RawField... T>
    void getFields(T&... fields) {
        unsigned char bytes[(sizeof(T) + ...)];
        const std::size_t got = readSome(bytes, sizeof bytes);
        std::size_t at = 0;
        (takeField(fields, bytes, got, at), ...);
    }

    // A block of fields of one type.
    template <class T>
    requires std::is_arithmetic_v<T>
    void putArray(const T* values, std::size_t count) { writeBytes(values, count * sizeof(T)); }
    template <class T>
    requires std::is_arithmetic_v<T>
    void getArray(T* values, std::size_t count) { readBytes(values, count * sizeof(T)); }

    // Bytes between the read position and the end of the data (0 when unknown or failed).
    virtual int64_t bytesLeft();
    // Checks, before allocating for a record, that count bytes can still be read; sets status -2
    // and answers false otherwise (or when the status is already bad).
    bool expectBytes(int64_t count);

    // Builds an object of the registered class from the stream (the factory call of readObject).
    BaseObj* createObject(int32_t id);
    // Copies the rest of the other stream's data into this one; true when both statuses are 0.
    bool copyFrom(ObjStream& other);

    // True when the status is good and the underlying stream has not failed.
    bool ok() { return status == Good && !stream().fail(); }

    // The file name given at construction (empty for memory streams).
    const std::string& name() const { return name_; }

    // Held by a reader that can meet records of its own kind inside its record (a collection of
    // collections, a chain stored in a chain's node) for as long as it reads. Real files nest
    // such records a few levels deep; a record nested deeper than limit is refused (status -2)
    // before the recursion exhausts the stack. The depth counts every such reader on the stream.
    class NestedRead {
    public:
        NestedRead(ObjStream& s, int limit);
        ~NestedRead() { --stream_.nesting_; }
        NestedRead(const NestedRead&) = delete;
        NestedRead& operator=(const NestedRead&) = delete;
        // True when this reader was refused for its depth.
        bool tooDeep() const { return tooDeep_; }

    private:
        ObjStream& stream_;
        bool tooDeep_;
    };

protected:
    // bytesLeft() asked afresh of what lies under the stream, for a stream whose bytesLeft()
    // answers from an account of its own that a change from outside may have outdated. Asked
    // only before a length is refused.
    virtual int64_t bytesLeftNow() { return bytesLeft(); }

    std::string name_;

    // readBytes, answering the number of bytes read (0 while the status is bad).
    virtual std::size_t readSome(void* bytes, std::size_t count);

private:
    // The field at offset at of the got bytes, or what of it they hold; at moves past it.
    template <class T>
    static void takeField(T& field, const unsigned char* bytes, std::size_t got, std::size_t& at) {
        if (at < got) std::memcpy(&field, bytes + at, std::min(sizeof field, got - at));
        at += sizeof field;
    }

    int nesting_ = 0; // nested readers active (see NestedRead)
};

// An object stream on a file. Open modes: std::ios::in (loading); in|out (read and write without
// truncation, creating a missing file); in|out|trunc (saving). Binary is always added. The bytes
// left are counted from the file's size found at open and the stream's own account of its
// position (see FileBuffer), so length checks ask nothing of the system; a length the account
// would refuse is checked against the file's size again first.
class ObjFStream : public ObjStream {
public:
    ObjFStream() = default;
    ObjFStream(const char* fileName, std::ios::openmode mode, bool deleteOnClose = false);
    ~ObjFStream() override;

    std::iostream& stream() override { return file_; }
    int64_t bytesLeft() override;
    bool open(const char* fileName, std::ios::openmode mode);
    // Opens the file that the descriptor has open, as it stands (no truncation, position at its
    // start): through a copy of fd, which the caller keeps. A file reached so is the one opened,
    // whatever its name leads to meanwhile. The stream has no name (deleteOnClose removes none).
    bool open(int fd, std::ios::openmode mode);
    bool close();
    bool isOpen() const { return buffer_.is_open(); }
    void setDeleteOnClose(bool on) { flags_ = on ? (flags_ | 1u) : (flags_ & ~1u); }

protected:
    int64_t bytesLeftNow() override;
    // Fields that the block read ahead holds are taken from it directly.
    std::size_t readSome(void* bytes, std::size_t count) override;

private:
    FileBuffer buffer_;
    std::iostream file_{&buffer_};
    uint32_t flags_ = 0; // bit 0: delete the file when the stream is destroyed
};

// An object stream in a growable memory buffer that it owns.
class ObjMStream : public ObjStream {
public:
    ObjMStream();
    // A stream whose data are the given bytes, read position at the start.
    explicit ObjMStream(const std::string& bytes);

    std::iostream& stream() override { return stream_; }
    // The whole buffer, whatever the positions.
    std::string bytes() const { return buffer_.str(); }

protected:
    // Fields that the read area holds are taken from it directly.
    std::size_t readSome(void* bytes, std::size_t count) override;

private:
    MemoryBuffer buffer_;
    std::iostream stream_{&buffer_};
};

// The memory stream in which a plot keeps one saved zoom state.
class ZoomStream : public ObjMStream {
public:
    bool saved = false;
};
