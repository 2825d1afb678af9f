/*
 * Checks MemoryBuffer, a stream buffer, against std::stringstream by giving both the same seeded
 * random mix of writes, reads, single-character reads and seeks. After each step it compares every
 * result and the whole contents. It then checks that ObjMStream writes three million bytes, reads
 * them back, and refuses one byte more.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "foundation/memorybuffer.h"
#include "foundation/objstream.h"

namespace {

// The memory stream's buffer must position, read and write exactly as a two-way string stream:
// the same random mix of writes, reads and seeks on both gives the same results.
TEST(MemoryBufferTest, BehavesLikeATwoWayStringStream) {
    // The seed is fixed, so a failing round and step, named by SCOPED_TRACE, happens again the
    // same way on every run.
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        // One round in three starts with 0 to 39 'i' bytes and the rest start empty, so both the
        // constructor taking initial contents and an empty buffer are covered.
        std::string initial(random() % 3 == 0 ? random() % 40 : 0, 'i');
        MemoryBuffer buffer(initial);
        std::iostream mine(&buffer);
        std::stringstream theirs(initial, std::ios::in | std::ios::out | std::ios::binary);
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << step);
            switch (random() % 6) {
            case 0: { // write
                // Writes are 0 to 699 bytes of a letter that changes with the step, so overwritten
                // stretches show up as different letters when str() is compared.
                std::string bytes(random() % 700, static_cast<char>('a' + step % 26));
                mine.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                theirs.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                break;
            }
            case 1: { // read
                std::size_t n = random() % 300;
                std::string a(n, '\0'), b(n, '\0');
                // sgetn is called on the buffers directly, so a short read near the end is
                // compared as a count without setting either stream's error state.
                auto gotA = mine.rdbuf()->sgetn(a.data(), static_cast<std::streamsize>(n));
                auto gotB = theirs.rdbuf()->sgetn(b.data(), static_cast<std::streamsize>(n));
                ASSERT_EQ(gotA, gotB);
                ASSERT_EQ(a, b);
                break;
            }
            case 2: { // one character
                ASSERT_EQ(mine.rdbuf()->sgetc(), theirs.rdbuf()->sgetc());
                ASSERT_EQ(mine.rdbuf()->sbumpc(), theirs.rdbuf()->sbumpc());
                break;
            }
            case 3: { // seek a position
                auto which = random() % 2 ? std::ios::in : std::ios::out;
                auto from = std::vector<std::ios::seekdir>{std::ios::beg, std::ios::cur,
                                                           std::ios::end}[random() % 3];
                // Offsets run from -100 to 99, so seeks before the start and past the end happen;
                // both buffers must then give the same failed position.
                std::streamoff offset = static_cast<std::streamoff>(random() % 200) - 100;
                ASSERT_EQ(mine.rdbuf()->pubseekoff(offset, from, which),
                          theirs.rdbuf()->pubseekoff(offset, from, which));
                break;
            }
            case 4: { // seek both
                std::streamoff offset = static_cast<std::streamoff>(random() % 100);
                auto both = std::ios::in | std::ios::out;
                ASSERT_EQ(mine.rdbuf()->pubseekoff(offset, std::ios::beg, both),
                          theirs.rdbuf()->pubseekoff(offset, std::ios::beg, both));
                // A string stream refuses a seek from cur on both positions at once, so this
                // checks that MemoryBuffer refuses it in the same way.
                ASSERT_EQ(mine.rdbuf()->pubseekoff(0, std::ios::cur, both),
                          theirs.rdbuf()->pubseekoff(0, std::ios::cur, both));
                break;
            }
            default: // where are we
                ASSERT_EQ(mine.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in),
                          theirs.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
                ASSERT_EQ(mine.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::out),
                          theirs.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::out));
                ASSERT_EQ(mine.rdbuf()->in_avail(), theirs.rdbuf()->in_avail());
            }
            // Comparing the whole contents after every step catches overwrites and growth that the
            // step's own results would not show.
            ASSERT_EQ(buffer.str(), theirs.str());
        }
    }
}

TEST(MemoryBufferTest, LargeWriteAndReadBack) {
    std::string big(3'000'000, 'x');
    // The last byte differs from the rest, so a lost or shifted tail fails the comparison.
    big[2'999'999] = 'y';
    ObjMStream s;
    s.writeBytes(big.data(), big.size());
    // Writing leaves the read position at the start, so all 3,000,000 bytes remain to be read.
    EXPECT_EQ(s.bytesLeft(), 3'000'000);
    std::string back(big.size(), '\0');
    s.readBytes(back.data(), back.size());
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(back, big);
    EXPECT_EQ(s.bytes().size(), big.size());
    char more;
    s.readBytes(&more, 1);
    // Reading one byte past the end sets status to -2.
    EXPECT_EQ(s.status, -2);
}

} // namespace
