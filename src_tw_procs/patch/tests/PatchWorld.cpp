#include "patch/tests/PatchWorld.h"

#include "TWProcsConfig.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "sim/SimClock.h"
#include "tests/ProcsTestConfig.h"

namespace {

const char* kWorld = R"(<?xml version="1.0" encoding="UTF-8"?>
<world version="1">
  <time scale="0" measurementMs="0"/>
  <noise seed="1"/>
  <hooks journal="0"/>
  <models>
    <model product="RK200" modes="preset" presets="3 7 10" width="1920" height="1200" lut8="256">
      <sensor device="304" x="1650" y="50" width="100" height="100"/>
      <features>Brightness ColorPatch LuminanceWarning Flavor</features>
    </model>
    <model product="RK201" modes="preset" presets="7 10" width="1920" height="1200" lut8="256">
      <sensor device="304" x="1800" y="0" width="120" height="120"/>
      <features>Brightness ColorPatch SensorMeasurementRect Flavor MaxCandela</features>
    </model>
    <model product="RK202" modes="colour" modeCount="4" width="1920" height="1200" lut8="256">
      <sensor device="305" x="1800" y="0" width="100" height="100"/>
      <features>Brightness ColorPatch ColorPatchFixed</features>
    </model>
    <model product="RK203" modes="preset" presets="7" width="1920" height="1200" lut8="256">
      <features>Brightness</features>
    </model>
  </models>
  <displays>
    <display id="1" x="0" y="0" width="1920" height="1200" gammaSize="1024" main="1"/>
    <display id="2" x="1920" y="0" width="2560" height="1440" gammaSize="1024"/>
    <display id="3" x="4480" y="0" width="1600" height="1200" gammaSize="1024"/>
    <display id="4" x="6080" y="0" width="1280" height="1024" gammaSize="1024"/>
    <display id="5" x="7360" y="0" width="1024" height="768" gammaSize="1024"/>
    <display id="6" x="8384" y="0" width="1200" height="1920" gammaSize="1024"/>
  </displays>
  <monitors>
    <monitor serial="50000004" product="RK203" display="1" plugged="1"/>
    <monitor serial="50000001" product="RK200" display="0" plugged="1"/>
    <monitor serial="50000002" product="RK201" display="0" plugged="1"/>
    <monitor serial="50000003" product="RK202" display="0" plugged="1"/>
  </monitors>
  <sensors>
    <sensor serial="SIM000001" name="Reference Colorimeter" device="1" display="1" plugged="1"/>
  </sensors>
</world>
)";

} // namespace

PatchWorld::PatchWorld()
{
    world_ = sim_.install(kWorld);
    sim_.setEnv("TWQZ_COMMON_DATA_DIR", dir_.path() + "/data");
    sim_.setEnv("TWQZ_APPKIT_RESOURCES", TWQZ_PATCH_RESOURCES);
    windows_ = twqz::appkit::WindowServer::current();
    configure(false);
}

PatchWorld::~PatchWorld()
{
    for (void* h : handles_)
        MDClose(&h);
    TWProcsConfig::Inst()->release();
}

void* PatchWorld::referenceSensor()
{
    void* handle = nullptr;
    EXPECT_EQ(MDOpen(1, &handle), MD_OK);
    handles_.push_back(handle);
    return handle;
}

void* PatchWorld::builtInSensor(const char* serial, const char* product)
{
    void* hid = nullptr;
    EXPECT_EQ(DxCtrlGetHIDHandle(serial, product, &hid), DXC_OK);
    void* handle = nullptr;
    EXPECT_EQ(MDOpenWithHIDHandle(hid, &handle), MD_OK);
    handles_.push_back(handle);
    return handle;
}

void PatchWorld::configure(bool useSoftwarePatch)
{
    procs_test::ProcsTestConfig::write(dir_.path() + "/measure.log", useSoftwarePatch);
}

std::vector<std::string> PatchWorld::measureLog()
{
    return procs_test::ProcsTestConfig::lines(dir_.path() + "/measure.log");
}

void PatchWorld::startJournal()
{
    sim_.journal().start();
    world_->clock().clearWaits();
}

std::vector<std::string> PatchWorld::calls(const std::string& prefix) { return sim_.journal().withArgs(prefix); }
