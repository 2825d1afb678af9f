#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

struct evp_md_ctx_st;

// The SHA-256 digest of bytes, by which a file tells which whole content it means: no one can
// make other bytes of the same digest. Computed by the system's cryptographic library, which uses
// the processor's hashing instructions where it has them: a save digests every byte it writes.
class ContentDigest {
public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;
    // Takes in the next bytes.
    void add(const char* bytes, std::size_t size);
    // The digest of all the bytes taken in (32 bytes); empty when the library failed (errno
    // ENOMEM: its memory). The digest takes no more after it.
    std::string finish();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
    bool failed_ = false;
};

// Sets the cryptographic library up on the calling thread, once: its setup, made at its first
// use on whichever thread that is, leaves it unusable for good when an allocation there fails (its
// locks missing). The program asks it at its start, and a save before it starts its digest's
// thread; false (errno ENOMEM) when it could not be set up, and no digest is then taken.
bool contentDigestsReady();

// The size of a digest, in bytes.
inline constexpr std::size_t ContentDigestSize = 32;

// The digest of the bytes of the file open as fd from its start to at most size (read where they
// are, the file's offset untouched); empty when a read failed or the file ended before size, when
// memory ran out (errno ENOMEM), and
// when the calling thread is asked to stop (pmdos.h: threadStopRequested), looked at between
// blocks, errno ECANCELED then: a quit never waits for a large file's digest.
std::string contentDigestOf(int fd, off_t size);
