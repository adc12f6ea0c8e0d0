#include "monitor/tests/MonitorWorld.h"

#include "monitor/MonitorLocks.h"

namespace {

const char* kWorld = R"(<?xml version="1.0" encoding="UTF-8"?>
<world version="1">
  <time scale="0" measurementMs="0"/>
  <noise seed="1"/>
  <hooks journal="0"/>
  <models>
    <model product="RK122" modes="preset" presets="7 10 28 29 30"
           width="3840" height="2160" lut8="256" lut10="1024" frontLUT="1024" matrices="3" grid="9"
           calRecordSize="4096" calRecords="1" selfTargets="10" selfIndexCount="5" selfCalLUT="1024"
           selfCalDurationMs="60000">
      <primaries red="0.6800 0.3150" green="0.2650 0.6900" blue="0.1500 0.0550" white="0.3130 0.3290"/>
      <luminance steps="0 50 100" cd="30 230 520"/>
      <sensor device="304" x="3720" y="0" width="120" height="120"/>
      <features>Brightness Contrast Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT 6ColorsHue 6ColorsSaturation
        6ColorsLightness HLGSystemGamma HLGSystemGammaClipping FlatfieldTCStatus KeyLockSetting TimeoutKeyLock
        GlimmerSense ColorPatch CalData SelfCalibration SelfCalibrationV5 SelfCorrection SelfTargetEnable
        CalibrationExecutionTime</features>
    </model>
    <model product="RK119" modes="colour" modeCount="10" width="1920" height="1200" lut8="256" matrices="1"
           grid="9" calRecordSize="1024" calRecords="11" selfTargets="4" selfCalDurationMs="60000">
      <luminance steps="0 100" cd="25 360"/>
      <sensor device="305" x="1800" y="0" width="100" height="100"/>
      <features>Brightness Contrast ColorMatrix LUT 6ColorsHue 6ColorsSaturation KeyLockSetting CalData
        SelfCalibration SelfCorrection SelfCalibrationLegacy</features>
    </model>
    <model product="RK112" modes="colour" modeCount="4" width="1920" height="1200" lut8="256" matrices="1"
           calRecordSize="102" calRecords="1">
      <features>Brightness Contrast ColorMatrix LUT 6ColorsHue 6ColorsSaturation FlatfieldTCStatus
        KeyLockSetting GlimmerSense CalData</features>
    </model>
    <model product="RK101" modes="colour" modeCount="1" width="1920" height="1080" calRecordSize="100"
           calRecords="1">
      <features>CalData</features>
    </model>
  </models>
  <displays>
    <display id="1" x="0" y="0" width="1920" height="1200" gammaSize="1024" main="1"/>
    <display id="2" x="1920" y="0" width="3840" height="2160" gammaSize="1024"/>
    <display id="3" x="5760" y="0" width="1920" height="1200" gammaSize="1024"/>
    <display id="4" x="7680" y="0" width="1920" height="1080" gammaSize="1024"/>
  </displays>
  <monitors>
    <monitor serial="10000001" product="RK122" display="2" plugged="1"/>
    <monitor serial="20000001" product="RK119" display="1" plugged="1"/>
    <monitor serial="30000001" product="RK112" display="3" plugged="1"/>
    <monitor serial="40000001" product="RK101" display="4" plugged="1"/>
  </monitors>
  <sensors>
  </sensors>
</world>
)";

} // namespace

MonitorWorld::MonitorWorld()
{
    installWorld(kWorld);
    MonitorLocks::GetInstance()->forgetAll();
}

std::string MonitorWorld::worldXml() { return kWorld; }

void MonitorWorld::installWorld(const std::string& xml) { world_ = sim_.install(xml); }

MonitorWorld::~MonitorWorld() { MonitorLocks::GetInstance()->forgetAll(); }

void MonitorWorld::startJournal() { sim_.journal().start(); }

std::vector<std::string> MonitorWorld::calls() { return sim_.journal().functions(); }

std::vector<std::string> MonitorWorld::callsOf(const std::string& function) { return sim_.journal().callsOf(function); }
