#include "session/tests/SessionFixture.h"

#include "TWProcsConfig.h"
#include "session/AutoAdjustWaitingThread.h"
#include "session/SessionLocks.h"
#include "tests/ProcsRequests.h"

namespace {

const char* kModels = R"(
  <models>
    <model product="RK122" modes="preset" presets="3 4 7 10" width="3840" height="2160" lut8="256" lut10="1024"
           frontLUT="1024" matrices="3" grid="9" selfTargets="10" selfIndexCount="5" selfCalLUT="1024"
           selfCalDurationMs="60000">
      <luminance steps="0 50 100" cd="30 230 520"/>
      <features>Brightness Candela MaxCandela LUT LUT10bit MediaEmu FlatfieldPriority KeyLockSetting ColorPatch
        SelfCalibration SelfCalibrationV5 SelfCorrection SelfCalibrationSchedule SelfCalibrationScheduleV2
        CalibrationAlertTime SignalInfoFrame CandelaOSDRangeHDR</features>
      <value name="CandelaOSDRangeHDR" default="100 300 1000"/>
      <value name="MaxCandela" default="350"/>
      <value name="InputPorts" default="1 2 3"/>
    </model>
    <model product="RK124" modes="preset" presets="3 4 7 10" width="1920" height="1080" lut8="256">
      <luminance steps="0 100" cd="30 400"/>
      <features>Brightness Candela CandelaOSDRangeHDR</features>
    </model>
    <model product="RK101" modes="colour" modeCount="1" width="1920" height="1080">
      <features></features>
    </model>
  </models>
  <displays>
    <display id="1" x="0" y="0" width="1920" height="1080" gammaSize="1024" main="1"/>
  </displays>
  <monitors>
    <monitor serial="10000001" product="RK122" display="0" plugged="1"/>
    <monitor serial="40000001" product="RK124" display="0" plugged="1"/>
    <monitor serial="30000001" product="RK101" display="0" plugged="1"/>
  </monitors>
  <sensors/>
)";

} // namespace

SessionFixture::SessionFixture()
{
    sim_.setFolders({{"TWQZ_COMMON_DATA_DIR", "common"},
                     {"TWQZ_HOME", "home"},
                     {"HOME", "home"},
                     {"XDG_CONFIG_HOME", "config"},
                     {"XDG_DATA_HOME", "share"},
                     {"TWQZ_USER_ICC_DIR", "icc-user"},
                     {"TWQZ_COMMON_ICC_DIR", "icc-common"},
                     {"TWQZ_SHARED_DIR", "locks"}});
    useWorld("");
    FrameRecorder::clear();
}

SessionFixture::~SessionFixture()
{
    AutoAdjustWaitingThread::instance().finish();
    // Before the lock folder goes, so the library removes its semaphores.
    SessionLocks::instance().shutdown();
    TWProcsConfig::Inst()->release();
    FrameRecorder::clear();
}

void SessionFixture::useWorld(const std::string& hooks)
{
    sim_.prepare(procs_test::ProcsSimWorld::worldXml(kModels, hooks));
}

std::vector<double> SessionFixture::takeWaits() { return sim_.takeWaits(); }

std::vector<FrameRecorder::Message> SessionFixture::sentTo(void* mediator)
{
    return procs_test::ProcsRequests::sentTo(mediator);
}

vora::FlexByteArray SessionFixture::args(const std::vector<std::string>& strings)
{
    return procs_test::ProcsRequests::strings(strings);
}
