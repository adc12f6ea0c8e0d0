// CAL data in the monitor and in the record files: layouts checked byte by byte (also with Python's zlib and
// cryptography), what reaches the monitor, and the failures that must write nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <Poco/Exception.h>
#include <Poco/SharedPtr.h>

#include "device/CalDataLocations.h"
#include "device/CalDataRecords.h"
#include "device/CodeTables.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "device/MonitorControlUnsupportSelf.h"
#include "dxc/DxCtrl.h"
#include "tests/AdjustmentDataOption.h"
#include "tests/DeviceTestSupport.h"
#include "tests/SampleMonitorInfo.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "utils/InstallationKey.h"
#include "utils/SHA256.h"
#include "utils/ZlibText.h"

namespace dev = tw::netagent::device;
using dev::kDeviceFailure;
using dev::kDeviceOk;
using dev::kDeviceOutOfRange;
using dev::MonitorControl;
using twqz_test::ModelSpec;
using twqz_test::WorldBuilder;
using Bytes = std::vector<unsigned char>;

namespace {

// The tests call the DxCtrl functions with this serial directly, so it has to be that of the
// monitor which install() puts into the world.
constexpr const char* kSerial = "10000001";

// Eleven records of 4096 bytes, numbered 0 to 10: record 0 for what lies outside the modes, and
// one for each of up to ten modes.
ModelSpec multiRecordModel(const std::string& product)
{
    return ModelSpec(product, R"(modes="preset" presets="7 10 28" calRecordSize="4096" calRecords="11")")
        .features("CalData KeyLockSetting");
}

// The record size is a parameter so that a test can shrink the record and reach its limit with a
// small block.
ModelSpec singleRecordModel(const std::string& product, const std::string& size = "2048")
{
    return ModelSpec(product, R"(modes="colour" modeCount="4" calRecords="1")")
        .set("calRecordSize", size)
        .features("CalData KeyLockSetting");
}

Bytes readRaw(const std::string& product, int index, unsigned length)
{
    Bytes bytes(length, 0);
    // Reads past the controller, so the bytes are those in the monitor and not the agent's view of
    // them. The check is a non-fatal one because a fatal gtest assertion can only stand in a
    // function that returns void.
    EXPECT_CODE(DXC_OK, DxCtrlFSGetCalDataData(kSerial, product.c_str(), index, bytes.data(), length));
    return bytes;
}

void writeRaw(const std::string& product, int index, const Bytes& bytes)
{
    // A failure here ends only this helper; the calling test goes on.
    ASSERT_CODE(DXC_OK, DxCtrlFSSetCalDataData(kSerial, product.c_str(), index, bytes.data(),
                                               static_cast<unsigned>(bytes.size())));
}

Bytes fileBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs a Python check; its output on failure.
::testing::AssertionResult python(const std::string& folder, const std::string& script,
                                  const std::vector<std::string>& args)
{
    // The script and its output have fixed names, so a later check in the same folder overwrites
    // them. Arguments are wrapped in single quotes, which keeps blanks in a path together but
    // allows no single quote inside it.
    const std::string path = folder + "/check.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(path) << script;
    std::string command = "/usr/bin/python3 '" + path + "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " > '" + folder + "/check.out' 2>&1";
    // A failed assert in the script ends Python with a non-zero status and leaves its traceback in
    // check.out, which becomes the failure message.
    if (std::system(command.c_str()) == 0)
        return ::testing::AssertionSuccess();
    std::ifstream out(folder + "/check.out");
    return ::testing::AssertionFailure() << std::string(std::istreambuf_iterator<char>(out), {});
}

// The length is little-endian and counts its own two bytes: a stream of 500 bytes gives 502,
// stored as F6 01. The stream starts at byte 2 and zeros fill the record after it.
const char* const kSingleRecordCheck = R"(import sys, zlib
record = open(sys.argv[1], 'rb').read()
xml = open(sys.argv[2], 'rb').read()
length = record[0] | record[1] << 8
stream = record[2:length]
assert zlib.decompress(stream) == xml, 'stream'
assert length == len(stream) + 2, 'length counts its two bytes'
assert all(b == 0 for b in record[length:]), 'zero fill'
)";

// Both forms start with 41 bytes: 1, the header length in bytes 1 and 2, the payload length in 3
// to 6, a zero, the SHA-256 of the plain text in 8 to 39, and a zero. Numbers are little-endian in
// the monitor and big-endian in the file. The monitor's payload is the deflated XML. The file's is
// the XML enciphered with AES, written as lower-case hexadecimal and then deflated. As both
// digests cover the same plain text, a monitor head can be compared with a file.
const char* const kMultiRecordCheck = R"(import sys, zlib, hashlib, xml.etree.ElementTree as ET
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives import padding
monitor, recfile, text, keyfile, index = sys.argv[1:6]
m = open(monitor, 'rb').read()
f = open(recfile, 'rb').read()
xml = open(text, 'rb').read()
key = open(keyfile, 'rb').read()
digest = hashlib.sha256(xml).digest()
assert m[0] == 1 and m[1:3] == b'\x29\x00' and m[7] == 0 and m[40] == 0, 'monitor header'
n = int.from_bytes(m[3:7], 'little')
assert m[8:40] == digest, 'monitor digest'
assert zlib.decompress(m[41:41 + n]) == xml, 'monitor payload'
assert f[0] == 1 and f[1:3] == b'\x00\x29' and f[7] == 0 and f[40] == 0, 'file header'
nf = int.from_bytes(f[3:7], 'big')
assert len(f) == 41 + nf, 'file size'
assert f[8:40] == digest, 'file digest'
hex_text = zlib.decompress(f[41:]).decode('ascii')
assert hex_text == hex_text.lower() and '\n' not in hex_text, 'hexadecimal form'
decryptor = Cipher(algorithms.AES(key), modes.ECB()).decryptor()
padded = decryptor.update(bytes.fromhex(hex_text)) + decryptor.finalize()
unpadder = padding.PKCS7(128).unpadder()
plain = unpadder.update(padded) + unpadder.finalize()
assert hashlib.sha256(plain).digest() == digest, 'deciphered digest'
root = ET.fromstring(plain).tag
assert root == ('MonitorInfo' if index == '0' else 'MonitorInfoModeData'), root
)";

} // namespace

// Gives a test a simulated monitor with a record folder of its own. The constructor points the
// agent at the folder, install() puts a model into the world and returns its controller, and the
// destructor clears the path again.
class CalDataTest : public ::testing::Test {
protected:
    CalDataTest()
    {
        world_.sim().setEnv("TWQZ_COMMON_DATA_DIR", world_.root() + "/common");
        records_ = world_.sim().setFolder("TWQZ_TEST_RECORDS", "records");
        device_test::UseAdjustmentDataPath(records_);
    }
    // The record path is not part of the fixture's state, so without this a later test would
    // inherit a folder of this world.
    ~CalDataTest() override { device_test::UseAdjustmentDataPath(""); }

    Poco::SharedPtr<MonitorControl> install(const ModelSpec& model, const std::string& hooks = "")
    {
        // A test may install several models in turn; product_ then names the latest one. The hooks
        // are XML that makes chosen library calls fail.
        WorldBuilder b = device_test::oneMonitor(model);
        b.hooks(hooks);
        world_.install(b);
        product_ = model.product();
        Poco::SharedPtr<MonitorControl> control = MonitorControl::GetMonitorControl(kSerial, product_);
        if (control.isNull()) // a product the factory has no controller for still keeps CAL data
            control = new dev::MonitorControlUnsupportSelf(kSerial, product_);
        return control;
    }

    // The key that enciphers the record files lies in the agent's data folder, apart from the
    // files themselves.
    std::string keyPath() const { return dev::AgentDataFolder() + "/" + tw::netagent::InstallationKey::kFileName; }
    // Skipping serial and product leaves the record index and the byte count, so reading the head
    // of record 3 shows as "3 512".
    std::vector<std::string> fetches() const { return world_.journal().argsOf("DxCtrlFSGetCalDataData", 2); }

    device_test::DeviceWorld world_;
    std::string records_;
    std::string product_;
};

TEST_F(CalDataTest, SingleRecordIsTheLengthAndOneZlibStream)
{
    for (const std::string product : {"RK111", "RK122"}) {
        SCOPED_TRACE(product);
        Poco::SharedPtr<MonitorControl> control = install(singleRecordModel(product));
        const std::string xml = device_test::SampleMonitorInfo(2, 1);
        ASSERT_CODE(kDeviceOk, control->setCALDataString(xml));
        // The whole record is read, not just the stream, so that the script can also check the
        // zero fill.
        const Bytes record = readRaw(product, 0, 2048);
        writeFile(world_.root() + "/record", record);
        writeFile(world_.root() + "/xml", Bytes(xml.begin(), xml.end()));
        EXPECT_TRUE(python(world_.root(), kSingleRecordCheck, {world_.root() + "/record", world_.root() + "/xml"}));

        std::string read = "before";
        EXPECT_CODE(kDeviceOk, control->getCALDataString(read));
        EXPECT_EQ(read, xml);
        Bytes data;
        EXPECT_CODE(kDeviceOk, control->getCALData(data));
        // getCALData returns the stream without the two length bytes, so it inflates as it is.
        EXPECT_EQ(tw::netagent::InflateText(data.data(), data.size()), xml);
        // The key lock is read, set to 2 for the write and then put back to the value read, here
        // 0. The write covers the full 2048 bytes, however short the stream is.
        EXPECT_TRUE(world_.journal().inOrder({"DxCtrlGetKeyLockState", "DxCtrlSetKeyLockState 2",
                                              "DxCtrlFSSetCalDataData 0 2048", "DxCtrlSetKeyLockState 0"}));
    }
}

TEST_F(CalDataTest, SingleRecordBlocksOfEitherLengthRuleRead)
{
    Poco::SharedPtr<MonitorControl> control = install(singleRecordModel("RK111"));
    const std::string xml = device_test::SampleMonitorInfo(1, 0);
    // The same stream is stored under both lengths. A reader that took two off the shorter one
    // would lose the last two bytes of the stream, which belong to zlib's closing checksum.
    const Bytes stream = tw::netagent::DeflateText(xml);
    struct Case {
        const char* what;
        unsigned length;
    };
    // The front end's commands store the data length alone; the agent counts the two length bytes too.
    for (const Case& c : {Case{"data length", static_cast<unsigned>(stream.size())},
                          Case{"with the length bytes", static_cast<unsigned>(stream.size() + 2)}}) {
        SCOPED_TRACE(c.what);
        Bytes record(2048, 0);
        // The low byte comes first: a length of 500 is stored as F4 01.
        record[0] = static_cast<unsigned char>(c.length & 0xFF);
        record[1] = static_cast<unsigned char>(c.length >> 8);
        std::copy(stream.begin(), stream.end(), record.begin() + 2);
        writeRaw("RK111", 0, record);
        std::string read;
        EXPECT_CODE(kDeviceOk, control->getCALDataString(read));
        EXPECT_EQ(read, xml);
    }
}

TEST_F(CalDataTest, SingleRecordEdges)
{
    Poco::SharedPtr<MonitorControl> control = install(singleRecordModel("RK111", "100"));
    // A store never written reads as nothing: code 0, the caller's text kept.
    std::string text = "kept";
    EXPECT_CODE(kDeviceOk, control->getCALDataString(text));
    EXPECT_EQ(text, "kept");
    Bytes data = {1, 2, 3};
    EXPECT_CODE(kDeviceOk, control->getCALData(data));
    // Unlike the text above, which is kept, the caller's bytes are replaced by an empty vector.
    EXPECT_TRUE(data.empty());

    // L = data + 2 must stay below the record size.
    EXPECT_CODE(kDeviceOk, control->setCALData(Bytes(97, 7)));
    // With a record of 100 bytes, 97 bytes of data give L = 99, which fits, while 98 give L = 100
    // and are refused.
    EXPECT_CODE(kDeviceOk, control->getCALData(data));
    EXPECT_EQ(data, Bytes(97, 7));
    world_.journal().start();
    EXPECT_CODE(kDeviceFailure, control->setCALData(Bytes(98, 7)));
    // The block is refused before the library is called, so the 97 bytes stored earlier stay as
    // they are.
    EXPECT_EQ(world_.journal().count("DxCtrlFSSetCalDataData"), 0);

    // A damaged stream empties the text.
    text = "kept";
    // The store still holds the 97 sevens, which are no zlib stream. Compare the store never
    // written, which gives code 0 and keeps the text.
    EXPECT_CODE(kDeviceFailure, control->getCALDataString(text));
    EXPECT_EQ(text, "");
}

TEST_F(CalDataTest, RecordIndicesRunToTheHighestRecordNumber)
{
    // The valid indices are 0 to the highest record number: 0 to 10 with 11 records, and only 0
    // with one.
    struct Case {
        ModelSpec model;
        int index;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {multiRecordModel("RK119"), 10, kDeviceOk},         {multiRecordModel("RK119"), 11, kDeviceOutOfRange},
        {multiRecordModel("RK119"), -1, kDeviceOutOfRange}, {singleRecordModel("RK111"), 0, kDeviceOk},
        {singleRecordModel("RK111"), 1, kDeviceOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.product() + " " + std::to_string(c.index));
        install(c.model);
        unsigned size = 0, highest = 99;
        ASSERT_CODE(DXC_OK, DxCtrlFSGetCalDataSize(kSerial, product_.c_str(), &size, &highest));
        // The library reports the highest index and not the count, so 11 records give 10.
        EXPECT_EQ(highest, c.model.product() == "RK111" ? 0u : 10u);
        Bytes hash = {9};
        std::string xml = "kept";
        EXPECT_CODE(c.expected, dev::GetCALDataHashByRecordIndexFromMonitor(kSerial, product_, c.index, hash));
        EXPECT_CODE(c.expected, dev::GetCALDataXMLStringByRecordIndexFromMonitor(kSerial, product_, c.index, xml));
        EXPECT_EQ(hash, Bytes{9}); // nothing there
        EXPECT_EQ(xml, "kept");
        // An index in range costs one read for the digest and one for the text. An index out of
        // range is refused before the monitor is touched.
        const int reads = c.expected == kDeviceOk ? 2 : 0;
        EXPECT_EQ(world_.journal().count("DxCtrlFSGetCalDataData"), reads);
    }
}

TEST_F(CalDataTest, MultiRecordLayoutsInTheMonitorAndInFiles)
{
    for (const std::string product : {"RK119", "RK120", "RK116"}) {
        SCOPED_TRACE(product);
        Poco::SharedPtr<MonitorControl> control = install(multiRecordModel(product));
        const std::string xml = device_test::SampleMonitorInfo(10, 10);
        ASSERT_CODE(kDeviceOk, control->setCALDataString(xml));
        // No record of the new world matches yet, so all 11 are written.
        EXPECT_EQ(world_.journal().count("DxCtrlFSSetCalDataData"), 11);
        for (int i = 0; i < dev::GetRecordCount(); ++i) {
            SCOPED_TRACE(i);
            const std::string record = dev::CreateRecordsXMLStringByCALDataXMLString(xml, static_cast<unsigned>(i));
            const std::string path = dev::CreateExternalFilePath(kSerial, product, i);
            // Product and serial are joined without a separator, as in
            // RK11910000001Adjustmentdata0. The product in the name keeps the three models apart
            // in the one folder.
            EXPECT_EQ(path, records_ + "/" + product + kSerial + "Adjustmentdata" + std::to_string(i));
            struct stat st {};
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            // Only the owner may read or write a record file; the same holds for the key file
            // checked at the end.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            writeFile(world_.root() + "/monitor", readRaw(product, i, 4096));
            writeFile(world_.root() + "/xml", Bytes(record.begin(), record.end()));
            // The script gets the index because record 0 has the root MonitorInfo and the others
            // have MonitorInfoModeData.
            EXPECT_TRUE(
                python(world_.root(), kMultiRecordCheck,
                       {world_.root() + "/monitor", path, world_.root() + "/xml", keyPath(), std::to_string(i)}));
        }
        std::string read;
        EXPECT_CODE(kDeviceOk, control->getCALDataString(read));
        EXPECT_EQ(read, xml);
    }
    struct stat st {};
    ASSERT_EQ(stat(keyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CalDataTest, MatchingFilesSpareTheMonitor)
{
    Poco::SharedPtr<MonitorControl> control = install(multiRecordModel("RK119"));
    const std::string xml = device_test::SampleMonitorInfo(10, 6, 64);
    // This first write fills monitor and files alike; the steps below depend on the two agreeing.
    ASSERT_CODE(kDeviceOk, control->setCALDataString(xml));

    // Every file matches: only the 11 heads are read from the monitor.
    world_.journal().start();
    std::string read;
    EXPECT_CODE(kDeviceOk, control->getCALDataString(read));
    EXPECT_EQ(read, xml);
    // 512 bytes are enough for the 41-byte header with its digest. When the digest matches the
    // file's, the text comes from the file and the payload in the monitor is not read.
    std::vector<std::string> heads;
    for (int i = 0; i < 11; ++i)
        heads.push_back(std::to_string(i) + " 512");
    EXPECT_EQ(fetches(), heads);

    // The same text again: all 11 files are written anew, the monitor not at all.
    for (int i = 0; i < 11; ++i)
        std::remove(dev::CreateExternalFilePath(kSerial, "RK119", i).c_str());
    world_.journal().start();
    ASSERT_CODE(kDeviceOk, control->setCALDataString(xml));
    // The digests in the monitor already match the new records, so no write is needed there,
    // although the files are gone.
    EXPECT_EQ(world_.journal().count("DxCtrlFSSetCalDataData"), 0);
    for (int i = 0; i < 11; ++i) {
        struct stat st {};
        EXPECT_EQ(stat(dev::CreateExternalFilePath(kSerial, "RK119", i).c_str(), &st), 0) << i;
    }

    // A change outside the modes: only record 0 goes to the monitor.
    const std::string otherUuid = device_test::SampleMonitorInfo(10, 6, 64, "u-2");
    world_.journal().start();
    ASSERT_CODE(kDeviceOk, control->setCALDataString(otherUuid));
    EXPECT_EQ(world_.journal().argsOf("DxCtrlFSSetCalDataData", 2).size(), 1u);
    // The search is tied to position 0, so this holds only for an index of exactly 0; "10 4096"
    // would not match.
    EXPECT_EQ(world_.journal().argsOf("DxCtrlFSSetCalDataData", 2).front().rfind("0 ", 0), 0u);
    EXPECT_CODE(kDeviceOk, control->getCALDataString(read));
    EXPECT_EQ(read, otherUuid);
}

TEST_F(CalDataTest, FilesThatDoNotMatchAreReadFromTheMonitor)
{
    Poco::SharedPtr<MonitorControl> control = install(multiRecordModel("RK120"));
    const std::string xml = device_test::SampleMonitorInfo(10, 3);
    ASSERT_CODE(kDeviceOk, control->setCALDataString(xml));
    // The damage functions below find their file through this lambda, which is captured by
    // reference and therefore has to outlive the cases.
    auto path = [](int i) { return dev::CreateExternalFilePath(kSerial, "RK120", i); };

    struct Case {
        const char* what;
        int index;
        std::function<void()> damage;
    };
    const std::vector<Case> cases = {
        {"missing", 1, [&] { std::remove(path(1).c_str()); }},
        {"shorter than its header", 2,
         [&] {
             const Bytes b = fileBytes(path(2));
             // 39 bytes end inside the digest, before the 41-byte header is complete.
             writeFile(path(2), Bytes(b.begin(), b.begin() + 39));
         }},
        {"a byte past its payload", 3,
         [&] {
             Bytes b = fileBytes(path(3));
             b.push_back(0);
             writeFile(path(3), b);
         }},
        {"another record's payload under this digest", 4,
         [&] {
             Bytes other = fileBytes(path(5));
             const Bytes own = fileBytes(path(4));
             // Bytes 8 to 39 are the digest. With record 4's own digest in place the head matches
             // the monitor, and only a digest taken over the deciphered text shows that the
             // payload is record 5's.
             std::copy(own.begin() + 8, own.begin() + 40, other.begin() + 8);
             writeFile(path(4), other);
         }},
        {"a payload that is no zlib stream", 6,
         [&] {
             Bytes b = fileBytes(path(6));
             // Byte 41 is the first one of the payload, so the zlib header itself is broken.
             b[41] ^= 0xFF;
             writeFile(path(6), b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Storing the same text again repairs the file damaged by the case before, while the
        // monitor already matches.
        ASSERT_CODE(kDeviceOk, control->setCALDataString(xml));
        c.damage();
        // Recording starts after the store and the damage, so that only the reads of
        // getCALDataString are counted.
        world_.journal().start();
        std::string read;
        EXPECT_CODE(kDeviceOk, control->getCALDataString(read));
        EXPECT_EQ(read, xml);
        const std::vector<std::string> f = fetches();
        ASSERT_EQ(f.size(), 13u); // 11 heads, then this record's head again and the whole record
        // Records are handled one after the other. For index 4, entries 0 to 4 are the first
        // heads, entry 5 is head 4 once more and entry 6 is the whole record.
        EXPECT_EQ(f[static_cast<std::size_t>(c.index) + 1], std::to_string(c.index) + " 512");
        EXPECT_NE(f[static_cast<std::size_t>(c.index) + 2].find(std::to_string(c.index) + " "), std::string::npos);
        EXPECT_NE(f[static_cast<std::size_t>(c.index) + 2], std::to_string(c.index) + " 512");
    }

    // Under another installation's key no file deciphers: every record comes from the monitor.
    ASSERT_CODE(kDeviceOk, control->setCALDataString(xml));
    // The files stay as they are and only the key changes, so the key has to be taken from its
    // file again for this to show.
    std::ofstream(keyPath(), std::ios::trunc) << std::string(32, 'a');
    world_.journal().start();
    std::string read;
    EXPECT_CODE(kDeviceOk, control->getCALDataString(read));
    EXPECT_EQ(read, xml);
    // Three reads for each of the 11 records: the head, the head again and the whole record.
    EXPECT_EQ(fetches().size(), 33u);
}

TEST_F(CalDataTest, MonitorRecordsMustHoldWhatTheirHeaderClaims)
{
    install(multiRecordModel("RK116"));
    const std::string xml = "<MonitorInfoModeData Version=\"2\" MinorVersion=\"0\"/>";
    const Bytes stream = tw::netagent::DeflateText(xml);
    // Builds a monitor record with little-endian lengths that can be made to lie about the stream.
    // The digest stays all zeros, and the case "as written" still succeeds: this read does not
    // compare the digest.
    auto record = [&](unsigned headerLength, std::uint32_t payload) {
        Bytes b(41 + stream.size(), 0);
        b[0] = 1;
        b[1] = static_cast<unsigned char>(headerLength);
        b[2] = static_cast<unsigned char>(headerLength >> 8);
        for (int i = 0; i < 4; ++i)
            b[3 + i] = static_cast<unsigned char>(payload >> (8 * i));
        std::copy(stream.begin(), stream.end(), b.begin() + 41);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        std::int32_t expected;
        std::string xml;
    };
    // The true payload length. In the last length case 0x10000 is added to it, so a reader that
    // used only the low 16 bits would see n again and accept the record.
    const std::uint32_t n = static_cast<std::uint32_t>(stream.size());
    // A payload of 4096 after a header of 41 would end at 4137, past the record's 4096 bytes. The
    // erased header counts as nothing stored, which gives code 0 and leaves the text alone.
    const std::vector<Case> cases = {
        {"as written", record(41, n), kDeviceOk, xml},
        {"header of 40", record(40, n), kDeviceFailure, "kept"},
        {"past the record", record(41, 4096), kDeviceFailure, "kept"},
        {"length above 16 bits", record(41, 0x10000 + n), kDeviceFailure, "kept"},
        {"erased", Bytes(41, 0xFF), kDeviceOk, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the start of the record is written, and each case replaces the header of the one
        // before.
        writeRaw("RK116", 3, c.bytes);
        std::string read = "kept";
        EXPECT_CODE(c.expected, dev::GetCALDataXMLStringByRecordIndexFromMonitor(kSerial, "RK116", 3, read));
        EXPECT_EQ(read, c.xml);
    }
}

TEST_F(CalDataTest, WritesThatCannotFinishLeaveTheMonitorAndRestoreTheKeyLock)
{
    // Ten modes, so there is something to store in each of the 11 records if the write were to get
    // that far.
    const std::string xml = device_test::SampleMonitorInfo(10, 10);
    struct Case {
        const char* what;
        std::string hooks;
        bool recordFolder;
        bool keyLockSet;
    };
    // Only the first call fails. The agent makes that one, so the test's own reading of the state
    // further down succeeds.
    const std::string failKeyRead =
        R"(<fault function="DxCtrlGetKeyLockState" call="1" code=")" + twqz_test::hexCode(DXC_E_FAILURE) + R"("/>)";
    const std::vector<Case> cases = {
        {"no record folder", "", false, true},
        {"the key-lock state cannot be read", failKeyRead, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelSpec model = multiRecordModel("RK119");
        // The state starts at 1, which is neither the 2 set during a write nor the usual 0, so a
        // restore to a fixed value would be noticed.
        model.value("KeyLockState", {{"default", "1"}});
        Poco::SharedPtr<MonitorControl> control = install(model, c.hooks);
        device_test::UseAdjustmentDataPath(c.recordFolder ? records_ : world_.root() + "/no such folder");
        EXPECT_CODE(kDeviceFailure, control->setCALDataString(xml));
        EXPECT_EQ(world_.journal().count("DxCtrlFSSetCalDataData"), 0);
        if (c.keyLockSet) {
            // The keys are locked before the missing folder is found out, so the old state has to
            // be put back on this failure path as well.
            EXPECT_EQ(world_.journal().argsOf("DxCtrlSetKeyLockState", 2), (std::vector<std::string>{"2", "1"}));
        } else {
            // Without the old state there would be nothing to put back, so the lock is not touched
            // at all.
            EXPECT_EQ(world_.journal().count("DxCtrlSetKeyLockState"), 0);
        }
        DxCtrlKeyLockState state = -1;
        EXPECT_CODE(DXC_OK, DxCtrlGetKeyLockState(kSerial, "RK119", &state));
        EXPECT_EQ(state, 1);
    }
}

TEST_F(CalDataTest, AMonitorNeverWrittenHasNoCALData)
{
    // Both blank forms have to count as empty. "erased" is the state of a newly installed world,
    // so only "zero" needs writing.
    for (const std::string fill : {"erased", "zero"}) {
        SCOPED_TRACE(fill);
        Poco::SharedPtr<MonitorControl> control = install(multiRecordModel("RK119"));
        if (fill == "zero")
            for (int i = 0; i < 11; ++i)
                writeRaw("RK119", i, Bytes(4096, 0));
        std::string text = "kept";
        // With several records, an empty store is a failure and clears the text; a single-record
        // monitor returns code 0 and keeps it.
        EXPECT_CODE(kDeviceFailure, control->getCALDataString(text));
        EXPECT_EQ(text, "");
    }
}

TEST(CalDataRecordsText, SplitAndJoinRoundTrip)
{
    // Ten modes fill records 1 to 10, three leave records 4 to 10 without one, and none leaves all
    // ten without.
    for (int modes : {10, 3, 0}) {
        SCOPED_TRACE(modes);
        const std::string xml = device_test::SampleMonitorInfo(modes, modes > 2 ? 2 : 0);
        std::vector<std::string> records;
        for (unsigned i = 0; i < 11; ++i)
            records.push_back(dev::CreateRecordsXMLStringByCALDataXMLString(xml, i));
        // Record 0 keeps the empty container with its version attributes, which marks where the
        // join has to put the modes back.
        EXPECT_EQ(records[0].find("<ColorMode>"), std::string::npos);
        EXPECT_NE(records[0].find(R"(<ColorModeSettings MinorVersion="1" Version="2"/>)"), std::string::npos);
        for (unsigned i = 1; i < 11; ++i) {
            // Poco's writer puts attributes in name order.
            EXPECT_TRUE(records[i].rfind(R"(<MonitorInfoModeData MinorVersion="1" Version="2">)", 0) == 0 ||
                        records[i] == R"(<MonitorInfoModeData MinorVersion="1" Version="2"/>)")
                << records[i];
            // Record i holds setting i - 1 and nothing else when there is no such setting.
            const bool hasMode = static_cast<int>(i) <= modes;
            // Record numbers run one ahead of the mode index: record 3 holds the mode with Index
            // 2.
            EXPECT_EQ(records[i].find("<Index>" + std::to_string(i - 1) + "</Index>") != std::string::npos, hasMode);
            if (!hasMode) { // never a result of another mode
                EXPECT_EQ(records[i], R"(<MonitorInfoModeData MinorVersion="1" Version="2"/>)");
            }
        }
        // Empty containers come back as empty-element tags.
        std::string expected = xml;
        for (const std::string tag : {"ColorModeSettings", "CalibrationModeResult"}) {
            const std::string pair = "></" + tag + ">";
            const std::size_t at = expected.find(pair);
            // An empty container has the quote of its last attribute right before the closing
            // bracket. In a filled one the bracket closes a child's tag, as in
            // </ColorMode></ColorModeSettings>, so that text is left as it is.
            if (at != std::string::npos && expected[at - 1] == '"')
                expected.replace(at, pair.size(), "/>");
        }
        // The join is compared as text, so the order of elements and attributes has to survive as
        // well.
        EXPECT_EQ(dev::CreateCALDataXMLStringByRecordsXMLString(records, 11), expected);
    }
    // Results go with the setting of their Index, wherever they stand.
    const std::string xml = device_test::SampleMonitorInfo(3, 2, 4, "u-1", true);
    // Record 2 holds the mode with Index 1 and must bring the result of that Index along; the mode
    // in record 3 has no result and must not receive another's.
    EXPECT_NE(dev::CreateRecordsXMLStringByCALDataXMLString(xml, 2).find("<ResultCode>101</ResultCode>"),
              std::string::npos);
    EXPECT_EQ(dev::CreateRecordsXMLStringByCALDataXMLString(xml, 3).find("ResultCode"), std::string::npos);
}

TEST(CalDataRecordsText, BadDocumentsAreRefused)
{
    // One mode more than records 1 to 10 can take.
    const std::string eleven = device_test::SampleMonitorInfo(11, 0);
    const std::string good = device_test::SampleMonitorInfo(2, 0);
    const std::vector<std::pair<std::string, std::string>> split = {
        {"eleven modes", eleven},
        {"not XML", "<MonitorInfo>"},
        {"no results", R"(<MonitorInfo><MonitorConfiguration><ColorModeSettings Version="1" MinorVersion="0"/>)"
                       R"(</MonitorConfiguration></MonitorInfo>)"},
        {"no version", R"(<MonitorInfo><MonitorConfiguration><ColorModeSettings MinorVersion="0"><ColorMode/>)"
                       R"(</ColorModeSettings></MonitorConfiguration><CalibrationModeResult/></MonitorInfo>)"},
        {"external entity", R"(<!DOCTYPE m [<!ENTITY e SYSTEM "file:///etc/passwd">]><MonitorInfo>&e;</MonitorInfo>)"},
    };
    for (const auto& [what, text] : split) {
        SCOPED_TRACE(what);
        // Record 1 could be cut from some of these texts, the one with eleven modes for instance,
        // but the document is refused as a whole.
        EXPECT_THROW(dev::CreateRecordsXMLStringByCALDataXMLString(text, 1), Poco::Exception);
    }
    // The last record is 10, so index 11 is refused even for a good document.
    EXPECT_THROW(dev::CreateRecordsXMLStringByCALDataXMLString(good, 11), Poco::Exception);
    // Only record 0 is filled at first; the other ten are empty strings, which are not XML.
    std::vector<std::string> records(11);
    records[0] = dev::CreateRecordsXMLStringByCALDataXMLString(good, 0);
    EXPECT_THROW(dev::CreateCALDataXMLStringByRecordsXMLString(records, 11), Poco::Exception); // empty texts
    for (unsigned i = 1; i < 11; ++i)
        records[i] = dev::CreateRecordsXMLStringByCALDataXMLString(good, i);
    // The count must be 11; here it also exceeds the number of texts in the vector.
    EXPECT_THROW(dev::CreateCALDataXMLStringByRecordsXMLString(records, 12), Poco::Exception);
    // Well-formed XML is not enough: the root element has to be the one expected for a mode
    // record.
    records[5] = "<Other/>";
    EXPECT_THROW(dev::CreateCALDataXMLStringByRecordsXMLString(records, 11), Poco::Exception);
}

TEST(CalDataRecordsText, FlagMasksAndNames)
{
    const std::vector<signed char> flags = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    // Flags 0 to 9 go to bits 0 to 9, but flag 10 goes to bit 15: flags 0, 2 and 10 give 1 + 4 +
    // 0x8000 = 0x8005.
    EXPECT_EQ(dev::CreateSelfTargetEnableFlagsCombination(flags), 0x8005);
    // Only the value 1 sets a bit; 2 and -1 do not, which leaves bit 2 alone.
    EXPECT_EQ(dev::CreateSelfTargetEnableFlagsCombination({2, -1, 1}), 0x0004);
    // The twelfth flag is ignored: bits 0 to 9 give 0x3FF, and flag 10 adds 0x8000.
    EXPECT_EQ(dev::CreateSelfTargetEnableFlagsCombination(std::vector<signed char>(12, 1)), 0x83FF);
    signed char enables[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    dev::GetTargetEnablesSettingWithSelfTargetEnableFlagsCombination(0x8005, enables);
    EXPECT_EQ(std::vector<signed char>(enables, enables + 11), flags);
    signed char kept[11] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    dev::GetTargetEnablesSettingWithSelfTargetEnableFlagsCombination(0x0002, kept);
    // A set bit writes 1 and a clear bit leaves the entry alone, so a caller who wants zeros has
    // to fill the array first.
    EXPECT_EQ(std::vector<signed char>(kept, kept + 11), (std::vector<signed char>{5, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5}));
    // 0 and 5 are valid settings; the values just outside them, 6 and -1, give 0.
    for (const auto& [value, expected] : std::vector<std::pair<int, int>>{{0, 100}, {5, 150}, {6, 0}, {-1, 0}})
        EXPECT_EQ(dev::GetHLGSystemGammaValue(value), expected) << value;

    for (const std::string product : {"RK119", "RK120", "RK116"})
        EXPECT_TRUE(dev::SupportsMultiRecord(product) && dev::Supports10bitLut(product) && dev::SupportsHDR(product));
    // The lower-case name is refused, so product names are compared with regard to case.
    for (const std::string product : {"RK111", "RK122", "rk119", ""})
        EXPECT_FALSE(dev::SupportsMultiRecord(product) || dev::Supports10bitLut(product) || dev::SupportsHDR(product));
    EXPECT_EQ(dev::GetRecordCount(), 11);

    // The monitor's identity cannot lead out of the record folder.
    device_test::UseAdjustmentDataPath("/records");
    EXPECT_EQ(dev::CreateExternalFilePath("1234", "RK119", 3), "/records/RK1191234Adjustmentdata3");
    // A slash or dots in serial or product could point to another folder, so no path is made and
    // the result is empty.
    EXPECT_EQ(dev::CreateExternalFilePath("../..", "/x", 0), "");
    // The explicit length keeps the zero byte in the string; a plain literal would end before it
    // and look like the product RK.
    EXPECT_EQ(dev::CreateExternalFilePath("1234", std::string("RK\0", 3), 0), "");
    EXPECT_EQ(dev::CreateExternalFilePath("1234", "RK119", -1), "");
    device_test::UseAdjustmentDataPath("");
}
