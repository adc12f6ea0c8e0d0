// The SHA-256 digest of the CAL-data records.
#pragma once

#include <cstddef>

#include "utils/NetAgentNamespace.h"

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace tw::rizazoru {

class SHA256 {
public:
    static constexpr std::size_t kDigestLength = 32;

    SHA256() = default;
    virtual ~SHA256();
    SHA256(const SHA256&) = delete;
    SHA256& operator=(const SHA256&) = delete;

    // Makes and starts a context unless there is one.
    void init_context();
    // Feeds bytes; nothing without a context.
    void process(const void* data, unsigned long length);
    // Writes the digest into the object; nothing without a context.
    void finalize();
    void release_context();

    const unsigned char* digest() const { return digest_; }

    // The digest of the bytes into out (32 bytes).
    static void get(unsigned char* out, const void* data, unsigned long length);

private:
    EVP_MD_CTX* context_ = nullptr;
    unsigned char digest_[kDigestLength] = {};
};

} // namespace tw::rizazoru
