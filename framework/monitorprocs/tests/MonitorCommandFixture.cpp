#include "MonitorCommandFixture.h"

#include <filesystem>
#include <fstream>

#include "dxc/DxCtrl.h"
#include "sim/Hooks.h"
#include "sim/MonitorState.h"

namespace monitor_test {

const char* const kFullS = "10000001";
const char* const kFullP = "RK122";
const char* const kLut8S = "20000001";
const char* const kLut8P = "RK119";
const char* const kBareS = "30000001";
const char* const kBareP = "RK101";

namespace {

const char* kWorld = R"(<?xml version="1.0" encoding="UTF-8"?>
<world version="1">
  <time scale="0" measurementMs="0"/>
  <noise seed="1"/>
  <hooks journal="1"/>
  <models>
    <model product="RK122" modes="preset" presets="3 4 7 10 12 18 19 20 21 28 29 30 32 34"
           width="3840" height="2160" lut8="256" lut10="1024" frontLUT="1024" matrices="3" grid="9"
           calRecordSize="4096" calRecords="1" selfTargets="10" selfIndexCount="5" selfCalLUT="1024"
           selfCalDurationMs="60000">
      <primaries red="0.6800 0.3150" green="0.2650 0.6900" blue="0.1500 0.0550" white="0.3130 0.3290"/>
      <luminance steps="0 50 100" cd="30 230 520"/>
      <sensor device="304" x="3720" y="0" width="120" height="120"/>
      <features>Brightness Contrast Candela MaxCandela Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT
        Flavor 6ColorsHue 6ColorsSaturation 6ColorsLightness BlackLevel ColorTemperatureIndex GammaIndex
        GamutIndex Clipping HLGSystemGamma HLGSystemGammaClipping SystemChromaticity ColorDisable
        KeyLockSetting TimeoutKeyLock SensorMeasurementRect SelfCalibration SelfCalibrationV5
        SelfCalibrationSchedule SelfCalibrationScheduleV2 CalibrationAlertTime CalibrationExecutionTime
        SelfCalibrationLegacy</features>
    </model>
    <model product="RK119" modes="preset" presets="7 10 12 28" width="1920" height="1200" lut8="256"
           matrices="1" grid="9" calRecordSize="1024" calRecords="1" selfTargets="4">
      <luminance steps="0 100" cd="25 360"/>
      <features>Brightness Contrast Gain ColorMatrix LUT 6ColorsHue 6ColorsSaturation 6ColorsLightness
        SystemChromaticity ColorDisable KeyLockSetting</features>
      <value name="Gain" max="4294967295" default="4294967295 0 0"/>
    </model>
    <model product="RK101" modes="colour" modeCount="1" width="1920" height="1080">
      <features></features>
    </model>
  </models>
  <displays>
    <display id="1" x="0" y="0" width="1920" height="1200" gammaSize="1024" main="1"/>
    <display id="2" x="1920" y="0" width="3840" height="2160" gammaSize="1024"/>
    <display id="3" x="5760" y="0" width="1920" height="1080" gammaSize="1024"/>
  </displays>
  <monitors>
    <monitor serial="10000001" product="RK122" display="2" plugged="1"/>
    <monitor serial="20000001" product="RK119" display="1" plugged="1"/>
    <monitor serial="30000001" product="RK101" display="3" plugged="1"/>
  </monitors>
  <sensors>
  </sensors>
</world>
)";

} // namespace

MonitorCommandTest::MonitorCommandTest()
{
    const std::string folder = simDir_.path() + "/sim";
    std::filesystem::create_directories(folder);
    {
        std::ofstream(folder + "/world.xml") << kWorld;
    }
    twqz::sim::MonitorState::create(folder + "/monitor-" + kFullS + ".xml", kFullS, kFullP);
    twqz::sim::MonitorState::create(folder + "/monitor-" + kLut8S + ".xml", kLut8S, kLut8P);
    twqz::sim::MonitorState::create(folder + "/monitor-" + kBareS + ".xml", kBareS, kBareP);
    simEnv_ = std::make_unique<twqz_test::ScopedEnv>("TWQZ_SIM_DIR", folder);
    world_ = twqz::sim::World::current();
}

void MonitorCommandTest::SetUp()
{
    DxCtrlRelease();
    unsigned short port = start();
    ASSERT_NE(port, 0);
    client_ = std::make_unique<server_test::TestClient>(port);
    ASSERT_TRUE(client_->authorize());
    world_->hooks().clearJournal();
}

void MonitorCommandTest::TearDown()
{
    client_.reset();
    stop();
    DxCtrlRelease();
}

std::vector<std::string> MonitorCommandTest::takeJournal()
{
    std::vector<std::string> lines;
    for (const std::string& line : world_->hooks().journal()) {
        std::string::size_type at = line.find("DxCtrl");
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
    if (!client_->nextBytes(replyName, bytes))
        return false;
    reply = vora::FlexByteArray(bytes.data(), static_cast<unsigned int>(bytes.size()));
    return true;
}

bool MonitorCommandTest::nothingAnswered()
{
    vora::FlexByteArray payload;
    payload.writeString("sentinel");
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
