/*
 * Puts a server, one authorized client and a simulated world of monitors under each test, and
 * gives the tests ways to talk to that server. The world is installed when the fixture is
 * constructed, before SetUp starts the server and connects. Requests go out through the client,
 * and the library calls they cause collect in the world's journal. That journal is shared by the
 * whole test, so taking it also empties it, and each check sees only calls made since the last
 * one.
 */
#include "MonitorCommandFixture.h"

#include "dxc/DxCtrl.h"
#include "sim/Hooks.h"

namespace monitor_test {

const char* const kFullS = "10000001";
const char* const kFullP = "RK122";
const char* const kLut8S = "20000001";
const char* const kLut8P = "RK119";
const char* const kBareS = "30000001";
const char* const kBareP = "RK101";

namespace {

twqz_test::WorldBuilder world()
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::monitorControl().journal();
    b.modelOf("RK122")
        .set("presets", "3 4 7 10 12 18 19 20 21 28 29 30 32 34")
        .addFeatures("Candela MaxCandela Flavor 6ColorsHue 6ColorsSaturation 6ColorsLightness BlackLevel "
                     "ColorTemperatureIndex GammaIndex GamutIndex Clipping HLGSystemGamma HLGSystemGammaClipping "
                     "SystemChromaticity ColorDisable KeyLockSetting TimeoutKeyLock SensorMeasurementRect "
                     "SelfCalibrationSchedule SelfCalibrationScheduleV2 CalibrationAlertTime CalibrationExecutionTime "
                     "SelfCalibrationLegacy");
    b.model(twqz_test::ModelSpec("RK119",
                                 R"(modes="preset" presets="7 10 12 28" width="1920" height="1200" lut8="256" )"
                                 R"(matrices="1" grid="9" calRecordSize="1024" calRecords="1" selfTargets="4")")
                .luminance("0 100", "25 360")
                .features("Brightness Contrast Gain ColorMatrix LUT 6ColorsHue 6ColorsSaturation 6ColorsLightness "
                          "SystemChromaticity ColorDisable KeyLockSetting")
                .value("Gain", R"(max="4294967295" default="4294967295 0 0")"));
    return b;
}

} // namespace

MonitorCommandTest::MonitorCommandTest() { world_ = sim_.install(world()); }

void MonitorCommandTest::SetUp()
{
    DxCtrlRelease();
    unsigned short port = start();
    ASSERT_NE(port, 0);
    client_ = std::make_unique<server_test::TestClient>(port);
    ASSERT_TRUE(client_->authorize());
    // Calls made while starting and authorizing are dropped, so the first takeJournal of a test
    // holds only that test's own calls.
    world_->hooks().clearJournal();
}

void MonitorCommandTest::TearDown()
{
    // The client goes before the server it is connected to, and the library is released only after
    // the server has stopped.
    client_.reset();
    stop();
    DxCtrlRelease();
}

std::vector<std::string> MonitorCommandTest::takeJournal()
{
    std::vector<std::string> lines;
    for (const std::string& line : world_->hooks().journal()) {
        std::string::size_type at = line.find("DxCtrl");
        // Text before the function name is cut off; a line without "DxCtrl" is kept whole.
        lines.push_back(at == std::string::npos ? line : line.substr(at));
    }
    world_->hooks().clearJournal();
    return lines;
}

std::vector<std::string> MonitorCommandTest::ask(const std::vector<std::string>& request)
{
    client_->sendStrings(request);
    return client_->nextStrings();
}

bool MonitorCommandTest::askBytes(const std::string& command, const vora::FlexByteArray& arguments,
                                  std::string& replyName, vora::FlexByteArray& reply)
{
    client_->sendBytes(command, arguments);
    std::vector<unsigned char> bytes;
    // On failure the caller's reply array is left as it was.
    if (!client_->nextBytes(replyName, bytes))
        return false;
    reply = vora::FlexByteArray(bytes.data(), static_cast<unsigned int>(bytes.size()));
    return true;
}

bool MonitorCommandTest::nothingAnswered()
{
    vora::FlexByteArray payload;
    payload.writeString("sentinel");
    // This request must be the last one sent, and its answer is consumed here, so the connection
    // can be used again afterwards.
    client_->sendBytes("FlexEcho", payload);
    std::string name;
    std::vector<unsigned char> bytes;
    return client_->nextBytes(name, bytes) && name == "ReturnFlexEcho";
}

vora::FlexByteArray monitorArgs(const std::string& serial, const std::string& product)
{
    vora::FlexByteArray a;
    a.writeString(serial);
    a.writeString(product);
    return a;
}

} // namespace monitor_test
