// Certificates for TLS tests, made afresh: a certificate authority, a server certificate it signed and a self-signed
// one.
#pragma once

#include <string>

namespace twqz_test {

class TestCertificates {
public:
    struct Pair {
        std::string certificatePem;
        std::string keyPem;
    };

    // Both server certificates name 127.0.0.1 (subject and IP address).
    TestCertificates();

    const std::string& authorityPem() const { return authority_.certificatePem; }
    const Pair& signedServer() const { return signed_; }
    const Pair& selfSignedServer() const { return selfSigned_; }
    // A server certificate the authority signed for other names: `altNames` as the subject
    // alternative name extension writes them ("DNS:other.example,IP:10.1.2.3").
    Pair signedFor(const std::string& commonName, const std::string& altNames) const;

private:
    Pair authority_;
    Pair signed_;
    Pair selfSigned_;
    mutable long serial_ = 10;
};

} // namespace twqz_test
