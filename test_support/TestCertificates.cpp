/*
 * Makes short-lived P-256 certificates for TLS tests with OpenSSL. The constructor builds an
 * authority, a server certificate signed by it and a self-signed one; signedFor issues further
 * ones from the same authority. Results are kept as PEM text, so signedFor first parses the
 * authority back into OpenSSL objects. A failed step throws through check(), and the unique_ptr
 * wrappers free what existed by then.
 */
#include "twqz_test/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace twqz_test {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

Key makeKey()
{
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    check(key != nullptr, "key");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    // X509_add_ext appends a copy (-1 means at the end), so the original still has to be freed
    // here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Signed by issuerKey; issuer null for a self-signed certificate.
Certificate makeCertificate(EVP_PKEY* key, const char* commonName, bool authority, X509* issuer, EVP_PKEY* issuerKey,
                            long serial, const char* altNames = "IP:127.0.0.1,DNS:localhost")
{
    Certificate certificate(X509_new(), &X509_free);
    check(certificate != nullptr, "certificate");
    X509* c = certificate.get();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Valid from an hour ago, which tolerates a slightly slow clock, until seven days from now.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 7 * 24 * 3600);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // A self-signed certificate is its own issuer. Its subject name must be filled in before this
    // point, because it is copied as the issuer name.
    X509* signer = issuer != nullptr ? issuer : c;
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    // An authority may sign certificates and revocation lists; a leaf gets the names that clients
    // match the host against and the server usage. altNames has no effect for an authority.
    if (authority) {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(c, signer, NID_basic_constraints, "CA:FALSE");
        addExtension(c, signer, NID_subject_alt_name, altNames);
        addExtension(c, signer, NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last because the signature covers the fields and extensions set above; a later
    // change would invalidate it. X509_sign returns the signature's size, or 0 on failure.
    check(X509_sign(c, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return certificate;
}

std::string pemOf(X509* certificate)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
    check(PEM_write_bio_X509(out.get(), certificate) == 1, "certificate PEM");
    char* data = nullptr;
    // data points into the BIO's own memory and has no terminator, so the text is copied by size
    // before the BIO goes away.
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string pemOf(EVP_PKEY* key)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
    // Without a cipher the key is written unencrypted, so it can be loaded without a password.
    check(PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// Serves keys and certificates alike, since their PEM readers share one signature. The BIO reads
// pem in place rather than copying it, so pem must outlive the read.
template <typename T, typename Free>
std::unique_ptr<T, Free> fromPem(const std::string& pem, T* (*read)(BIO*, T**, pem_password_cb*, void*), Free free)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    std::unique_ptr<T, Free> object(read(in.get(), nullptr, nullptr, nullptr), free);
    check(object != nullptr, "PEM");
    return object;
}

} // namespace

TestCertificates::Pair TestCertificates::signedFor(const std::string& commonName, const std::string& altNames) const
{
    Key authorityKey = fromPem(authority_.keyPem, &PEM_read_bio_PrivateKey, &EVP_PKEY_free);
    Certificate authority = fromPem(authority_.certificatePem, &PEM_read_bio_X509, &X509_free);
    // A fresh key and the next serial number make repeated calls with the same name yield
    // different certificates.
    Key key = makeKey();
    Certificate certificate = makeCertificate(key.get(), commonName.c_str(), false, authority.get(), authorityKey.get(),
                                              ++serial_, altNames.c_str());
    return {pemOf(certificate.get()), pemOf(key.get())};
}

TestCertificates::TestCertificates()
{
    Key authorityKey = makeKey();
    // The authority has to come first: the server certificate below takes its issuer name and
    // signature from it.
    Certificate authority = makeCertificate(authorityKey.get(), "twqz test authority", true, nullptr, nullptr, 1);
    authority_ = {pemOf(authority.get()), pemOf(authorityKey.get())};

    Key serverKey = makeKey();
    Certificate server = makeCertificate(serverKey.get(), "127.0.0.1", false, authority.get(), authorityKey.get(), 2);
    signed_ = {pemOf(server.get()), pemOf(serverKey.get())};

    Key selfKey = makeKey();
    // It carries the same names as the server certificate above, so the difference a client sees
    // is the missing authority.
    Certificate self = makeCertificate(selfKey.get(), "127.0.0.1", false, nullptr, nullptr, 3);
    selfSigned_ = {pemOf(self.get()), pemOf(selfKey.get())};
}

} // namespace twqz_test
