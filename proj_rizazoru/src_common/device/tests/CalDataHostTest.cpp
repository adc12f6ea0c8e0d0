// CAL data the agent stores, as a front end reads it through the core host and the procs plug-in's
// CAL-data commands, and records a front end writes, as the agent reads them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "CoreProcess.h"
#include "device/CalDataLocations.h"
#include "device/CalDataRecords.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControlUnsupportSelf.h"
#include "tests/AdjustmentDataOption.h"
#include "tests/HostFrontEnd.h"
#include "tests/SampleMonitorInfo.h"
#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/TempDir.h"
#include "utils/SHA256.h"
#include "utils/ZlibText.h"
#include "vora/FlexByteArray.h"

namespace dev = tw::netagent::device;
using Bytes = std::vector<unsigned char>;

namespace {

// The serials tie the two ends together: the world gives the first to an RK119 with 11 records and
// the second to an RK111 with one, and agent and front end both address the monitors by them.
constexpr const char* kMultiSerial = "40000001";
constexpr const char* kSingleSerial = "20000001";

struct Reply {
    std::string name;
    Bytes bytes;
};

// Turns CAL-data commands into plain calls: it lays out the arguments in the order a command
// takes, works out the name its reply will carry and checks the result code at the head of the
// reply.
class FrontEnd {
public:
    explicit FrontEnd(unsigned short port) : host_(port) {}

    Bytes call(const std::string& command, const vora::FlexByteArray& args, const std::string& reply)
    {
        return host_.call(command, args, reply);
    }

    // The data of a numbered record (or of record 0 with index -1), or its digest.
    Bytes record(const std::string& serial, const std::string& product, int index, bool digest = false)
    {
        // Product comes before serial in the arguments but after it in the reply name below. The
        // record index follows the bool and is left out for index -1.
        vora::FlexByteArray args;
        args.writeString(product);
        args.writeString(serial);
        args.writeBool(false);
        if (index >= 0)
            args.writeInt(index);
        // A negative index is tested first, so digest has no effect together with -1.
        const std::string command = index < 0 ? "FlexTWGetCALData"
                                    : digest  ? "FlexTWGetCALDataHashValuebyRecordIndex"
                                              : "FlexTWGetCALDatabyRecordIndex";
        // For record 3 of the RK119 this gives ReturnFlexTWGetCALDatabyRecordIndex40000001RK1193.
        std::string reply = "Return" + command + serial + product;
        if (index >= 0)
            reply += std::to_string(index);
        const Bytes answer = call(command, args, reply);
        vora::FlexByteArray r(answer.data(), static_cast<unsigned>(answer.size()));
        EXPECT_EQ(r.readInt(), 0) << command;
        if (index >= 0) {
            EXPECT_EQ(r.readInt(), index);
        }
        // A data reply gives a length and then the bytes. A digest reply has no length, so
        // whatever is left after the code and the echoed index is the digest.
        const unsigned n = digest ? static_cast<unsigned>(r.bytesAvailable()) : static_cast<unsigned>(r.readInt());
        Bytes bytes(n);
        if (n) {
            EXPECT_TRUE(r.readBytes(bytes.data(), n));
        }
        return bytes;
    }

    // Writes a numbered record, or record 0 with index -1 (no digest then).
    void writeRecord(const std::string& serial, const std::string& product, int index, const Bytes& hash,
                     const Bytes& data)
    {
        const std::string command = index >= 0 ? "FlexTWSetCALDatabyRecordIndex" : "FlexTWSetCALData";
        vora::FlexByteArray args;
        args.writeString(product);
        args.writeString(serial);
        // A numbered write puts index, bool and raw digest ahead of the data. No length precedes
        // the digest, so hash must have its full 32 bytes. Record 0 has neither index nor digest
        // and sends its bool after the data instead.
        if (index >= 0) {
            args.writeInt(index);
            args.writeBool(false);
            args.writeBytes(hash.data(), static_cast<unsigned>(hash.size()));
        }
        args.writeInt(static_cast<int>(data.size()));
        args.writeBytes(data.data(), static_cast<unsigned>(data.size()));
        if (index < 0)
            args.writeBool(false);
        const std::string reply = "Return" + command + serial + product + (index >= 0 ? std::to_string(index) : "");
        const Bytes answer = call(command, args, reply);
        vora::FlexByteArray r(answer.data(), static_cast<unsigned>(answer.size()));
        EXPECT_EQ(r.readInt(), 0) << command;
    }

private:
    device_test::HostFrontEnd host_;
};

Bytes digestOf(const std::string& text)
{
    // 32 bytes is the size of a SHA-256 digest. It is taken over the plain record text, not over
    // the deflated bytes.
    Bytes digest(32);
    tw::netagent::SHA256::get(digest.data(), text.data(), text.size());
    return digest;
}

std::string inflate(const Bytes& bytes) { return tw::netagent::InflateText(bytes.data(), bytes.size()); }

} // namespace

TEST(CalDataHost, FrontEndAndAgentReadWhatTheOtherWrote)
{
    const std::map<std::string, std::string> plugins = {{"20-procs.so", TW_PROCS_MODULE}};
    CoreProcess core(plugins);
    // Declared outside the block so that the folder outlives the simulated world that lives in it.
    twqz_test::TempDir dir;
    {
        twqz_test::SimWorld sim(dir.path());
        twqz_test::WorldBuilder b;
        b.model(twqz_test::ModelSpec("RK119", R"(modes="preset" presets="7 28" calRecordSize="4096" calRecords="11")")
                    .features("CalData KeyLockSetting"));
        b.model(twqz_test::ModelSpec("RK111", R"(modes="colour" modeCount="4" calRecordSize="2048" calRecords="1")")
                    .features("CalData KeyLockSetting"));
        b.display(1, 0, 1920, 1200, true).display(2, 1920, 1920, 1200);
        b.monitor(kMultiSerial, "RK119", 1).monitor(kSingleSerial, "RK111", 2);
        // The world goes into the core's simulation folder before the core starts, so that the
        // controllers in this process and the plug-in in the core work on the same monitors.
        sim.installAt(core.simFolder(), b.xml());
        sim.setEnv("TWQZ_COMMON_DATA_DIR", dir.path() + "/common");
        device_test::UseAdjustmentDataPath(sim.setFolder("TWQZ_TEST_RECORDS", "records"));
        const unsigned short port = core.start();
        ASSERT_NE(port, 0) << core.output();
        FrontEnd front(port);

        // Eleven records: the front end sees each record's text and digest.
        Poco::SharedPtr<dev::MonitorControl> multi = new dev::MonitorControlUnsupportSelf(kMultiSerial, "RK119");
        const std::string xml = device_test::SampleMonitorInfo(10, 10, 16);
        ASSERT_CODE(dev::kDeviceOk, multi->setCALDataString(xml));
        for (int i = 0; i < dev::GetRecordCount(); ++i) {
            SCOPED_TRACE(i);
            const std::string record = dev::CreateRecordsXMLStringByCALDataXMLString(xml, static_cast<unsigned>(i));
            EXPECT_EQ(inflate(front.record(kMultiSerial, "RK119", i)), record);
            EXPECT_EQ(front.record(kMultiSerial, "RK119", i, true), digestOf(record));
        }
        // Records the front end writes are what the agent reads.
        const std::string other = device_test::SampleMonitorInfo(7, 3, 8, "u-front");
        for (int i = 0; i < dev::GetRecordCount(); ++i) {
            // This text has 7 modes, so records 8 to 10 hold an empty mode element. They are
            // written all the same, or modes of the first text would survive there.
            const std::string record = dev::CreateRecordsXMLStringByCALDataXMLString(other, static_cast<unsigned>(i));
            front.writeRecord(kMultiSerial, "RK119", i, digestOf(record), tw::netagent::DeflateText(record));
        }
        std::string read;
        EXPECT_CODE(dev::kDeviceOk, multi->getCALDataString(read));
        // The record files still hold the first text. Where their digest no longer matches the one
        // in the monitor, the agent has to take the record from the monitor.
        EXPECT_EQ(read, other);

        // One record: the front end's block inflates to the text, and the agent reads the front end's block.
        Poco::SharedPtr<dev::MonitorControl> single = new dev::MonitorControlUnsupportSelf(kSingleSerial, "RK111");
        ASSERT_CODE(dev::kDeviceOk, single->setCALDataString(xml));
        EXPECT_EQ(inflate(front.record(kSingleSerial, "RK111", -1)), xml);
        const std::string small = device_test::SampleMonitorInfo(2, 1, 4, "u-single");
        front.writeRecord(kSingleSerial, "RK111", -1, {}, tw::netagent::DeflateText(small));
        EXPECT_CODE(dev::kDeviceOk, single->getCALDataString(read));
        EXPECT_EQ(read, small);
        // The path outlives the objects of this test, so it is cleared for tests that run later in
        // the process.
        device_test::UseAdjustmentDataPath("");
    }
    // The block has closed, so the front end, both controllers and the world are gone before the
    // core is stopped.
    EXPECT_EQ(core.stop(), 0);
}
