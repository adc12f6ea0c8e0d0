/*
 * Builds the simulated world in which the monitor tests run and passes their journal queries on to
 * it. The constructor installs the standard world; a test that needs another one takes a fresh
 * builder from worldBuilder(), changes it and hands it to installWorld(), which replaces world_.
 * The lock registry is a single shared instance, so it is emptied before and after each test.
 * calls() and callsOf() read the journal that startJournal() begins.
 */
#include "monitor/tests/MonitorWorld.h"

#include "monitor/MonitorLocks.h"

namespace {

twqz_test::WorldBuilder world()
{
    using twqz_test::ModelSpec;
    // The base world already contains RK122 and RK101, which are only adjusted here, while RK119
    // and RK112 are given full specifications.
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::monitorControl();
    b.modelOf("RK122")
        .set("presets", "7 10 28 29 30")
        .features("Brightness Contrast Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT 6ColorsHue 6ColorsSaturation "
                  "6ColorsLightness HLGSystemGamma HLGSystemGammaClipping FlatfieldTCStatus KeyLockSetting "
                  "TimeoutKeyLock GlimmerSense ColorPatch CalData SelfCalibration SelfCalibrationV5 SelfCorrection "
                  "SelfTargetEnable CalibrationExecutionTime");
    b.model(ModelSpec("RK119", R"(modes="colour" modeCount="10" width="1920" height="1200" lut8="256" matrices="1" )"
                               R"(grid="9" calRecordSize="1024" calRecords="11" selfTargets="4" )"
                               R"(selfCalDurationMs="60000")")
                .luminance("0 100", "25 360")
                .sensor(R"(device="305" x="1800" y="0" width="100" height="100")")
                .features("Brightness Contrast ColorMatrix LUT 6ColorsHue 6ColorsSaturation KeyLockSetting CalData "
                          "SelfCalibration SelfCorrection SelfCalibrationLegacy"));
    b.model(ModelSpec("RK112", R"(modes="colour" modeCount="4" width="1920" height="1200" lut8="256" matrices="1" )"
                               R"(calRecordSize="102" calRecords="1")")
                .features("Brightness Contrast ColorMatrix LUT 6ColorsHue 6ColorsSaturation FlatfieldTCStatus "
                          "KeyLockSetting GlimmerSense CalData"));
    b.modelOf("RK101").set(R"(calRecordSize="100" calRecords="1")").features("CalData");
    // The displays stand side by side: 5760 + 1920 = 7680, where display 4 begins.
    b.display(3, 5760, 1920, 1200).display(4, 7680, 1920, 1080);
    b.monitor("30000001", "RK112", 3).monitor("40000001", "RK101", 4);
    return b;
}

} // namespace

MonitorWorld::MonitorWorld()
{
    installWorld(world());
    // The tests reuse the same serials, so a lock remembered from an earlier test would otherwise
    // carry over.
    MonitorLocks::GetInstance()->forgetAll();
}

twqz_test::WorldBuilder MonitorWorld::worldBuilder() { return world(); }

void MonitorWorld::installWorld(const twqz_test::WorldBuilder& world) { world_ = sim_.install(world); }

MonitorWorld::~MonitorWorld() { MonitorLocks::GetInstance()->forgetAll(); }

void MonitorWorld::startJournal() { sim_.journal().start(); }

std::vector<std::string> MonitorWorld::calls() { return sim_.journal().functions(); }

std::vector<std::string> MonitorWorld::callsOf(const std::string& function) { return sim_.journal().callsOf(function); }
