// The digest and cipher of the CAL-data record files against the published test vectors, and the installation key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <Poco/Exception.h>

#include "twqz_test/TempDir.h"
#include "utils/InstallationKey.h"
#include "utils/RecordCipher.h"
#include "utils/SHA256.h"
#include "utils/ZlibText.h"

namespace {

std::string hex(const unsigned char* bytes, std::size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

std::string unhex(const std::string& text)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string digestOf(const std::string& text)
{
    unsigned char out[32];
    tw::netagent::SHA256::get(out, text.data(), text.size());
    return hex(out, sizeof out);
}

unsigned modeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(RecordDigest, MatchesTheStandardVectors)
{
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& [message, digest] : vectors)
        EXPECT_EQ(digestOf(message), digest) << message;

    // A million 'a' fed in pieces; without a context nothing is fed or written.
    tw::netagent::SHA256 sha;
    const std::string piece(1000, 'a');
    sha.process(piece.data(), piece.size());
    sha.finalize();
    EXPECT_EQ(hex(sha.digest(), 32), std::string(64, '0'));
    sha.init_context();
    sha.init_context();
    for (int i = 0; i < 1000; ++i)
        sha.process(piece.data(), piece.size());
    sha.finalize();
    EXPECT_EQ(hex(sha.digest(), 32), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    sha.release_context();
    sha.release_context();
}

TEST(RecordCipher, MatchesTheStandardVectorsAndPads)
{
    const std::string key = unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::string plain = unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const tw::netagent::RecordCipher cipher(key);
    const std::string hexText = cipher.encipherToHex(plain);
    // The four blocks of the standard, then one block of padding.
    ASSERT_EQ(hexText.size(), 160u);
    EXPECT_EQ(hexText.substr(0, 128), "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
                                      "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7");
    EXPECT_EQ(cipher.decipherFromHex(hexText), plain);
    EXPECT_EQ(cipher.encipherToHex("").size(), 32u);
    EXPECT_EQ(cipher.decipherFromHex(cipher.encipherToHex("<MonitorInfo/>")), "<MonitorInfo/>");

    for (const std::string& bad :
         {std::string("abc"), std::string("zz") + hexText.substr(2), hexText.substr(0, 128), std::string()}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(cipher.decipherFromHex(bad), Poco::Exception);
    }
    const tw::netagent::RecordCipher otherKey(std::string(32, '7'));
    EXPECT_THROW(otherKey.decipherFromHex(hexText), Poco::Exception);
    EXPECT_THROW(tw::netagent::RecordCipher("short").encipherToHex("x"), Poco::Exception);
}

TEST(RecordZlib, StreamsEndByThemselves)
{
    const std::string text = "<MonitorInfo>" + std::string(5000, 'x') + "</MonitorInfo>";
    std::vector<unsigned char> bytes = tw::netagent::DeflateText(text);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0x78); // a zlib header
    // Bytes after the stream (a record's zero fill) are not read.
    std::vector<unsigned char> padded = bytes;
    padded.resize(bytes.size() + 100, 0);
    EXPECT_EQ(tw::netagent::InflateText(padded.data(), padded.size()), text);

    std::vector<unsigned char> damaged = bytes;
    damaged[0] = 0x00;
    EXPECT_THROW(tw::netagent::InflateText(damaged.data(), damaged.size()), Poco::Exception);
    EXPECT_THROW(tw::netagent::InflateText(bytes.data(), 0), Poco::Exception);
}

TEST(RecordKey, MadeOnFirstUseAndKeptOwnerOnly)
{
    twqz_test::TempDir dir;
    const std::string folder = dir.path() + "/VORA/agent";
    const std::string key = tw::netagent::InstallationKey::get(folder);
    const std::string path = folder + "/" + tw::netagent::InstallationKey::kFileName;
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(tw::netagent::InstallationKey::get(folder), key);

    // Another installation has another key.
    twqz_test::TempDir other;
    EXPECT_NE(tw::netagent::InstallationKey::get(other.path()), key);

    // A key file others may read is made owner-only; one that holds no key is replaced.
    chmod(path.c_str(), 0644);
    EXPECT_EQ(tw::netagent::InstallationKey::get(folder), key);
    EXPECT_EQ(modeOf(path), 0600u);
    std::ofstream(path, std::ios::trunc) << "not a key";
    const std::string replaced = tw::netagent::InstallationKey::get(folder);
    EXPECT_EQ(replaced.size(), 32u);
    EXPECT_NE(replaced, key);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_THROW(tw::netagent::InstallationKey::get(""), Poco::Exception);
}
