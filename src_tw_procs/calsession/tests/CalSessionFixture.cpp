#include "calsession/tests/CalSessionFixture.h"

#include <filesystem>
#include <fstream>

#include "session/SessionLocks.h"
#include "tests/ProcsRequests.h"

namespace {

const char* kModels = R"(
  <models>
    <model product="RK122" modes="preset" presets="7 10 28 29 30" width="3840" height="2160" lut8="256"
           lut10="1024" matrices="3" grid="9" selfTargets="10" selfIndexCount="5" selfCalLUT="1024"
           selfCalDurationMs="60000">
      <luminance steps="0 50 100" cd="30 230 520"/>
      <sensor device="304" x="3720" y="0" width="120" height="120" mismatch="1 0 0 0 1 0 0 0 1"
              noiseRelative="0" noiseAbsolute="0" darkOffset="0 0 0"/>
      <features>Brightness Gain LUT LUT10bit SelfCalibration SelfCalibrationV5 SelfTargetEnable
        SelfCalibrationSchedule CalibrationExecutionTime</features>
    </model>
    <model product="RK114" modes="preset" presets="7 10 28 29 30" width="1920" height="1080" lut8="256"
           selfTargets="10" selfIndexCount="1" selfCalDurationMs="60000">
      <luminance steps="0 100" cd="30 400"/>
      <sensor device="304" x="1800" y="0" width="120" height="120" mismatch="1 0 0 0 1 0 0 0 1"
              noiseRelative="0" noiseAbsolute="0" darkOffset="0 0 0"/>
      <features>Brightness Gain LUT SelfCalibration CalibrationDataCopy 3DLUT CalibrationExecutionTime</features>
    </model>
    <model product="RK101" modes="colour" modeCount="1" width="1920" height="1080">
      <features></features>
    </model>
    <model product="RK124" modes="preset" presets="7 10 28" width="1920" height="1080" lut8="256"
           selfIndexCount="2">
      <luminance steps="0 100" cd="30 400"/>
      <features>Brightness SelfCalibration SelfCorrection CalibrationExecutionTime</features>
    </model>
    <model product="RK125" modes="preset" presets="7 10 28" width="1920" height="1080" lut8="256"
           selfIndexCount="2">
      <luminance steps="0 100" cd="30 400"/>
      <features>Brightness SelfCorrection</features>
    </model>
    <model product="RK126" modes="preset" presets="7 10" width="1920" height="1080" lut8="256" grid="9">
      <luminance steps="0 100" cd="30 400"/>
      <features>Brightness 3DLUT MediaEmu</features>
    </model>
  </models>
  <displays>
    <display id="1" x="0" y="0" width="1920" height="1080" gammaSize="1024" main="1"/>
  </displays>
  <monitors>
    <monitor serial="10000001" product="RK122" display="0" plugged="1"/>
    <monitor serial="20000001" product="RK114" display="0" plugged="1"/>
    <monitor serial="30000001" product="RK101" display="0" plugged="1"/>
    <monitor serial="40000001" product="RK124" display="0" plugged="1"/>
    <monitor serial="50000001" product="RK125" display="0" plugged="1"/>
    <monitor serial="60000001" product="RK126" display="0" plugged="1"/>
  </monitors>
  <sensors/>
)";

} // namespace

CalSessionFixture::CalSessionFixture()
{
    const std::string root = dir_.path();
    sim_.setFolders(
        {{"TWQZ_COMMON_DATA_DIR", "common"}, {"TWQZ_HOME", "home"}, {"HOME", "home"}, {"TWQZ_SHARED_DIR", "locks"}});
    // The product application is nobody here unless a test runs one.
    sim_.setEnv("TWQZ_APP_ID", "twqz-calsession-none");
    // The desktop opener records each placeholder start.
    std::filesystem::create_directories(root + "/bin");
    const std::string opener = root + "/bin/xdg-open";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << root << "/opened'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    sim_.setEnv("PATH", root + "/bin:/usr/bin:/bin");
    useWorld("");
    FrameRecorder::clear();
}

CalSessionFixture::~CalSessionFixture()
{
    SessionLocks::instance().shutdown();
    FrameRecorder::clear();
}

void CalSessionFixture::useWorld(const std::string& hooks)
{
    sim_.prepare(procs_test::ProcsSimWorld::worldXml(kModels, hooks, true));
}

int CalSessionFixture::calls(const std::string& function) const { return sim_.journal().count(function); }

int CalSessionFixture::placeholderStarts() const
{
    std::ifstream in(dir_.path() + "/opened");
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        ++n;
    return n;
}

std::vector<FrameRecorder::Message> CalSessionFixture::sentTo(void* mediator)
{
    return procs_test::ProcsRequests::sentTo(mediator);
}

vora::FlexByteArray CalSessionFixture::strings(const std::vector<std::string>& values)
{
    return procs_test::ProcsRequests::strings(values);
}
