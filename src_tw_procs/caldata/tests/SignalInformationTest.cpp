// "FlexTWGetSignalInformation": usage time, and per input port the resolution, signal information and info frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "caldata/tests/SelfCalDetailWorld.h"
#include "dxc/DxCtrl.h"
#include "sim/World.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// Starts from 24 zero bytes and copies each value over the four bytes at its offset, so {{8, 1}}
// fills bytes 8 to 11. Offsets must lie in 0..20, since nothing checks them before the copy.
std::vector<uint8_t> record(const std::vector<std::pair<int, int32_t>>& fields)
{
    std::vector<uint8_t> bytes(24, 0);
    for (const auto& f : fields)
        std::memcpy(bytes.data() + f.first, &f.second, 4);
    return bytes;
}

struct Port {
    int32_t port = 0;
    int32_t resolution = 0;
    std::vector<int32_t> size;
    int32_t information = 0;
    std::vector<double> value;
    int32_t frame = 0;
    std::vector<int32_t> frameFields;
};

struct SignalReply {
    int32_t usage = 0;
    std::vector<Port> ports;
};

// Reads the reply strictly in sequence: usage time, port count, then one variable-length block per
// port. Each result code decides whether its values follow, so one wrong branch would shift
// everything read after it.
SignalReply decode(const FrameRecorder::Message& m)
{
    SignalReply r;
    vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    r.usage = b.readInt();
    const int32_t n = b.readInt();
    for (int32_t i = 0; i < n; ++i) {
        Port p;
        p.port = b.readInt();
        p.resolution = b.readInt();
        // A negative code is followed directly by the next part. The braces guarantee
        // left-to-right reads, so the first integer in the message lands in size[0].
        if (p.resolution >= 0)
            p.size = {b.readInt(), b.readInt()};
        p.information = b.readInt();
        if (p.information >= 0)
            p.value = {b.readDouble()};
        p.frame = b.readInt();
        if (p.frame >= 0)
            for (int k = 0; k < 5; ++k)
                p.frameFields.push_back(b.readInt());
        r.ports.push_back(p);
    }
    // Leftover bytes mean that the layout read here differs from the one sent.
    EXPECT_EQ(b.bytesAvailable(), 0u);
    return r;
}

} // namespace

class SignalInformation : public SelfCalDetailWorld {
protected:
    // Shared setup for both tests. The last argument of the resolution and information setters is
    // the position in the port list, not the port number: position 1 belongs to port 3. Only that
    // position gets a signal information record.
    void threePorts(const char* serial)
    {
        auto m = world_->monitor(serial);
        m->set("InputPorts", {1, 3, 5});
        m->setNumber("InputPortCount", 3);
        m->set("SignalResolution", {3840, 2160}, 0);
        m->set("SignalResolution", {1920, 1080}, 1);
        m->set("SignalResolution", {1280, 720}, 2);
        m->setBytes("SignalInformation", record({{8, 1}}), 1);
        // The reply is expected to carry the first of these two numbers, 4321.
        m->set("UsageTime", {4321, 7});
    }
};

TEST_F(SignalInformation, EveryPortWithItsSignalAndTheSelectedPortRestored)
{
    threePorts(kMultiS);
    // The reply orders these fields differently from the record: offsets 8, 12, 16, 4 and 20 give
    // 10, 7, 8, 1, 2.
    world_->monitor(kMultiS)->setBytes("SignalInfoFrame", record({{4, 1}, {8, 10}, {12, 7}, {16, 8}, {20, 2}}));
    // Selected before the journal starts, so this call is not among the recorded selections. Port
    // 3 is the one the command has to put back at the end.
    ASSERT_EQ(DxCtrlSetTargetSelectionInputPort(kMultiS, kMultiP, 3), DXC_OK);
    startJournal();
    auto m = offer("FlexTWGetSignalInformation", monitorArgs(kMultiS, kMultiP));
    EXPECT_EQ(m.name, "ReturnFlexTWGetSignalInformation50000001RK114");
    SignalReply r = decode(m);
    EXPECT_EQ(r.usage, 4321);
    ASSERT_EQ(r.ports.size(), 3u);
    const int32_t ports[3] = {1, 3, 5};
    const std::vector<int32_t> sizes[3] = {{3840, 2160}, {1920, 1080}, {1280, 720}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.ports[i].port, ports[i]);
        EXPECT_EQ(r.ports[i].resolution, 0);
        EXPECT_EQ(r.ports[i].size, sizes[i]);
        EXPECT_EQ(r.ports[i].information, 0);
        EXPECT_EQ(r.ports[i].value.size(), 1u);
        EXPECT_EQ(r.ports[i].frame, 0);
    }
    // Bit depth, the fields at 12 and 16, input range, EOTF.
    EXPECT_EQ(r.ports[0].frameFields, (std::vector<int32_t>{10, 7, 8, 1, 2}));
    // Signal information marking the info frame meaningless.
    EXPECT_EQ(r.ports[1].frameFields, (std::vector<int32_t>{-1, -1, 8, -1, 2}));
    // Port 5 has no signal information record of its own, so its info frame comes through in full
    // like that of port 1.
    EXPECT_EQ(r.ports[2].frameFields, (std::vector<int32_t>{10, 7, 8, 1, 2}));

    // Each port selected in turn, then the one selected before.
    std::vector<std::string> selections;
    // Keeps the part before the tab, which holds the arguments; a line without a tab is kept
    // whole.
    for (const std::string& line : callsOf("DxCtrlSetTargetSelectionInputPort"))
        selections.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(selections, (std::vector<std::string>{"50000001 RK114 1", "50000001 RK114 3", "50000001 RK114 5",
                                                    "50000001 RK114 3"}));
    // Starts at a value other than 3, so the last check cannot pass unless the getter wrote the
    // port.
    DxCtrlInputPort selected = 0;
    ASSERT_EQ(DxCtrlGetTargetSelectionInputPort(kMultiS, kMultiP, &selected), DXC_OK);
    EXPECT_EQ(selected, 3);
}

TEST_F(SignalInformation, UnsupportedOrFailedPartsCarryTheirResultWithoutValues)
{
    threePorts(kOtherS);
    // The number picks the call that fails. With one call per port, the second resolution read
    // belongs to ports[1] and the third information read to ports[2].
    world_->addFault({"DxCtrlGetSignalResolution", 2, static_cast<int32_t>(vora::kErrorGeneral)});
    world_->addFault({"DxCtrlGetSignalInformation", 3, static_cast<int32_t>(vora::kErrorGeneral)});
    startJournal();
    SignalReply r = decode(offer("FlexTWGetSignalInformation", monitorArgs(kOtherS, kOtherP)));
    ASSERT_EQ(r.ports.size(), 3u);
    for (const Port& p : r.ports) {
        // No info frame on this model, and no target selection to move.
        EXPECT_CODE(vora::kErrorInvalidConnection, p.frame);
        EXPECT_TRUE(p.frameFields.empty());
    }
    EXPECT_CODE(vora::kErrorGeneral, r.ports[1].resolution);
    EXPECT_TRUE(r.ports[1].size.empty());
    EXPECT_CODE(vora::kErrorGeneral, r.ports[2].information);
    EXPECT_TRUE(r.ports[2].value.empty());
    // A failure at one port must leave the values of the others in place.
    EXPECT_EQ(r.ports[0].size, (std::vector<int32_t>{3840, 2160}));
    EXPECT_TRUE(callsOf("DxCtrlSetTargetSelectionInputPort").empty());

    // No ports to read: usage time and count 0.
    world_->clearFaults();
    // The earlier faults are gone, so just these two act: without a port list there is nothing to
    // loop over, and the failed usage time is reported as 0.
    world_->addFault({"DxCtrlGetInputPorts", 1, static_cast<int32_t>(vora::kErrorGeneral)});
    world_->addFault({"DxCtrlGetUsageTime", 1, static_cast<int32_t>(vora::kErrorGeneral)});
    auto m = offer("FlexTWGetSignalInformation", monitorArgs(kOtherS, kOtherP));
    r = decode(m);
    EXPECT_EQ(r.usage, 0);
    EXPECT_TRUE(r.ports.empty());
    // Two 4-byte integers, usage time and port count, with nothing after them.
    EXPECT_EQ(m.bytes.size(), 8u);
}
