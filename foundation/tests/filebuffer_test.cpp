/*
 * Drives a FileBuffer through fixed walks of reads, writes, single-character puts, seeks, bumps
 * and ungets, and holds every result against a plain string that models the file. After each step
 * the buffer's position() and bytesLeft() must match the model's position and remaining length. At
 * the end of each walk the whole file is read back, first through the buffer and then, after
 * close(), straight from the disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/filebuffer.h"
#include "foundation/tests/tempdir.h"

namespace {

// Kept signed so that walk sizes and seek offsets built from it, some of them negative, stay in
// int64_t arithmetic.
constexpr int64_t Block = static_cast<int64_t>(FileBuffer::BlockBytes);

// Bytes that differ from their neighbours, across block boundaries too.
std::string pattern(int64_t n, int seed = 0) {
    std::string s(static_cast<std::size_t>(n), '\0');
    // Byte i is i * 7 + i / 253 + seed cut to a char; with seed 0, byte 1 is 7 and byte 2 is 14,
    // so a byte read from the wrong offset shows up as a mismatch.
    for (int64_t i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + i / 253 + seed);
    return s;
}

// One step of a walk over a file through its buffer, as the stream's readers and writers use it.
struct Step {
    // Read uses sgetn, Write sputn, PutChars sputc one byte at a time, SeekTo pubseekpos, SeekBy
    // and SeekFromEnd pubseekoff from cur and end, Bump sbumpc, Unget sungetc.
    enum Kind { Read, Write, PutChars, SeekTo, SeekBy, SeekFromEnd, Bump, Unget } kind;
    // A byte count for reads and writes, a position or offset for seeks; Bump and Unget ignore it.
    int64_t amount = 0;
};

struct Walk {
    const char* name;
    std::ios::openmode mode;
    int64_t bytesFirst; // the file's size before it is opened
    std::vector<Step> steps;
};

// In the first walk the reads reach Block + 14, the long read ends at 3 * Block + 64, the read of
// 100 gets only the 36 bytes left, and the last read gets none.
const Walk Walks[] = {
    {"reads within, across and beyond the block",
     std::ios::in,
     3 * Block + 100,
     {{Step::Read, 10},
      {Step::Read, 4},
      {Step::Read, Block},
      {Step::Bump},
      {Step::Unget},
      {Step::Read, 2 * Block + 50},
      {Step::Read, 100},
      {Step::Read, 5}}},
    {"reads after seeks",
     std::ios::in,
     2 * Block + 7,
     {{Step::SeekTo, Block - 1},
      {Step::Read, 2},
      {Step::Read, 3},
      {Step::SeekBy, -5},
      {Step::Bump},
      {Step::SeekBy, 0},
      {Step::SeekFromEnd, -3},
      {Step::Read, 10},
      {Step::SeekTo, 5},
      {Step::Unget},
      {Step::Bump},
      {Step::SeekFromEnd, 0},
      {Step::Read, 1}}},
    {"writes, then reads back",
     std::ios::in | std::ios::out | std::ios::trunc,
     100,
     {{Step::Write, 100},
      {Step::SeekTo, 10},
      {Step::Read, 20},
      {Step::Write, 5},
      {Step::SeekFromEnd, 0},
      {Step::Write, Block + 10},
      {Step::PutChars, 3},
      {Step::SeekBy, -3},
      {Step::SeekTo, 0},
      {Step::Read, 200}}},
    {"writes past the end of a file that was there",
     std::ios::in | std::ios::out,
     Block - 2,
     {{Step::Read, 10},
      {Step::SeekFromEnd, 0},
      {Step::PutChars, 5},
      {Step::SeekBy, -4},
      {Step::Read, 10},
      {Step::SeekTo, Block - 5},
      {Step::Write, 10},
      {Step::Read, 1}}},
};

// Each walk's position and bytes left, after every step, against a model of the file; every byte
// read against the model, and the whole file at the end.
TEST(FileBufferTest, TheAccountFollowsReadsWritesAndSeeks) {
    TempDir dir("kv_filebuffer");
    for (const Walk& walk : Walks) {
        const std::string path = dir.file("walk.bin", pattern(walk.bytesFirst));
        // A truncating open empties the file, so its model starts empty; otherwise the model holds
        // the pattern written beforehand.
        std::string model = (walk.mode & std::ios::trunc) ? "" : pattern(walk.bytesFirst);
        FileBuffer buffer;
        ASSERT_NE(buffer.open(path, walk.mode | std::ios::binary), nullptr) << walk.name;
        // The position the model says the buffer is at; every step moves it as the step should
        // move the buffer.
        int64_t at = 0;
        for (std::size_t k = 0; k < walk.steps.size(); ++k) {
            const Step& step = walk.steps[k];
            const auto size = static_cast<int64_t>(model.size());
            const std::string where = std::string(walk.name) + ", step " + std::to_string(k);
            switch (step.kind) {
            case Step::Read: {
                std::string got(static_cast<std::size_t>(step.amount), '\0');
                const int64_t n = buffer.sgetn(got.data(), step.amount);
                // At most the bytes between the position and the model's end; past the end this is
                // clamped to zero rather than going negative.
                EXPECT_EQ(n, std::clamp<int64_t>(size - at, 0, step.amount)) << where;
                EXPECT_EQ(got.substr(0, static_cast<std::size_t>(n)),
                          model.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(n)))
                    << where;
                at += n;
                break;
            }
            case Step::Write:
            case Step::PutChars: {
                // The seed changes with each step, so written bytes differ from the bytes they
                // overwrite and from earlier writes.
                const std::string bytes = pattern(step.amount, 99 + static_cast<int>(k));
                if (step.kind == Step::Write)
                    EXPECT_EQ(buffer.sputn(bytes.data(), step.amount), step.amount) << where;
                else
                    for (char c : bytes) buffer.sputc(c);
                // A write that runs past the end grows the model first, so that replace can cover
                // the whole range.
                model.resize(std::max(model.size(), static_cast<std::size_t>(at + step.amount)));
                model.replace(static_cast<std::size_t>(at), bytes.size(), bytes);
                at += step.amount;
                break;
            }
            case Step::SeekTo:
                // The position is taken from the buffer's answer; the position() check after the
                // switch then holds the buffer's own account to it.
                at = buffer.pubseekpos(step.amount, std::ios::in);
                break;
            case Step::SeekBy:
            case Step::SeekFromEnd: {
                const bool fromHere = step.kind == Step::SeekBy;
                // The target is worked out from the model, using the size before this step:
                // SeekFromEnd -3 on a file of 2 * Block + 7 bytes lands at 2 * Block + 4.
                const int64_t to = (fromHere ? at : size) + step.amount;
                EXPECT_EQ(static_cast<int64_t>(buffer.pubseekoff(
                              step.amount, fromHere ? std::ios::cur : std::ios::end, std::ios::in)),
                          to)
                    << where;
                at = to;
                break;
            }
            case Step::Bump:
                // sbumpc returns the byte as an unsigned char widened to int, so the model's byte
                // is cast the same way before comparing.
                EXPECT_EQ(buffer.sbumpc(),
                          static_cast<unsigned char>(model[static_cast<std::size_t>(at)]))
                    << where;
                ++at;
                break;
            case Step::Unget:
                // EOF here would mean the buffer had no byte to step back over.
                EXPECT_NE(buffer.sungetc(), std::char_traits<char>::eof()) << where;
                --at;
                break;
            }
            EXPECT_EQ(buffer.position(), at) << where;
            // Once the position lies past the model's end, bytesLeft() must read 0, never a
            // negative count.
            EXPECT_EQ(buffer.bytesLeft(),
                      std::max<int64_t>(static_cast<int64_t>(model.size()) - at, 0))
                << where;
        }
        buffer.pubseekpos(0, std::ios::in);
        // One byte more than the model is asked for, so a file longer than the model shows up as a
        // count mismatch.
        std::string all(model.size() + 1, '\0');
        EXPECT_EQ(buffer.sgetn(all.data(), static_cast<std::streamsize>(all.size())),
                  static_cast<std::streamsize>(model.size()))
            << walk.name;
        all.resize(model.size());
        EXPECT_EQ(all, model) << walk.name;
        // The file is read straight from the disk after close(), which checks what reached the
        // file and not just what the buffer holds.
        ASSERT_NE(buffer.close(), nullptr) << walk.name;
        std::ifstream file(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), model) << walk.name;
    }
}

} // namespace
