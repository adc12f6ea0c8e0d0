/*
 * Turns record text into hexadecimal cipher text and back with OpenSSL's AES-256. Both public
 * methods go through run, which builds a fresh context per call, so calls share nothing but the
 * unchanging key. Failures come out as Poco exceptions, never as an empty result.
 */
#include "utils/RecordCipher.h"

#include <memory>
#include <vector>

#include <Poco/Exception.h>
#include <openssl/evp.h>

#include "utils/HexText.h"

namespace tw::rizazoru {
namespace {

constexpr std::size_t kKeyLength = 32;

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string run(const std::string& key, const unsigned char* in, std::size_t length, bool encipher)
{
    // Checked at use, not in the constructor, so an object with a key of the wrong length fails at
    // its first call.
    if (key.size() != kKeyLength)
        throw Poco::InvalidArgumentException("record key must have 32 characters");
    // OpenSSL takes lengths as int; the limit keeps the cast below from overflowing and leaves
    // room for the padding.
    if (length > static_cast<std::size_t>(INT32_MAX - 32))
        throw Poco::InvalidArgumentException("record text too long");
    Context context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw Poco::OutOfMemoryException("no cipher context");
    const unsigned char* k = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, k, nullptr, encipher ? 1 : 0) != 1)
        throw Poco::IOException("cipher set-up failed");
    // Padding adds 1 to 16 bytes, so 32 spare bytes suffice. A 16-byte text becomes 32 bytes, or
    // 64 hexadecimal digits.
    std::vector<unsigned char> out(length + 32);
    int written = 0, last = 0;
    // The final step writes right behind the update's output. When deciphering it also fails for a
    // length that is no multiple of 16 or for wrong padding.
    if (EVP_CipherUpdate(context.get(), out.data(), &written, in, static_cast<int>(length)) != 1 ||
        EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1)
        throw Poco::IOException(encipher ? "enciphering failed" : "deciphering failed");
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written + last));
}

} // namespace

RecordCipher::RecordCipher(std::string key) : key_(std::move(key)) {}

std::string RecordCipher::encipherToHex(const std::string& plain) const
{
    return ToHex(run(key_, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), true));
}

std::string RecordCipher::decipherFromHex(const std::string& hex) const
{
    std::string cipher;
    if (!FromHex(hex, cipher))
        throw Poco::DataFormatException("not hexadecimal text");
    return run(key_, reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size(), false);
}

} // namespace tw::rizazoru
