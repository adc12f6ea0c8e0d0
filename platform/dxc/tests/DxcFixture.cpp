/*
 * Builds the three-monitor world the tests run in and ties the library to it for the length of one
 * test. Construction installs the world and then releases the library, and destruction releases it
 * again. A test that wants files read afresh calls reloadWorld(), which reaches the same folder
 * through a new path.
 */
#include "DxcFixture.h"

#include <filesystem>

namespace {

twqz_test::WorldBuilder world()
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::monitorControl();
    // Takes the standard world's feature list for this model and appends the extras, so features
    // added to the standard world arrive here too.
    b.modelOf("RK122")
        .sensorSet(R"(mismatch="1.045 0.032 -0.018  0.021 0.968 0.012  -0.011 0.041 1.083")")
        .features(twqz_test::WorldBuilder::standard().modelOf("RK122").features())
        .addFeatures("RangeExtensionSetting LuminanceWarning BlackInsertion GlimmerSense KeyPushCount PowerSaveTime "
                     "CandelaOSDRangeHDR BrightRegulator Temperature REC709GamutWarningForREC2020")
        .value("CandelaOSDRangeHDR", R"(default="100 300 600 1000")")
        .value("InputPorts", R"(default="1 2 3")");
    b.model(twqz_test::ModelSpec("RK119",
                                 R"(modes="colour" modeCount="10" width="1920" height="1200" matrices="1" grid="9" )"
                                 R"(calRecordSize="1024" calRecords="11" selfTargets="4")")
                .luminance("0 100", "25 360")
                .sensor(R"(device="305" x="1800" y="0" width="100" height="100")")
                .features("Brightness Contrast Gain ColorMatrix LUT LUT10bit Flavor 6ColorsHue 6ColorsSaturation "
                          "SystemChromaticity ColorDisable KeyLockSetting CalData SelfCalibration SelfCorrection "
                          "SelfCalibrationLegacy SelfCalibrationSchedule"));
    return b;
}

} // namespace

DxcFixture::DxcFixture()
{
    // Installed before the release, so that the library's call already meets this test's world.
    world_ = sim_.install(world());
    DxCtrlRelease();
}

DxcFixture::~DxcFixture() { DxCtrlRelease(); }

void DxcFixture::reloadWorld()
{
    // Counts up to alias1, alias2 and so on, because creating a link at an existing path would
    // throw.
    std::string alias = sim_.root() + "/alias" + std::to_string(++reloads_);
    std::filesystem::create_directory_symlink(folder(), alias);
    sim_.use(alias);
    // The old pointer still refers to the world opened under the previous name, so it has to be
    // replaced.
    world_ = twqz::sim::World::current();
}
