/*
 * Computes SHA-256 digests over OpenSSL's digest context. The calls go in the order init_context,
 * process as often as needed, finalize, digest; get does all of this for one block of bytes.
 */
#include "utils/SHA256.h"

#include <cstring>

#include <openssl/evp.h>

namespace tw::rizazoru {

SHA256::~SHA256() { release_context(); }

void SHA256::init_context()
{
    // A context already present is left as it is, even after finalize, so a second digest on the
    // same object needs release_context first.
    if (context_)
        return;
    context_ = EVP_MD_CTX_new();
    if (context_ && EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1)
        release_context();
}

void SHA256::process(const void* data, unsigned long length)
{
    if (context_ && length > 0)
        EVP_DigestUpdate(context_, data, length);
}

void SHA256::finalize()
{
    if (!context_)
        return;
    unsigned int written = 0;
    EVP_DigestFinal_ex(context_, digest_, &written);
}

void SHA256::release_context()
{
    // Freeing null is allowed, and the pointer is cleared, so get may release and the destructor
    // release again.
    EVP_MD_CTX_free(context_);
    context_ = nullptr;
}

void SHA256::get(unsigned char* out, const void* data, unsigned long length)
{
    SHA256 sha;
    sha.init_context();
    sha.process(data, length);
    sha.finalize();
    std::memcpy(out, sha.digest(), kDigestLength);
    sha.release_context();
}

} // namespace tw::rizazoru
