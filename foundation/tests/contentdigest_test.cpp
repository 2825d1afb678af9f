// The digest a save's marker names its version by: SHA-256, as the standard's examples give it,
// whether the bytes come at once, in pieces, or from a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/contentdigest.h"

namespace {

std::string hex(const std::string& bytes) {
    std::string text;
    char digits[3];
    for (const char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        text += digits;
    }
    return text;
}

} // namespace

TEST(ContentDigest, MatchesTheStandardsExamplesWholeInPiecesAndFromAFile) {
    const struct {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        ContentDigest whole;
        whole.add(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(hex(whole.finish()), c.digest);
        // Pieces that end inside and across the 64-byte blocks.
        ContentDigest pieces;
        for (std::size_t at = 0, step = 1; at < c.bytes.size(); at += step, step = step % 97 + 1)
            pieces.add(c.bytes.data() + at, std::min(step, c.bytes.size() - at));
        EXPECT_EQ(hex(pieces.finish()), c.digest);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), file), c.bytes.size());
        ASSERT_EQ(std::fflush(file), 0);
        const int fd = ::fileno(file);
        EXPECT_EQ(hex(contentDigestOf(fd, static_cast<off_t>(c.bytes.size()))), c.digest);
        // A file that ends before the size asked for has no digest.
        EXPECT_EQ(contentDigestOf(fd, static_cast<off_t>(c.bytes.size()) + 1), "");
        std::fclose(file);
    }
}
