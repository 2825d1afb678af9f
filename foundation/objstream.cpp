#include "foundation/objstream.h"

#include <cstdio>
#include <filesystem>

#include "foundation/classregistry.h"
#include "platform/pmdos.h"

void ObjStream::writeBytes(const void* bytes, std::size_t count) {
    if (status != Good || count == 0) return;
    auto& s = stream();
    if (s.fail()) return;
    auto n = s.rdbuf()->sputn(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    if (n != static_cast<std::streamsize>(count)) s.setstate(std::ios::badbit);
}

void ObjStream::readBytes(void* bytes, std::size_t count) {
    readSome(bytes, count);
}

std::size_t ObjStream::readSome(void* bytes, std::size_t count) {
    if (status != Good || count == 0) return 0;
    auto& s = stream();
    if (s.fail()) return 0;
    std::size_t got = 0;
    while (got < count) {
        // A read whose thread is asked to stop (the program quits during a load) gives up here,
        // before each block that the reader's own buffer does not hold, and between the pieces of
        // a large array: a file of hundreds of megabytes would otherwise keep the quit waiting
        // until it was read whole. What was read is refused as data that end inside a record.
        if (threadStopRequested()) {
            s.setstate(std::ios::failbit);
            status = ReadFailed;
            break;
        }
        const std::size_t piece = std::min(count - got, StopCheckBytes);
        const auto n =
            s.rdbuf()->sgetn(static_cast<char*>(bytes) + got, static_cast<std::streamsize>(piece));
        if (n > 0) got += static_cast<std::size_t>(n);
        if (n != static_cast<std::streamsize>(piece)) {
            // The data end inside a record: what follows could only be misread.
            s.setstate(std::ios::eofbit | std::ios::failbit);
            status = ReadFailed;
            break;
        }
    }
    return got;
}

int64_t ObjStream::bytesLeft() {
    auto& s = stream();
    if (s.fail()) return 0;
    auto* buf = s.rdbuf();
    auto here = buf->pubseekoff(0, std::ios::cur, std::ios::in);
    auto end = buf->pubseekoff(0, std::ios::end, std::ios::in);
    if (here == std::streampos(-1) || end == std::streampos(-1)) return 0;
    buf->pubseekpos(here, std::ios::in);
    return static_cast<int64_t>(end - here);
}

bool ObjStream::expectBytes(int64_t count) {
    if (status != Good) return false;
    // Nothing to check: the empty arrays and collections of a record.
    if (count == 0) return true;
    if (count < 0 || (bytesLeft() < count && bytesLeftNow() < count)) {
        status = ReadFailed;
        return false;
    }
    return true;
}

ObjStream::NestedRead::NestedRead(ObjStream& s, int limit)
    : stream_(s), tooDeep_(++s.nesting_ > limit) {
    if (tooDeep_) s.status = ReadFailed;
}

BaseObj* ObjStream::createObject(int32_t id) {
    if (classRegistryEmpty()) return nullptr;
    const ClassEntry* entry = findClass(id);
    if (!entry) {
        status = ReadFailed;
        return nullptr;
    }
    return entry->factory(*this);
}

BaseObj* ObjStream::readObject() {
    if (status != Good) return nullptr;
    auto& s = stream();
    if (s.fail()) return nullptr;
    // The end of the data at an object boundary is a normal end: no object, status unchanged.
    if (s.rdbuf()->sgetc() == std::char_traits<char>::eof()) {
        s.setstate(std::ios::eofbit);
        return nullptr;
    }
    int32_t id = 0;
    get(id);
    if (id == 0 || status != Good) return nullptr;
    return createObject(id);
}

void ObjStream::writeObject(const BaseObj* object) {
    if (status != Good) return;
    int32_t id = object ? object->classId() : 0;
    if (id != 0 && !findClass(id)) {
        status = WriteUnregistered;
        return;
    }
    put(id);
    if (id != 0) object->write(*this);
}

bool ObjStream::copyFrom(ObjStream& other) {
    if (status == Good && other.status == Good) {
        char chunk[65536];
        for (;;) {
            auto n = other.stream().rdbuf()->sgetn(chunk, sizeof chunk);
            if (n <= 0) break;
            writeBytes(chunk, static_cast<std::size_t>(n));
        }
    }
    return status == Good && other.status == Good;
}

ObjFStream::ObjFStream(const char* fileName, std::ios::openmode mode, bool deleteOnClose) {
    setDeleteOnClose(deleteOnClose);
    open(fileName, mode);
}

ObjFStream::~ObjFStream() {
    if (flags_ & 1u) {
        buffer_.close();
        if (!name_.empty()) std::remove(name_.c_str());
    }
}

bool ObjFStream::open(const char* fileName, std::ios::openmode mode) {
    name_ = fileName ? fileName : "";
    if (buffer_.is_open()) buffer_.close();
    file_.clear();
    mode |= std::ios::binary;
    // Reading and writing without truncation must create a missing file, which fstream refuses.
    if ((mode & std::ios::in) && (mode & std::ios::out) && !(mode & std::ios::trunc) &&
        !(mode & std::ios::app)) {
        std::error_code ec;
        if (!std::filesystem::exists(name_, ec)) {
            std::ofstream create(name_, std::ios::binary);
        }
    }
    // As std::fstream::open: a failure sets failbit, a success clears the state.
    if (buffer_.open(name_, mode))
        file_.clear();
    else
        file_.setstate(std::ios::failbit);
    return file_.good();
}

bool ObjFStream::open(int fd, std::ios::openmode mode) {
    name_.clear();
    if (buffer_.is_open()) buffer_.close();
    file_.clear();
    if (buffer_.open(fd, (mode | std::ios::binary) & ~std::ios::trunc))
        file_.clear();
    else
        file_.setstate(std::ios::failbit);
    return file_.good();
}

bool ObjFStream::close() {
    bool wasOpen = buffer_.is_open();
    // As std::fstream::close: a failed flush (a full disk) shows as a failed stream.
    if (!buffer_.close()) file_.setstate(std::ios::failbit);
    return wasOpen;
}

int64_t ObjFStream::bytesLeft() {
    if (file_.fail()) return 0;
    const int64_t left = buffer_.bytesLeft();
    return left >= 0 ? left : ObjStream::bytesLeft();
}

std::size_t ObjFStream::readSome(void* bytes, std::size_t count) {
    if (status == Good && !file_.fail() && buffer_.take(bytes, count)) return count;
    return ObjStream::readSome(bytes, count);
}

int64_t ObjFStream::bytesLeftNow() {
    if (file_.fail()) return 0;
    const int64_t left = buffer_.refreshSize();
    return left >= 0 ? left : ObjStream::bytesLeft();
}

ObjMStream::ObjMStream() = default;

ObjMStream::ObjMStream(const std::string& bytes) : buffer_(bytes) {}

std::size_t ObjMStream::readSome(void* bytes, std::size_t count) {
    if (status == Good && !stream_.fail() && buffer_.take(bytes, count)) return count;
    return ObjStream::readSome(bytes, count);
}
