/*
 * Supplies the XML text of a ready-made world: two monitor models, one plugged monitor of each, a
 * display for each monitor, and a separate reference sensor on display 1. The entries refer to one
 * another by key: a monitor names its model by product and its display by id, and the reference
 * sensor names its display by id. Changing a product or id therefore means changing every entry
 * that uses it. The text is in the world-file format that WorldConfig::parse reads.
 */
#include "sim/DefaultWorld.h"

namespace twqz::sim {

// The text is built once, on the first call, even when several threads make that call together.
// Later calls return the same string, and callers get a reference to it, not a copy.
const std::string& DefaultWorld::xml()
{
    // The raw literal keeps quotes and line breaks as typed and ends at the first closing
    // parenthesis followed by a quote, so the XML must not contain that pair. An XML declaration
    // must be the very first thing in a document, so no line break may come before it. Display 2
    // starts at x 1920, where display 1 ends, so the two don't overlap. The built-in sensor's x
    // 3720 plus its width 120 gives 3840, the panel's right edge.
    static const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<world version="1">
  <!-- scale 1 real time, 0 virtual time; measurementMs is the time one reading takes -->
  <time scale="1" measurementMs="0"/>
  <noise seed="1"/>
  <hooks journal="0"/>
  <models>
    <!-- preset-mode monitor with a built-in front sensor and fifth-generation self-calibration -->
    <model product="RK122" modes="preset" presets="3 4 7 10 18 19 20 21 28 29 30 32 34"
           width="3840" height="2160" lut8="256" lut10="1024" frontLUT="4096" matrices="3" grid="17"
           calRecordSize="4096" calRecords="1" selfTargets="10" selfIndexCount="5" selfCalLUT="1024"
           selfCalDurationMs="60000">
      <primaries red="0.6800 0.3150" green="0.2650 0.6900" blue="0.1500 0.0550" white="0.3130 0.3290"/>
      <tone red="2.20" green="2.24" blue="2.17"/>
      <luminance steps="0 500 1000" cd="30 230 520"/>
      <black cd="0.12"/>
      <sensor device="304" x="3720" y="0" width="120" height="120"
              mismatch="1.045 0.032 -0.018  0.021 0.968 0.012  -0.011 0.041 1.083"
              noiseRelative="0.0008" noiseAbsolute="0.0015"/>
      <features>Brightness Contrast Candela MaxCandela Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT MediaEmu
        Flavor 6ColorsHue 6ColorsSaturation 6ColorsLightness BlackLevel ColorTemperatureIndex GammaIndex
        GamutIndex Clipping HLGSystemGamma HLGSystemGammaClipping SystemChromaticity ColorDisable
        FlatfieldTCStatus FlatfieldBrightImproveSetting FlatfieldPriority KeyLockSetting TimeoutKeyLock
        ColorPatch ColorPatchFixed CalData SensorMeasurementRect SelfCalibration SelfCalibrationV5
        SelfCorrection SelfCalibrationSchedule SelfCalibrationScheduleV2 SelfTargetEnable CalibrationAlertTime
        CalibrationExecutionTime StandardModeSelfCorrectionTargetFactory SignalInfoFrame RangeExtension
        FirmwareVersion UsageTimeEachBrightness BackLightLightingTime DimmerOut XYZFormat
        CalibrationDataCopy TargetSelection</features>
      <value name="PanelRevision" default="0x0102"/>
      <value name="ContrastForStep" min="0" max="100" default="100"/>
      <value name="CurrentCalibrationPM" default="28"/>
    </model>
    <!-- colour-mode monitor without a sensor -->
    <model product="RK111" modes="colour" modeCount="10" width="1920" height="1200" lut8="256" lut10="1024"
           matrices="1" grid="9" calRecordSize="2048" calRecords="1">
      <primaries red="0.6400 0.3300" green="0.2950 0.6150" blue="0.1500 0.0600" white="0.3127 0.3290"/>
      <tone red="2.18" green="2.22" blue="2.25"/>
      <luminance steps="0 1000" cd="25 360"/>
      <black cd="0.25"/>
      <features>Brightness Contrast Gain ColorMatrix LUT LUT10bit 3DLUT Flavor 6ColorsHue 6ColorsSaturation
        BlackLevel SystemChromaticity ColorDisable KeyLockSetting CalData FirmwareVersion</features>
      <value name="PanelRevision" default="0x0011"/>
      <value name="ContrastForStep" min="0" max="100" default="100"/>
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
    <!-- reference colorimeter, hanging in the middle of display 1 -->
    <sensor serial="SIM000001" name="Reference Colorimeter" device="1" display="1" plugged="1"
            mismatch="1.002 0.001 0 0 0.999 0.001 0 0.002 1.003"
            noiseRelative="0.0005" noiseAbsolute="0.0005"/>
  </sensors>
</world>
)";
    return text;
}

} // namespace twqz::sim
