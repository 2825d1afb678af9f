#include "foundation/contentdigest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <unistd.h>
#include <vector>

#include "platform/pmdos.h"

void ContentDigest::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

bool contentDigestsReady() {
    // 1 ready, -1 never (the library's own setup failed, which it never tries again), 0 not yet.
    static std::atomic<int> state{0};
    static std::mutex setting;
    if (const int known = state.load(std::memory_order_acquire); known != 0) return known > 0;
    const std::lock_guard<std::mutex> guard(setting);
    if (const int known = state.load(std::memory_order_acquire); known != 0) return known > 0;
    // Its default context answers null when its setup failed: every use of it would then take a
    // lock that was never made.
    if (OPENSSL_init_crypto(0, nullptr) != 1 || !OSSL_LIB_CTX_get0_global_default()) {
        state.store(-1, std::memory_order_release);
        errno = ENOMEM;
        return false;
    }
    // A first digest sets up what each digest uses (the default provider, its SHA-256); a failure
    // there (memory) is tried again at the next digest.
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const bool ready = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                       EVP_DigestFinal_ex(context, digest, &size) == 1;
    EVP_MD_CTX_free(context);
    if (!ready) {
        errno = ENOMEM;
        return false;
    }
    state.store(1, std::memory_order_release);
    return true;
}

ContentDigest::ContentDigest() {
    failed_ = !contentDigestsReady();
    if (failed_) return;
    context_.reset(EVP_MD_CTX_new());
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
        // What fails in the library is its memory.
        failed_ = true;
        errno = ENOMEM;
        return {};
    }
    failed_ = true; // finished: it takes no more
    return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string contentDigestOf(int fd, off_t size) {
    ContentDigest digest;
    // Large reads: the file is mostly in the page cache, just written by the save.
    std::vector<char> buffer;
    try {
        buffer.resize(std::size_t{1} << 20);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return {};
    }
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
