#include "DxcFixture.h"

#include "sim/MonitorState.h"

#include <filesystem>
#include <fstream>

namespace {

const char* kWorld = R"(<?xml version="1.0" encoding="UTF-8"?>
<world version="1">
  <time scale="0" measurementMs="0"/>
  <noise seed="1"/>
  <hooks journal="0"/>
  <models>
    <model product="RK122" modes="preset" presets="3 4 7 10 18 19 20 21 28 29 30 32 34"
           width="3840" height="2160" lut8="256" lut10="1024" frontLUT="1024" matrices="3" grid="9"
           calRecordSize="4096" calRecords="1" selfTargets="10" selfIndexCount="5" selfCalLUT="1024"
           selfCalDurationMs="60000">
      <primaries red="0.6800 0.3150" green="0.2650 0.6900" blue="0.1500 0.0550" white="0.3130 0.3290"/>
      <luminance steps="0 50 100" cd="30 230 520"/>
      <sensor device="304" x="3720" y="0" width="120" height="120"
              mismatch="1.045 0.032 -0.018  0.021 0.968 0.012  -0.011 0.041 1.083"/>
      <features>Brightness Contrast Candela MaxCandela Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT MediaEmu
        Flavor 6ColorsHue 6ColorsSaturation 6ColorsLightness BlackLevel ColorTemperatureIndex GammaIndex
        GamutIndex Clipping HLGSystemGamma HLGSystemGammaClipping SystemChromaticity ColorDisable
        FlatfieldTCStatus FlatfieldBrightImproveSetting FlatfieldPriority KeyLockSetting TimeoutKeyLock
        ColorPatch ColorPatchFixed CalData SensorMeasurementRect SelfCalibration SelfCalibrationV5
        SelfCorrection SelfCalibrationSchedule SelfCalibrationScheduleV2 SelfTargetEnable CalibrationAlertTime
        CalibrationExecutionTime StandardModeSelfCorrectionTargetFactory SignalInfoFrame RangeExtension
        RangeExtensionSetting FirmwareVersion UsageTimeEachBrightness BackLightLightingTime DimmerOut XYZFormat
        CalibrationDataCopy TargetSelection LuminanceWarning BlackInsertion GlimmerSense KeyPushCount
        PowerSaveTime CandelaOSDRangeHDR BrightRegulator Temperature REC709GamutWarningForREC2020</features>
      <value name="CandelaOSDRangeHDR" default="100 300 600 1000"/>
      <value name="InputPorts" default="1 2 3"/>
    </model>
    <model product="RK119" modes="colour" modeCount="10" width="1920" height="1200" matrices="1" grid="9"
           calRecordSize="1024" calRecords="11" selfTargets="4">
      <luminance steps="0 100" cd="25 360"/>
      <sensor device="305" x="1800" y="0" width="100" height="100"/>
      <features>Brightness Contrast Gain ColorMatrix LUT LUT10bit Flavor 6ColorsHue 6ColorsSaturation
        SystemChromaticity ColorDisable KeyLockSetting CalData SelfCalibration SelfCorrection
        SelfCalibrationLegacy SelfCalibrationSchedule</features>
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

DxcFixture::DxcFixture()
{
    std::filesystem::create_directories(folder());
    {
        std::ofstream(folder() + "/world.xml") << kWorld;
    }
    // A world file written by hand gets no stores of its own.
    twqz::sim::MonitorState::create(folder() + "/monitor-" + kFullS + ".xml", kFullS, kFullP);
    twqz::sim::MonitorState::create(folder() + "/monitor-" + kColourS + ".xml", kColourS, kColourP);
    twqz::sim::MonitorState::create(folder() + "/monitor-" + kBareS + ".xml", kBareS, kBareP);
    env_ = std::make_unique<twqz_test::ScopedEnv>("TWQZ_SIM_DIR", folder());
    world_ = twqz::sim::World::current();
    DxCtrlRelease();
}

DxcFixture::~DxcFixture() { DxCtrlRelease(); }

void DxcFixture::reloadWorld()
{
    std::string alias = dir_.path() + "/alias" + std::to_string(++reloads_);
    std::filesystem::create_directory_symlink(folder(), alias);
    env_.reset(); // restore before setting again, or the old value would come back
    env_ = std::make_unique<twqz_test::ScopedEnv>("TWQZ_SIM_DIR", alias);
    world_ = twqz::sim::World::current();
}
