#include "tseqbridge/tests/BridgeWorld.h"

#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"

namespace {

const char* kWorld = R"(<?xml version="1.0" encoding="UTF-8"?>
<world version="1">
  <time scale="0" measurementMs="0"/>
  <noise seed="7"/>
  <hooks journal="0"/>
  <models>
    <model product="RK120" modes="preset" presets="7 10 28 29 30 32"
           width="3840" height="2160" lut8="256" lut10="1024" frontLUT="1024" matrices="3" grid="9">
      <primaries red="0.6800 0.3150" green="0.2650 0.6900" blue="0.1500 0.0550" white="0.3000 0.3150"/>
      <luminance steps="0 2048 4095" cd="20 230 420"/>
      <features>Brightness Contrast Candela Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT MediaEmu
        Flavor LuminanceWarning 6ColorsHue MaxCandela SystemChromaticity ColorPatch</features>
    </model>
    <model product="RK119" modes="preset" presets="3 7 10 28 29 30"
           width="2560" height="1440" lut8="256" lut10="1024" matrices="3" grid="9">
      <primaries red="0.6700 0.3200" green="0.2700 0.6800" blue="0.1500 0.0600" white="0.3100 0.3250"/>
      <luminance steps="0 50 100" cd="35 200 380"/>
      <sensor device="301" x="1180" y="0" width="200" height="120"
              mismatch="1.02 0.01 0  0 0.99 0.01  0 0.01 1.03" noiseRelative="0" noiseAbsolute="0"/>
      <features>Brightness Contrast Candela Gain ColorMatrix LUT LUT10bit 3DLUT Flavor LuminanceWarning
        MaxCandela SystemChromaticity ColorPatch SensorMeasurementRect</features>
    </model>
    <model product="RK111" modes="colour" modeCount="10" width="1920" height="1200" lut8="256" matrices="1"
           grid="9">
      <primaries red="0.6400 0.3300" green="0.2950 0.6150" blue="0.1500 0.0600" white="0.3127 0.3290"/>
      <luminance steps="0 100" cd="25 360"/>
      <features>Brightness Contrast Gain ColorMatrix LUT Flavor ColorPatch</features>
    </model>
  </models>
  <displays>
    <display id="1" x="0" y="0" width="3840" height="2160" gammaSize="1024" main="1"/>
    <display id="2" x="3840" y="0" width="2560" height="1440" gammaSize="1024"/>
    <display id="3" x="6400" y="0" width="1920" height="1200" gammaSize="1024"/>
  </displays>
  <monitors>
    <monitor serial="40000003" product="RK120" display="1" plugged="1"/>
    <monitor serial="30000002" product="RK119" display="2" plugged="1"/>
    <monitor serial="20000005" product="RK111" display="3" plugged="1"/>
  </monitors>
  <sensors>
    <sensor serial="SIM000001" name="Reference Colorimeter" device="1" display="1" plugged="1"
            mismatch="1 0 0 0 1 0 0 0 1" noiseRelative="0" noiseAbsolute="0"/>
    <sensor serial="SIM000158" name="Spectroradiometer" device="158" display="1" plugged="1"
            mismatch="1 0 0 0 1 0 0 0 1" noiseRelative="0" noiseAbsolute="0"/>
  </sensors>
</world>
)";

} // namespace

BridgeWorld::BridgeWorld()
{
    world_ = sim_.install(kWorld);
    EXPECT_EQ(MDOpen(1, &colorimeter_), MD_OK);
    EXPECT_EQ(MDOpen(158, &spectro_), MD_OK);
}

BridgeWorld::~BridgeWorld()
{
    if (swing_)
        MDClose(&swing_);
    MDClose(&spectro_);
    MDClose(&colorimeter_);
}

void* BridgeWorld::swingSensor()
{
    if (!swing_) {
        void* hid = nullptr;
        EXPECT_GE(DxCtrlGetHIDHandle(kSwingSerial, kSwingProduct, &hid), 0);
        EXPECT_EQ(MDOpenWithHIDHandle(hid, &swing_), MD_OK);
    }
    return swing_;
}
