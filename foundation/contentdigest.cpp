#include "foundation/contentdigest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

#include "platform/pmdos.h"

void ContentDigest::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

ContentDigest::ContentDigest() : context_(EVP_MD_CTX_new()) {
    failed_ = !context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1;
}

ContentDigest::~ContentDigest() = default;

void ContentDigest::add(const char* bytes, std::size_t size) {
    if (!failed_ && size > 0) failed_ = EVP_DigestUpdate(context_.get(), bytes, size) != 1;
}

std::string ContentDigest::finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (failed_ || EVP_DigestFinal_ex(context_.get(), digest, &size) != 1 ||
        size != ContentDigestSize) {
        failed_ = true;
        return {};
    }
    failed_ = true; // finished: it takes no more
    return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string contentDigestOf(int fd, off_t size) {
    ContentDigest digest;
    // Large reads: the file is mostly in the page cache, just written by the save.
    std::vector<char> buffer(std::size_t{1} << 20);
    for (off_t at = 0; at < size;) {
        if (threadStopRequested()) {
            errno = ECANCELED;
            return {};
        }
        const ssize_t got =
            ::pread(fd, buffer.data(),
                    static_cast<std::size_t>(std::min<off_t>(buffer.size(), size - at)), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        digest.add(buffer.data(), static_cast<std::size_t>(got));
        at += got;
    }
    return digest.finish();
}
