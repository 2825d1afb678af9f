#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

// The SHA-256 digest of bytes, by which a file tells which whole content it means: no one can
// make other bytes of the same digest.
class ContentDigest {
public:
    ContentDigest();
    // Takes in the next bytes.
    void add(const char* bytes, std::size_t size);
    // The digest of all the bytes taken in (32 bytes); the digest takes no more after it.
    std::string finish();

private:
    void block(const unsigned char* bytes);

    std::uint32_t state_[8];
    unsigned char pending_[64];
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0;
};

// The size of a digest, in bytes.
inline constexpr std::size_t ContentDigestSize = 32;

// The digest of the bytes of the file open as fd from its start to at most size (read where they
// are, the file's offset untouched); empty when a read failed or the file ended before size.
std::string contentDigestOf(int fd, off_t size);
