/*
 * Builds the simulated monitors that the helper tests run against and puts them in place before
 * each test body. The constructor passes the standard set from worldBuilder to installWorld, which
 * swaps in the world and clears what was recorded. A test needing other monitors can take the
 * builder, change it and call installWorld again. Faults go into the world in place at that
 * moment, so they are added after installing.
 */
#include "TintwiseDI/tests/HelperWorld.h"

HelperWorld::HelperWorld() { installWorld(worldBuilder()); }

twqz_test::WorldBuilder HelperWorld::worldBuilder()
{
    using twqz_test::ModelSpec;
    twqz_test::WorldBuilder b;
    b.journal();
    // The colour ranges are not centred on 0: -10 to 31 has its middle at 10.5, -31 to 10 at -10.5
    // and 0 to 7 at 3.5. Writing plain zeros therefore cannot pass for a reset to the midpoints,
    // and the rounding shows too.
    b.model(ModelSpec(kColourP, R"(modes="colour" modeCount="4" lut8="256")")
                .luminance("0 255", "30 400")
                .features("Flavor Brightness GamutIndex Clipping XYZFormat MediaEmu 3DLUT ColorMatrix "
                          "REC709GamutWarningForREC2020 6ColorsHue 6ColorsSaturation 6ColorsLightness PresetMode "
                          "ColorTemperatureIndex GammaIndex HLGSystemGamma HLGSystemGammaClipping")
                .value("InputPorts", R"(default="1 2 3")")
                .value("Hue2", R"(min="-10" max="31")")
                .value("Saturation2", R"(min="-31" max="10")")
                .value("Lightness", R"(min="0" max="7")"));
    // Positions and preset values differ in this list: preset 28 sits at position 3, and a preset
    // that is not listed gives 7, the list size.
    b.model(ModelSpec(kPresetP, R"(modes="preset" presets="4 7 10 28 29 30 34" lut8="256")")
                .features("Brightness Clipping GamutIndex ColorTemperatureIndex GammaIndex XYZFormat 6ColorsHue "
                          "6ColorsSaturation CalibrationAlertTime"));
    b.model(ModelSpec(kPaperP, R"(modes="preset" presets="7 34")").features("GammaIndex"));
    b.model(ModelSpec(kFirmware112P, R"(modes="preset")")
                .features("FirmwareVersion")
                .value("FirmwareVersion", R"(default="10004 10002 0")"));
    b.model(ModelSpec(kFirmware115P, R"(modes="preset")")
                .features("FirmwareVersion")
                .value("FirmwareVersion", R"(default="10001 10002 0")"));
    b.model(ModelSpec(kGainP, R"(modes="preset" lut8="256")")
                .features("Brightness Contrast LUT ColorMatrix 6ColorsHue 6ColorsSaturation"));
    b.model(ModelSpec(kSensorP, R"(modes="preset")").sensor(R"(device="304")").features("Brightness"));
    b.model(ModelSpec(kCandelaP, R"(modes="preset")").features("Brightness Candela"));
    // The skip table has a row for the current port (1), which the default single port lacks.
    const char* const twoPorts = R"(default="1 2")";
    // The trailing space matters: the models append their own features directly, and without it
    // the last shared name would run into SelfCalibration.
    const char* const modeBasics = "Flavor Brightness Contrast LUT ColorMatrix 6ColorsHue 6ColorsSaturation PresetMode "
                                   "ColorTemperatureIndex GammaIndex GamutIndex MediaEmu 3DLUT CalibrationAlertTime ";
    b.model(ModelSpec(kTenP, R"(modes="colour" modeCount="10" lut8="256" selfTargets="10")")
                .features(std::string(modeBasics) + "SelfCalibration SelfCalibrationSchedule")
                .value("InputPorts", twoPorts));
    // Four modes but only three targets, so modes and targets cannot be paired by count alone.
    b.model(ModelSpec(kV5P, R"(modes="colour" modeCount="4" lut8="256" selfTargets="3")")
                .features(std::string(modeBasics) +
                          "SelfCalibration SelfCalibrationV5 SelfTargetEnable SelfCalibrationScheduleV2")
                .value("InputPorts", twoPorts));
    // Ten presets put 28, 29 and 30 at positions 7 to 9, the three calibration positions that
    // GetStatusOfNetworkSetting requires.
    b.model(ModelSpec(kNetP, R"(modes="preset" presets="1 2 3 4 5 6 7 28 29 30" selfIndexCount="5")")
                .features("SelfCalibration SelfCalibrationSchedule")
                .value("InputPorts", twoPorts));
    b.display(1, 0, 1920, 1080, true);
    for (const auto& [serial, product] : {std::pair{kColourS, kColourP},
                                          {kPresetS, kPresetP},
                                          {kPaperS, kPaperP},
                                          {kFirmware112S, kFirmware112P},
                                          {kFirmware115S, kFirmware115P},
                                          {kGainS, kGainP},
                                          {kSensorS, kSensorP},
                                          {kCandelaS, kCandelaP},
                                          {kTenS, kTenP},
                                          {kV5S, kV5P},
                                          {kNetS, kNetP}})
        b.monitor(serial, product, 1);
    return b;
}

void HelperWorld::installWorld(const twqz_test::WorldBuilder& world)
{
    sim_.install(world);
    sim_.journal().start();
    // The returned waits are dropped on purpose, so that waits() later reports only what the test
    // itself caused.
    sim_.takeWaits();
}

void HelperWorld::fault(const std::string& function, std::int32_t code, long call)
{
    twqz::sim::FaultSpec f;
    f.function = function;
    f.call = call;
    f.code = code;
    world()->addFault(f);
}
