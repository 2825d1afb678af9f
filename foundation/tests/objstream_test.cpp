#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/bitlist.h"
#include "foundation/classregistry.h"
#include "foundation/collection.h"
#include "foundation/foundationclasses.h"
#include "foundation/objstream.h"
#include "foundation/str.h"
#include "foundation/tests/tempdir.h"
#include "foundation/typedarrays.h"
#include "platform/pmdos.h"

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A persistent record of two fields, for exercising the stream without other library classes.
struct Pair : BaseObj {
    int32_t a = 0;
    int16_t b = 0;
    int32_t classId() const override { return 901; }
    BaseObj* clone() const override { return new Pair(*this); }
    ObjStream& read(ObjStream& s) override {
        s.get(a);
        s.get(b);
        return s;
    }
    ObjStream& write(ObjStream& s) const override {
        s.put(a);
        s.put(b);
        return s;
    }
};

struct Transient : BaseObj {
    BaseObj* clone() const override { return new Transient(*this); }
};

struct Unregistered : Pair {
    int32_t classId() const override { return 902; }
};

class ObjStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        freeClassRegistry();
        registerClass(901, streamFactory<Pair>);
    }
    void TearDown() override { freeClassRegistry(); }
};

TEST_F(ObjStreamTest, NullAndTransientObjectsWriteIdZero) {
    ObjMStream s;
    s.writeObject(nullptr);
    Transient t;
    s.writeObject(&t);
    EXPECT_EQ(s.bytes(), std::string(8, '\0'));
    EXPECT_EQ(s.readObject(), nullptr);
    EXPECT_EQ(s.readObject(), nullptr);
    EXPECT_EQ(s.status, 0);
    // End of data exactly at an object boundary: no object, still good.
    EXPECT_EQ(s.readObject(), nullptr);
    EXPECT_EQ(s.status, 0);
}

TEST_F(ObjStreamTest, TaggedObjectRoundTripsByteForByte) {
    Pair p;
    p.a = 0x01020304;
    p.b = -2;
    ObjMStream s;
    s.writeObject(&p);
    EXPECT_EQ(s.bytes(), std::string("\x85\x03\x00\x00\x04\x03\x02\x01\xfe\xff", 10));
    std::unique_ptr<BaseObj> back(s.readObject());
    auto* q = dynamic_cast<Pair*>(back.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->a, p.a);
    EXPECT_EQ(q->b, p.b);
}

TEST_F(ObjStreamTest, UnregisteredWriteSetsMinusOneAndStopsWriting) {
    ObjMStream s;
    Unregistered u;
    s.writeObject(&u);
    EXPECT_EQ(s.status, -1);
    Pair p;
    s.writeObject(&p);
    EXPECT_TRUE(s.bytes().empty());
}

TEST_F(ObjStreamTest, UnknownIdSetsMinusTwoAndStopsReading) {
    ObjMStream s(std::string("\x63\x00\x00\x00\x85\x03\x00\x00", 8));
    EXPECT_EQ(s.readObject(), nullptr);
    EXPECT_EQ(s.status, -2);
    EXPECT_EQ(s.readObject(), nullptr);
}

TEST_F(ObjStreamTest, EmptyRegistryReadsNoObjectWithStatusGood) {
    freeClassRegistry();
    ObjMStream s(std::string("\x63\x00\x00\x00", 4));
    EXPECT_EQ(s.readObject(), nullptr);
    EXPECT_EQ(s.status, 0);
}

TEST_F(ObjStreamTest, FirstRegistrationWins) {
    registerClass(901, [](ObjStream&) -> BaseObj* { return nullptr; });
    ObjMStream s(std::string("\x85\x03\x00\x00\x01\x00\x00\x00\x02\x00", 10));
    std::unique_ptr<BaseObj> back(s.readObject());
    EXPECT_NE(back, nullptr);
}

TEST_F(ObjStreamTest, TruncatedRecordSetsMinusTwo) {
    for (std::size_t len : {1u, 3u, 5u, 9u}) {
        ObjMStream s(std::string("\x85\x03\x00\x00\x04\x03\x02\x01\xfe\xff", len));
        std::unique_ptr<BaseObj> back(s.readObject());
        EXPECT_EQ(s.status, -2) << "length " << len;
    }
}

TEST_F(ObjStreamTest, ExpectBytesRefusesSizesBeyondTheData) {
    ObjMStream s(std::string(16, 'x'));
    EXPECT_TRUE(s.expectBytes(16));
    EXPECT_FALSE(s.expectBytes(-1));
    EXPECT_EQ(s.status, -2);
    ObjMStream t(std::string(16, 'x'));
    EXPECT_FALSE(t.expectBytes(17));
    EXPECT_EQ(t.status, -2);
}

TEST_F(ObjStreamTest, FileStreamModes) {
    auto dir = std::filesystem::temp_directory_path() / "kalvor_objstream_test";
    std::filesystem::create_directories(dir);
    auto path = (dir / "f.bin").string();
    std::filesystem::remove(path);
    {
        // Read and write without truncation creates a missing file.
        ObjFStream f(path.c_str(), std::ios::in | std::ios::out);
        ASSERT_TRUE(f.isOpen());
        Pair p;
        p.a = 7;
        f.writeObject(&p);
    }
    EXPECT_EQ(std::filesystem::file_size(path), 10u);
    {
        // ... and keeps an existing one.
        ObjFStream f(path.c_str(), std::ios::in | std::ios::out);
        std::unique_ptr<BaseObj> back(f.readObject());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(static_cast<Pair*>(back.get())->a, 7);
    }
    { ObjFStream f(path.c_str(), std::ios::in | std::ios::out | std::ios::trunc); }
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    { ObjFStream f(path.c_str(), std::ios::in, true); }
    EXPECT_FALSE(std::filesystem::exists(path));
    ObjFStream missing((dir / "none.bin").string().c_str(), std::ios::in);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.readObject(), nullptr);
}

// A stream over a descriptor writes and reads the file the descriptor has open, even when its
// name now leads to another file, with the blocks and account of a stream opened by name; the
// caller's descriptor stays open.
TEST_F(ObjStreamTest, AStreamOverADescriptorUsesTheFileItHasOpen) {
    TempDir dir("kv_objstream");
    const std::string path = dir.file("held.bin", "old");
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::rename(dir.file("other.bin", "other's").c_str(), path.c_str()), 0);
    {
        ObjFStream f;
        ASSERT_TRUE(f.open(fd, std::ios::in | std::ios::out | std::ios::trunc));
        EXPECT_EQ(f.bytesLeft(), 3); // no truncation: the file as it stands
        Pair p;
        p.a = 7;
        f.writeObject(&p);
        EXPECT_TRUE(f.close());
    }
    EXPECT_EQ(::lseek(fd, 0, SEEK_END), 10);
    ObjFStream back;
    ASSERT_TRUE(back.open(fd, std::ios::in));
    EXPECT_EQ(back.bytesLeft(), 10);
    std::unique_ptr<BaseObj> read(back.readObject());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<Pair*>(read.get())->a, 7);
    EXPECT_EQ(readWhole(path), "other's");
    ::close(fd);
    EXPECT_FALSE(ObjFStream().open(-1, std::ios::in));
}

// The bytes a file stream reads ahead at once.
constexpr int64_t AheadBytes = static_cast<int64_t>(FileBuffer::BlockBytes);

// A length check answers from the stream's own account: asking the system moved the file and
// dropped the block read ahead, so that a file of many small records was read many times over.
TEST_F(ObjStreamTest, ALengthCheckKeepsTheBlockReadAhead) {
    TempDir dir("kv_objstream");
    const std::string path = dir.file("ahead.bin", std::string(64, 'a'));
    ObjFStream f(path.c_str(), std::ios::in);
    char first[4];
    f.readBytes(first, sizeof first);
    {
        // Changed behind the stream: only a stream that reads its block again sees it.
        std::fstream other(path, std::ios::in | std::ios::out | std::ios::binary);
        other.seekp(8);
        other << "bbbb";
    }
    EXPECT_TRUE(f.expectBytes(60));
    char next[8];
    f.readBytes(next, sizeof next);
    EXPECT_EQ(std::string(next, sizeof next), "aaaaaaaa");
}

// At every place, across the block's boundaries too, a file stream answers as a memory stream
// over the same bytes: the data left, a length that just fits, and one byte more refused.
TEST_F(ObjStreamTest, LengthsAtTheBoundAsInMemory) {
    TempDir dir("kv_objstream");
    const int64_t size = 2 * AheadBytes + 3;
    const std::string bytes(static_cast<std::size_t>(size), 'x');
    const std::string path = dir.file("bound.bin", bytes);
    for (int64_t at :
         {int64_t{0}, int64_t{1}, AheadBytes - 1, AheadBytes, AheadBytes + 1, size - 1, size}) {
        for (int64_t over : {0, 1}) {
            ObjFStream file(path.c_str(), std::ios::in);
            ObjMStream memory(bytes);
            for (ObjStream* s :
                 {static_cast<ObjStream*>(&file), static_cast<ObjStream*>(&memory)}) {
                const std::string where = std::string(s == &file ? "file" : "memory") + " at " +
                                          std::to_string(at) + " asking " + std::to_string(over);
                std::vector<char> skipped(static_cast<std::size_t>(at));
                s->readBytes(skipped.data(), skipped.size());
                EXPECT_EQ(s->bytesLeft(), size - at) << where;
                EXPECT_EQ(s->expectBytes(size - at + over), over == 0) << where;
                EXPECT_EQ(s->status, over ? ObjStream::ReadFailed : ObjStream::Good) << where;
            }
        }
    }
}

// A record cut anywhere (in its first fields, at the block's boundaries, in its last bytes), or
// whose array's count claims more than the file holds, is refused by a file stream with the
// status and the part read that a memory stream gives.
TEST_F(ObjStreamTest, CutAndOverlongRecordsAreRefusedAsInMemory) {
    registerFoundationClasses();
    Collection c;
    auto* marks = new Bitlist(95);
    marks->set(9);
    c.insert(marks);
    c.insert(new Str("a dataset"));
    auto* points = new DoubleArray(20000);
    for (int i = 0; i < points->count(); ++i) (*points)[i] = i * 0.5;
    c.insert(points);
    ObjMStream out;
    out.writeObject(&c);
    const std::string whole = out.bytes();
    const auto size = static_cast<int64_t>(whole.size());

    std::vector<std::string> records;
    for (int64_t cut = 1; cut < 64; ++cut) records.push_back(whole.substr(0, cut));
    for (int64_t boundary : {AheadBytes, 2 * AheadBytes})
        for (int64_t cut = boundary - 3; cut <= boundary + 3; ++cut)
            records.push_back(whole.substr(0, static_cast<std::size_t>(cut)));
    for (int64_t cut = size - 40; cut < size; ++cut)
        records.push_back(whole.substr(0, static_cast<std::size_t>(cut)));
    ObjMStream array;
    array.writeObject(points);
    for (int32_t count : {20001, 0x7FFFFFFF, -1}) {
        std::string overlong = array.bytes();
        overlong.replace(4, 4, reinterpret_cast<const char*>(&count), 4);
        records.push_back(overlong);
    }

    TempDir dir("kv_objstream");
    for (std::size_t k = 0; k < records.size(); ++k) {
        const std::string path = dir.file("record.bin", records[k]);
        ObjFStream file(path.c_str(), std::ios::in);
        std::unique_ptr<BaseObj> fromFile(file.readObject());
        ObjMStream memory(records[k]);
        std::unique_ptr<BaseObj> fromMemory(memory.readObject());
        const std::string where =
            "record " + std::to_string(k) + " of " + std::to_string(records[k].size()) + " bytes";
        EXPECT_EQ(file.status, ObjStream::ReadFailed) << where;
        EXPECT_EQ(memory.status, file.status) << where;
        ASSERT_EQ(fromFile != nullptr, fromMemory != nullptr) << where;
        if (auto* read = dynamic_cast<Collection*>(fromFile.get())) {
            EXPECT_EQ(read->count(), static_cast<Collection*>(fromMemory.get())->count()) << where;
        }
        if (auto* read = dynamic_cast<DoubleArray*>(fromFile.get())) {
            EXPECT_TRUE(read->empty()) << where;
        }
    }
    const std::string path = dir.file("whole.bin", whole);
    ObjFStream file(path.c_str(), std::ios::in);
    std::unique_ptr<BaseObj> back(file.readObject());
    EXPECT_EQ(file.status, ObjStream::Good);
    ASSERT_NE(dynamic_cast<Collection*>(back.get()), nullptr);
    EXPECT_EQ(static_cast<Collection*>(back.get())->count(), 3);
}

// Fields read together take what reading them one by one takes, wherever the data end: the
// fields before the end their bytes, the one cut short what there was of it, the rest their old
// values, and the same status. So in memory, and in a file whose records cross the blocks read
// ahead; and neither stream reads anything once the stream under it has failed.
TEST_F(ObjStreamTest, FieldsReadTogetherAsOneByOne) {
    struct Fields {
        uint8_t a = 0xEE;
        int32_t b = -5;
        double c = 0.25;
        float d = 7.0f;
        uint16_t e = 0xBEEF;
        std::string image() const {
            std::string out;
            for (auto [field, size] : {std::pair<const void*, std::size_t>{&a, sizeof a},
                                       {&b, sizeof b},
                                       {&c, sizeof c},
                                       {&d, sizeof d},
                                       {&e, sizeof e}})
                out.append(static_cast<const char*>(field), size);
            return out;
        }
        void together(ObjStream& s) { s.getFields(a, b, c, d, e); }
        void oneByOne(ObjStream& s) {
            s.get(a);
            s.get(b);
            s.get(c);
            s.get(d);
            s.get(e);
        }
    };
    ObjMStream out;
    for (int k = 0; k < 7000; ++k) {
        out.put(static_cast<uint8_t>(k));
        out.put(int32_t{0x01020304} + k);
        out.put(2.5 * k);
        out.put(-1.5f * static_cast<float>(k));
        out.put(static_cast<uint16_t>(0x0A0B + k));
    }
    const std::string all = out.bytes(); // 19-byte records across two blocks read ahead
    ASSERT_GT(all.size(), static_cast<std::size_t>(2 * AheadBytes));

    // Every cut inside a record, in memory.
    for (std::size_t n = 0; n <= 19; ++n) {
        ObjMStream together(all.substr(0, n));
        ObjMStream oneByOne(all.substr(0, n));
        Fields t;
        Fields o;
        t.together(together);
        o.oneByOne(oneByOne);
        EXPECT_EQ(t.image(), o.image()) << n << " bytes";
        EXPECT_EQ(together.status, oneByOne.status) << n << " bytes";
        EXPECT_EQ(together.status, n < 19 ? ObjStream::ReadFailed : ObjStream::Good) << n;
    }

    // The whole file and one cut inside its last record, beside memory.
    TempDir dir("kv_objstream");
    for (std::size_t size : {all.size(), all.size() - 7}) {
        const std::string bytes = all.substr(0, size);
        const std::string path = dir.file("fields.bin", bytes);
        ObjFStream file(path.c_str(), std::ios::in);
        ObjMStream memory(bytes);
        for (int k = 0; k < 7000; ++k) {
            Fields fromFile;
            Fields fromMemory;
            fromFile.together(file);
            fromMemory.oneByOne(memory);
            ASSERT_EQ(fromFile.image(), fromMemory.image()) << "record " << k << " of " << size;
            ASSERT_EQ(file.status, memory.status) << "record " << k << " of " << size;
        }
        EXPECT_EQ(file.status, size == all.size() ? ObjStream::Good : ObjStream::ReadFailed);
    }

    const std::string path = dir.file("failed.bin", all);
    ObjFStream file(path.c_str(), std::ios::in);
    ObjMStream memory(all);
    for (ObjStream* s : {static_cast<ObjStream*>(&file), static_cast<ObjStream*>(&memory)}) {
        Fields first;
        first.together(*s); // the file's first block is read ahead
        s->stream().setstate(std::ios::badbit);
        Fields untouched;
        untouched.together(*s);
        untouched.oneByOne(*s);
        EXPECT_EQ(untouched.image(), Fields().image());
        EXPECT_EQ(s->status, ObjStream::Good);
    }
}

// Bytes that ask the thread reading them to stop (as the program's quit asks a load) once they
// have handed out stopAfter of them, and count how many were handed out in all.
class StoppingSource : public std::streambuf {
public:
    StoppingSource(std::size_t size, std::size_t stopAfter) : size_(size), stopAfter_(stopAfter) {}
    std::size_t handedOut = 0;

protected:
    int_type underflow() override {
        if (handedOut >= size_) return traits_type::eof();
        if (handedOut >= stopAfter_ && !asked_) asked_ = DosKillThread(currentThreadId()) == 0;
        const std::size_t n = std::min(block_.size(), size_ - handedOut);
        setg(block_.data(), block_.data(), block_.data() + n);
        handedOut += n;
        return traits_type::to_int_type(block_[0]);
    }

private:
    std::size_t size_, stopAfter_;
    bool asked_ = false;
    std::vector<char> block_ = std::vector<char>(64 * 1024, 'k');
};

class StoppingStream : public ObjStream {
public:
    StoppingStream(std::size_t size, std::size_t stopAfter) : source(size, stopAfter) {}
    std::iostream& stream() override { return stream_; }
    StoppingSource source;

private:
    std::iostream stream_{&source};
};

// Runs the work on a thread of the platform's (which can be asked to stop) and waits for it.
template <class Work>
void onAThreadOfItsOwn(Work& work) {
    struct Job {
        Work* work;
        std::atomic<bool> done{false};
    } job{&work};
    const int tid = _beginthread(
        [](void* argument) {
            auto* j = static_cast<Job*>(argument);
            (*j->work)();
            j->done.store(true);
        },
        nullptr, 0x32000, &job);
    ASSERT_GT(tid, 0);
    // Waited for by its flag first: a thread being joined is no longer one that can be asked.
    while (!job.done.load()) DosSleep(1);
    TID id = static_cast<TID>(tid);
    DosWaitThread(&id, DCWW_WAIT);
}

// A record read on a thread asked to stop midway (a load the program's quit stops) gives up
// within a block or two of the request: a large array is read in pieces with a look at the
// request between them, and small fields look at it whenever the stream reads further. The read
// is refused (status -2), as a record cut short is.
TEST_F(ObjStreamTest, AReadOnAThreadAskedToStopGivesUpBetweenBlocks) {
    constexpr std::size_t Size = std::size_t{64} << 20;
    constexpr std::size_t StopAfter = std::size_t{2} << 20;
    for (const bool oneArray : {true, false}) {
        SCOPED_TRACE(oneArray ? "one large array" : "many small fields");
        StoppingStream s(Size, StopAfter);
        auto read = [&] {
            if (oneArray) {
                std::vector<double> values(Size / sizeof(double));
                s.getArray(values.data(), values.size());
            } else {
                for (std::size_t i = 0; i < Size / 8 && s.status == ObjStream::Good; ++i)
                    (void)s.get<int64_t>();
            }
        };
        onAThreadOfItsOwn(read);
        EXPECT_EQ(s.status, ObjStream::ReadFailed);
        EXPECT_LE(s.source.handedOut, StopAfter + ObjStream::StopCheckBytes + (64 << 10))
            << "of " << Size;
    }
}

// A file stream on a thread already asked to stop reads nothing.
TEST_F(ObjStreamTest, AFileReadOnAThreadAskedToStopReadsNoFurther) {
    TempDir dir("kv_objstream");
    const std::string path = dir.file("large.bin", std::string(std::size_t{8} << 20, 'f'));
    ObjFStream f(path.c_str(), std::ios::in);
    auto read = [&] {
        DosKillThread(currentThreadId());
        std::vector<char> all(std::size_t{8} << 20);
        f.readBytes(all.data(), all.size());
    };
    onAThreadOfItsOwn(read);
    EXPECT_EQ(f.status, ObjStream::ReadFailed);
    EXPECT_EQ(f.bytesLeft(), 0); // failed: nothing more is read
}

// Bytes that another program adds while the file is open count before a length is refused; a
// file cut meanwhile fails the read that runs into its end, as a cut file does.
TEST_F(ObjStreamTest, AFileChangedWhileOpenIsJudgedByItsSizeNow) {
    TempDir dir("kv_objstream");
    const std::string path = dir.file("grows.bin", std::string(100, 'a'));
    ObjFStream grown(path.c_str(), std::ios::in);
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(50, 'b');
    EXPECT_TRUE(grown.expectBytes(150));
    std::string all(150, '\0');
    grown.readBytes(all.data(), all.size());
    EXPECT_EQ(grown.status, ObjStream::Good);
    EXPECT_EQ(all, std::string(100, 'a') + std::string(50, 'b'));
    EXPECT_FALSE(grown.expectBytes(1));

    ObjFStream cut(path.c_str(), std::ios::in);
    std::filesystem::resize_file(path, 20);
    std::string part(100, '\0');
    if (cut.expectBytes(100)) cut.readBytes(part.data(), part.size());
    EXPECT_EQ(cut.status, ObjStream::ReadFailed);
}

// A stream that cannot seek (a pipe) has no data left that it can vouch for: every length is
// refused, as before.
TEST_F(ObjStreamTest, APipeRefusesEveryLength) {
    TempDir dir("kv_objstream");
    const std::string path = dir.path("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ObjFStream f(path.c_str(), std::ios::in | std::ios::out);
    ASSERT_TRUE(f.isOpen());
    f.put(int32_t{7});
    f.put(int32_t{8});
    f.stream().flush();
    EXPECT_EQ(f.get<int32_t>(), 7);
    EXPECT_EQ(f.bytesLeft(), 0);
    EXPECT_FALSE(f.expectBytes(4));
    EXPECT_EQ(f.status, ObjStream::ReadFailed);
}

} // namespace
