#include "SensorCommandFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "sim/Hooks.h"
#include "sim/MonitorState.h"
#include "vora/ColorSensorManager.h"
#include "vora/MonitorManager.h"

namespace sensor_test {

const char* const kBuiltinS = "10000001";
const char* const kBuiltinP = "RK122";
const char* const kPlainS = "20000001";
const char* const kPlainP = "RK111";

namespace {

// The reference colorimeter reads without noise or mismatch, so a table row can name its answer.
const char* kWorld = R"(<?xml version="1.0" encoding="UTF-8"?>
<world version="1">
  <time scale="0" measurementMs="0"/>
  <noise seed="1"/>
  <hooks journal="1"/>
  <models>
    <model product="RK122" modes="preset" presets="7 10 28" width="3840" height="2160" lut8="256" lut10="1024"
           matrices="1" grid="9" calRecordSize="1024" calRecords="1">
      <primaries red="0.6800 0.3150" green="0.2650 0.6900" blue="0.1500 0.0550" white="0.3130 0.3290"/>
      <luminance steps="0 100" cd="30 520"/>
      <sensor device="304" x="3720" y="0" width="120" height="120"/>
      <features>Brightness Contrast Gain LUT</features>
      <value name="PanelRevision" default="0x0102"/>
    </model>
    <model product="RK111" modes="colour" modeCount="10" width="1920" height="1200" lut8="256" matrices="1"
           grid="9" calRecordSize="1024" calRecords="1">
      <primaries red="0.6400 0.3300" green="0.2950 0.6150" blue="0.1500 0.0600" white="0.3127 0.3290"/>
      <luminance steps="0 100" cd="25 360"/>
      <features>Brightness Contrast</features>
      <value name="PanelRevision" default="0x0011"/>
    </model>
  </models>
  <displays>
    <display id="1" x="0" y="0" width="1920" height="1200" gammaSize="1024" main="1"/>
    <display id="2" x="1920" y="0" width="3840" height="2160" gammaSize="1024"/>
  </displays>
  <monitors>
    <monitor serial="20000001" product="RK111" display="1" plugged="1"/>
    <monitor serial="10000001" product="RK122" display="2" plugged="1"/>
  </monitors>
  <sensors>
    <sensor serial="SIM000001" name="Reference Colorimeter" device="1" display="1" plugged="1"
            mismatch="1 0 0 0 1 0 0 0 1" noiseRelative="0" noiseAbsolute="0"/>
    <sensor serial="SP000155" name="Spectro" device="155" display="2" plugged="1"
            mismatch="1 0 0 0 1 0 0 0 1" noiseRelative="0.001" noiseAbsolute="0.0005"/>
    <sensor serial="SS000301" name="Swing" device="301" display="2" plugged="1"/>
    <sensor serial="CM000102" name="Option" device="102" display="1" plugged="1"/>
  </sensors>
</world>
)";

} // namespace

SensorCommandTest::SensorCommandTest()
{
    const std::string folder = simDir_.path() + "/sim";
    std::filesystem::create_directories(folder);
    twqz::sim::World::install(folder, kWorld);
    simEnv_ = std::make_unique<twqz_test::ScopedEnv>("TWQZ_SIM_DIR", folder);
    world_ = twqz::sim::World::current();
}

void SensorCommandTest::SetUp()
{
    DxCtrlRelease();
    const DxCtrlCommunicationPass first = 0;
    vora::MonitorManager::Inst().setUseSettingFile(false);
    vora::MonitorManager::Inst().setCommunicationPath(&first, 1);
    vora::MonitorManager::Inst().detect();
    vora::ColorSensorManager::Inst().detect();
    unsigned short port = start();
    ASSERT_NE(port, 0);
    client_ = std::make_unique<server_test::TestClient>(port);
    ASSERT_TRUE(client_->authorize());
    world_->hooks().clearJournal();
}

void SensorCommandTest::TearDown()
{
    client_.reset();
    stop();
    // The sensor lists outlive the test: close what it opened and drop what it added.
    vora::ColorSensorManager& sensors = vora::ColorSensorManager::Inst();
    for (const std::string& handle : opened_) {
        if (auto s = sensors.getColorSensor(std::stoul(handle))) {
            s->close();
            sensors.erase(s.get());
        }
    }
    for (const auto& s : sensors.getColorSensors())
        s->close();
    vora::MonitorManager::Inst().release();
}

std::string SensorCommandTest::handleOf(const std::string& serial)
{
    for (const auto& s : vora::ColorSensorManager::Inst().getColorSensors()) {
        void* h = nullptr;
        if (MDOpenWithIndividualID(s->getEnumerationHandle(), &h) < 0)
            continue;
        std::string found = MDGetSerialNumber(h);
        MDClose(&h);
        if (found == serial) {
            world_->hooks().clearJournal();
            return std::to_string(s->getHandle());
        }
    }
    ADD_FAILURE() << "no enumerated sensor " << serial;
    return "0";
}

Strings SensorCommandTest::takeJournal()
{
    Strings lines;
    for (const std::string& line : world_->hooks().journal()) {
        // time, process, function, arguments, result
        std::istringstream in(line);
        std::string time, pid, function, args;
        std::getline(in, time, '\t');
        std::getline(in, pid, '\t');
        std::getline(in, function, '\t');
        std::getline(in, args, '\t');
        if (function.compare(0, 2, "MD") == 0 && !args.empty()) {
            std::string::size_type end = args.find(' ');
            std::string first = args.substr(0, end);
            if (first.compare(0, 2, "0x") == 0 || first == "(nil)")
                args = "h" + (end == std::string::npos ? std::string() : args.substr(end));
        }
        // Only the library calls; the clock's waits are not the commands' doing.
        if (function.compare(0, 2, "MD") != 0 && function.compare(0, 6, "DxCtrl") != 0)
            continue;
        lines.push_back(args.empty() ? function : function + " " + args);
    }
    world_->hooks().clearJournal();
    return lines;
}

Strings SensorCommandTest::ask(const Strings& request)
{
    client_->sendStrings(request);
    return client_->nextStrings();
}

bool SensorCommandTest::nothingAnswered()
{
    vora::FlexByteArray payload;
    payload.writeString("sentinel");
    client_->sendBytes("FlexEcho", payload);
    std::string name;
    std::vector<unsigned char> bytes;
    return client_->nextBytes(name, bytes) && name == "ReturnFlexEcho";
}

std::string SensorCommandTest::keepOpened(const Strings& reply)
{
    if (reply.size() < 3 || reply[0] != "ReturnFlexMDOpen" || reply[2] == "Error") {
        ADD_FAILURE() << "not an open reply";
        return "0";
    }
    opened_.push_back(reply[2]);
    return reply[2];
}

} // namespace sensor_test
