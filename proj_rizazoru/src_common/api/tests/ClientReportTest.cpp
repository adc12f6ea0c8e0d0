/*
 * Checks client-report requests and answers against a simulated set of monitors. The request tests
 * install a world, name a serial and product, let getMonitorInfo() collect, and then compare the
 * returned code, the collected fields or the XML text. The world has to be installed before the
 * collection, which reads the monitor from it. The answer test needs no world: it parses short XML
 * texts and reads back the mapped type number and the PC part.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "api/ClientReportRequest.h"
#include "api/ClientReportResponse.h"
#include "config/tests/ConfigFixture.h"
#include "device/DeviceResultCodes.h"
#include "dxc/DxcResultCodes.h"
#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

using tw::netagent::api::ClientReportRequest;
using tw::netagent::api::ClientReportResponse;

// Monitor control's world: RK122 "10000001", RK119 "20000001" (preset modes, no self-calibration), RK101 "30000001"
// (no controller).
twqz_test::WorldBuilder reportWorld()
{
    twqz_test::WorldBuilder world = twqz_test::WorldBuilder::monitorControl();
    world.model(twqz_test::ModelSpec("RK119", R"(modes="preset" presets="7 28" calRecordSize="4096" calRecords="11")")
                    .features("FirmwareVersion CalData"));
    return world;
}

class ClientReportTest : public ConfigFixture {
protected:
    // world_ belongs to the base fixture, which is constructed before the members of this class,
    // so its root exists when sim_ takes it.
    ClientReportTest() : sim_(world_.root()) {}

    void install(twqz_test::WorldBuilder world) { sim_.install(world); }

    bool has(const std::string& xml, const std::string& part) const { return xml.find(part) != std::string::npos; }

    twqz_test::SimWorld sim_;
};

TEST_F(ClientReportTest, EachTypeWritesItsTypeTextAndItsPartsOfThePCAndMonitor)
{
    install(reportWorld());
    struct Case {
        ClientReportRequest::RequestType type;
        const char* serial;
        const char* text;
        bool monitor, usage, firmware, detail, fullPC;
        // This monitor holds no CAL data: the detailed reports end there, with the details before kept.
        std::int32_t code;
    };
    const std::int32_t noCalData = tw::netagent::device::kDeviceFailure;
    // The last case casts 9 to a request type: its type text is empty, yet the report still has
    // the full PC part and the monitor's serial, has no readings, and collecting returns 0.
    // CommandSetA is the one case without the PC's Name.
    const Case cases[] = {
        {ClientReportRequest::PCInfo, "", "PCInfo", false, false, false, false, true, 0},
        {ClientReportRequest::PCInfo, "20000001", "PCInfo", true, false, false, false, true, 0},
        {ClientReportRequest::SimpleMonitorInfo, "20000001", "SimpleMonitorInfo", true, true, true, false, true, 0},
        {ClientReportRequest::DetailMonitorInfo, "20000001", "DetailMonitorInfo", true, true, true, true, true,
         noCalData},
        {ClientReportRequest::CommandSetA, "20000001", "CommandSetA", true, true, false, false, false, 0},
        {ClientReportRequest::CommandSetB, "20000001", "CommandSetB", true, true, true, true, true, noCalData},
        {static_cast<ClientReportRequest::RequestType>(9), "20000001", "", true, false, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.serial);
        // An empty serial goes with an empty product; that request describes the PC alone.
        ClientReportRequest request(c.type, c.serial, *c.serial ? "RK119" : "");
        EXPECT_EQ(request.typeString(), c.text);
        // Collecting comes before writing the XML, which shows what was collected. For
        // DetailMonitorInfo the code is a failure, and the usage time, firmware and screen
        // resolution must still appear below.
        EXPECT_EQ(request.getMonitorInfo(), c.code);
        const std::string xml = request.createXMLString();
        EXPECT_TRUE(has(xml, std::string("<Report Version=\"1\" Type=\"") + c.text + "\">")) << xml;
        EXPECT_EQ(has(xml, "<Name>"), c.fullPC);
        // The part searched for has no closing bracket, so attributes on the element do not
        // matter. It is expected for all types, CommandSetA included.
        EXPECT_TRUE(has(xml, "<PCCode"));
        EXPECT_TRUE(has(xml, "<RizAzoruVersion>1.0.13.0</RizAzoruVersion>"));
        EXPECT_EQ(has(xml, "<MonitorSerial>20000001</MonitorSerial>"), c.monitor);
        EXPECT_EQ(has(xml, "<CurrentUsageTime>"), c.usage);
        EXPECT_EQ(has(xml, "<FirmwareVersion>"), c.firmware);
        EXPECT_EQ(has(xml, "<ScreenResolution>"), c.detail);
        EXPECT_EQ(has(xml, "<InputPort>"), c.detail);
        EXPECT_TRUE(has(xml, "<Updated TimezoneOffset=\""));
    }
}

TEST_F(ClientReportTest, AFailingCallEndsTheCollectionAndKeepsWhatCameBefore)
{
    const std::int32_t failure = DXC_E_TOO_SMALL;
    const std::int32_t successAnyway = DXC_E_TIMEOUT;
    // The two faults differ in effect: after the timeout on the usage time the collection goes on
    // and keeps that value, while the failure on the firmware version ends it.
    install(reportWorld().fault("DxCtrlGetUsageTime", 1, successAnyway).fault("DxCtrlGetFirmwareVersion", 1, failure));
    ClientReportRequest request(ClientReportRequest::DetailMonitorInfo, "20000001", "RK119");
    EXPECT_CODE(failure, request.getMonitorInfo());
    EXPECT_TRUE(request.monitor.CurrentUsageTime.present);
    EXPECT_TRUE(request.monitor.CurrentColorMode.present);
    // The width is collected after the firmware version, so it must be absent here.
    EXPECT_FALSE(request.monitor.Width.present);
    bool logged = false;
    for (const std::string& line : logLines())
        logged |= line == "[Error]\t=======getMonitorInfo======= [" + std::to_string(failure) + "] ";
    EXPECT_TRUE(logged);

    // Without a controller the collection ends before its first reading, so not even the usage
    // time is present.
    ClientReportRequest noController(ClientReportRequest::SimpleMonitorInfo, "30000001", "RK101");
    EXPECT_CODE(tw::netagent::device::kDeviceNoController, noController.getMonitorInfo());
    EXPECT_FALSE(noController.monitor.CurrentUsageTime.present);
}

TEST_F(ClientReportTest, TheResponseTypeIsMappedExactlyAndIncompleteCommonTagsAreRead)
{
    struct Case {
        const char* type;
        int expected;
    };
    // The match is case-sensitive: "CommandSetB" gives 2, but "commandsetb" falls to 3, as does an
    // empty type.
    const Case cases[] = {{"PCInfo", 0}, {"CommandSetA", 1}, {"CommandSetB", 2}, {"commandsetb", 3}, {"", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ClientReportResponse response;
        ASSERT_TRUE(response.parseXMLString(std::string("<Answer Type=\"") + c.type +
                                            "\"><Value><PCInfo><PollingInterval>30</PollingInterval></PCInfo>"
                                            "</Value></Answer>"));
        EXPECT_EQ(response.type.value, c.expected);
        EXPECT_TRUE(response.hasPCInfo);
        EXPECT_EQ(response.pcInfo.PollingInterval.value, 30u);
        EXPECT_FALSE(response.hasRemoteCommand);
    }
    // A missing Type attribute gives the same 3 as an unknown one, and a text without any of the
    // parts still parses successfully.
    ClientReportResponse bare;
    EXPECT_TRUE(bare.parseXMLString("<Report/>"));
    EXPECT_EQ(bare.type.value, 3);
    EXPECT_FALSE(bare.hasPCInfo);
}

} // namespace
