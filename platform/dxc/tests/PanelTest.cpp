// What the library's settings do to the simulated panel: chromaticities, backlight, the monitor's own patch.
#include "DxcFixture.h"

#include <cmath>
#include <vector>

class PanelTest : public DxcFixture {};

// Measures the same white three times, at full brightness, at step 50 and with the backlight off,
// to show that the result follows the settings instead of being a fixed property of the model.
TEST_F(PanelTest, RGBWChromaticitiesFollowThePanelAndTheBacklight)
{
    PrimaryColours pc{};
    ASSERT_EQ(DxCtrlGetRGBWChromaticities(kFullS, kFullP, &pc), DXC_OK);
    EXPECT_NEAR(pc.red.x, 0.68, 0.01);
    EXPECT_NEAR(pc.green.y, 0.69, 0.01);
    EXPECT_NEAR(pc.white.x, 0.313, 0.005);
    EXPECT_NEAR(pc.white.Y, 520, 5); // full brightness

    ASSERT_EQ(DxCtrlSetBrightnessForStep(kFullS, kFullP, 50), DXC_OK);
    ASSERT_EQ(DxCtrlGetRGBWChromaticities(kFullS, kFullP, &pc), DXC_OK);
    // Less than half of the full 520, so the steps are not simply proportional to luminance.
    EXPECT_NEAR(pc.white.Y, 230, 5);

    // With the backlight off a measurement reads dark.
    ASSERT_EQ(DxCtrlSetBackLightState(kFullS, kFullP, 0), DXC_OK);
    ASSERT_EQ(DxCtrlGetRGBWChromaticities(kFullS, kFullP, &pc), DXC_OK);
    EXPECT_LT(pc.white.Y, 0.5);
    // This monitor has no features, so the measurement fails instead of returning zeros.
    EXPECT_EQ(DxCtrlGetRGBWChromaticities(kBareS, kBareP, &pc), DXC_E_FAILURE);
}

TEST_F(PanelTest, TheMonitorsOwnPatchIsWhatTheDisplayShows)
{
    // Display 2 shows the preset monitor at its native size.
    double before = world_->displayXYZ(2, 200, 200)[1];
    // A full white patch starting at 100, 100. The point 200, 200 lies inside it and 1000, 1000
    // well outside.
    ASSERT_EQ(DxCtrlShowColorPatch(kFullS, kFullP, 1, 1, 1, 1, 0, 100, 100, 300, 300), DXC_OK);
    double inside = world_->displayXYZ(2, 200, 200)[1];
    double outside = world_->displayXYZ(2, 1000, 1000)[1];
    EXPECT_GT(inside, 400);
    // Compares two different points, which works because the display shows the same colour at both
    // before the patch appears.
    EXPECT_NEAR(outside, before, 1e-9);
    ASSERT_EQ(DxCtrlHideColorPatch(kFullS, kFullP), DXC_OK);
    EXPECT_NEAR(world_->displayXYZ(2, 200, 200)[1], before, 1e-9);
}

// Walks through ranges, counts and slot operations, mostly on the full monitor, with the other two
// standing in for missing features.
TEST_F(PanelTest, RangesEnumerationsAndEmulationSlots)
{
    long max = 0, min = 0, third = 0;
    // The minimum is passed as null: an output the caller does not want may be left out here.
    ASSERT_EQ(DxCtrlGetRangeBrightnessForStep(kFullS, kFullP, &max, nullptr), DXC_OK);
    EXPECT_EQ(max, 100);
    ASSERT_EQ(DxCtrlGetRangeContrastForStep(kFullS, kFullP, &max, &min, &third), DXC_OK);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(third, 100);
    // The minimum comes first in this call, while the brightness and contrast ranges above give
    // the maximum first.
    ASSERT_EQ(DxCtrlGetRange6ColorsHue2(kFullS, kFullP, &min, &max), DXC_OK);
    // The hue range is symmetric about zero, so its ends cancel out whatever their size.
    EXPECT_EQ(min + max, 0);
    double cmax = 0, cmin = 0;
    ASSERT_EQ(DxCtrlGetRangeCandela(kFullS, kFullP, &cmax, &cmin, nullptr), DXC_OK);
    EXPECT_EQ(cmin, 30);
    EXPECT_EQ(cmax, 520);

    ASSERT_EQ(DxCtrlSetMaxCandela(kFullS, kFullP, 480), DXC_OK);
    // Brings back the value from before the 480, which is the top of the luminance range.
    ASSERT_EQ(DxCtrlRollbackMaxCandela(kFullS, kFullP), DXC_OK);
    double cd = 0;
    ASSERT_EQ(DxCtrlGetMaxCandela(kFullS, kFullP, &cd), DXC_OK);
    EXPECT_EQ(cd, 520);

    int n = 0;
    DxCtrlSelfCalibrationScheduleType type = 0;
    // The enumeration has no count call: the caller raises the index until a code other than
    // DXC_OK comes back. Indexes 0 to 7 succeed here, so n ends at 8.
    while (DxCtrlEnumSupportedSelfCalibrationScheduleType(kFullS, kFullP, n, &type) == DXC_OK)
        ++n;
    EXPECT_EQ(n, 8);
    EXPECT_EQ(DxCtrlEnumSupportedSelfCalibrationScheduleType(kColourS, kColourP, 0, &type), DXC_E_FAILURE);

    // An emulation slot keeps a snapshot of the 3D LUT until it is reset.
    EXPECT_EQ(DxCtrlGetMediaEmuCount(kFullS, kFullP), 16);
    EXPECT_EQ(DxCtrlGetMediaEmuCount(kBareS, kBareP), 0);
    ASSERT_EQ(DxCtrlSaveAtIndex(kFullS, kFullP, 3, 2), DXC_OK);
    // Read from the world's store instead of through the library. The grid has 9 x 9 x 9 = 729
    // points at 6 bytes each, 4374 bytes in all.
    EXPECT_EQ(world_->monitor(kFullS)->getBytes("MediaEmuTable", 2).size(), 9u * 9 * 9 * 6);
    ASSERT_EQ(DxCtrlResetAtIndex(kFullS, kFullP, 4, 2), DXC_OK);
    EXPECT_TRUE(world_->monitor(kFullS)->getBytes("MediaEmuTable", 2).empty());
    // Slot 2 was valid a moment ago, so it is the operation number 5 that is refused.
    EXPECT_EQ(DxCtrlSaveAtIndex(kFullS, kFullP, 5, 2), DXC_E_ARGUMENT);
    // With 16 slots the last index is 15, so 16 is the first one out of range.
    EXPECT_EQ(DxCtrlSaveAtIndex(kFullS, kFullP, 3, 16), DXC_E_ARGUMENT);

    EXPECT_EQ(DxCtrlSupportedCalibrationDataCopy(kFullS, kFullP), 1);
    EXPECT_EQ(DxCtrlCopyCalibrationData(kFullS, kFullP, 1, 50), DXC_OK);
    // 51 is refused where 1 was accepted with the same last argument, as a bad argument and not as
    // a missing feature. The colour monitor below fails differently because it lacks the function.
    EXPECT_EQ(DxCtrlCopyCalibrationData(kFullS, kFullP, 51, 50), DXC_E_ARGUMENT);
    EXPECT_EQ(DxCtrlCopyCalibrationData(kColourS, kColourP, 1, 50), DXC_E_FAILURE);

    EXPECT_EQ(DxCtrlGetSelfIndexCount(kFullS, kFullP), 5);
    EXPECT_EQ(DxCtrlGetSelfTargetCount(kColourS, kColourP), 4);
    EXPECT_EQ(DxCtrlGetSelfCalLUTSize(kFullS, kFullP), 1024);
    EXPECT_EQ(DxCtrlGet3DLUTGridCount(kFullS, kFullP), 9);
    uint16_t levels[9] = {};
    ASSERT_EQ(DxCtrlGet3DLUTGridLevels(kFullS, kFullP, levels, 9), DXC_OK);
    // Looks at the low byte alone, so a top level stored as 255 or as 65535 would both pass.
    EXPECT_EQ(levels[8] & 0xFF, 255);
    uint16_t count = 0;
    ASSERT_EQ(DxCtrlGetColorMatrixCount(kFullS, kFullP, &count), DXC_OK);
    EXPECT_EQ(count, 3);
}

TEST_F(PanelTest, AmbientLightIsMeasuredWithTheBuiltInSensorAndKeptAsTheLastResult)
{
    double lux = -1;
    colour c{};
    ASSERT_EQ(DxCtrlMeasureAmbientLight(kFullS, kFullP, &lux, &c), DXC_OK);
    EXPECT_GE(lux, 0);
    // The luminance in the colour and the separate lux output must be the same number, not two
    // readings.
    EXPECT_EQ(c.Y, lux);
    double last = -1;
    colour lc{};
    ASSERT_EQ(DxCtrlGetSelfCalibrationResultAmbientLight(kFullS, kFullP, &last, &lc), DXC_OK);
    // Compared exactly: the measurement has to be stored unrounded for the later query.
    EXPECT_EQ(last, lux);
    EXPECT_EQ(DxCtrlMeasureAmbientLight(kBareS, kBareP, &lux, &c), DXC_E_FAILURE);
}

TEST_F(PanelTest, TheReportedLuminanceIsWhatThePanelEmitsAtFullWhite)
{
    double cd = 0, max = 0, min = 0;
    ASSERT_EQ(DxCtrlGetCandela(kFullS, kFullP, &cd, nullptr), DXC_OK);
    ASSERT_EQ(DxCtrlGetRangeCandela(kFullS, kFullP, &max, &min, nullptr), DXC_OK);
    // With nothing dimming the panel, the reported value reaches the top of the range.
    EXPECT_NEAR(cd, max, 0.5) << "full brightness, unit gains and identity LUTs";

    ASSERT_EQ(DxCtrlSetBrightnessForStep(kFullS, kFullP, 50), DXC_OK);
    ASSERT_EQ(DxCtrlGetCandela(kFullS, kFullP, &cd, nullptr), DXC_OK);
    EXPECT_NEAR(cd, 230, 0.5);
    double third = 0;
    ASSERT_EQ(DxCtrlGetCandelaParam(kFullS, kFullP, &max, &min, &third), DXC_OK);
    // The third output is the present luminance, equal to what DxCtrlGetCandela reported just
    // before.
    EXPECT_EQ(third, cd);

    // A luminance set lands on the nearest brightness step and reads back as the panel gives it.
    ASSERT_EQ(DxCtrlSetCandela(kFullS, kFullP, 300), DXC_OK);
    ASSERT_EQ(DxCtrlGetCandela(kFullS, kFullP, &cd, nullptr), DXC_OK);
    // The tolerance of 3 leaves room for the whole brightness step that the 300 was rounded to.
    EXPECT_NEAR(cd, 300, 3);

    // Gains and LUTs dim the white the panel emits, and the report follows.
    const double atStep = cd;
    int32_t gmin = 0, gmax = 0;
    ASSERT_EQ(DxCtrlGetRangeGain(kFullS, kFullP, &gmin, &gmax), DXC_OK);
    // All three channels are lowered alike, so the white is dimmed as a whole and not merely
    // tinted.
    for (int channel = 0; channel < 3; ++channel)
        ASSERT_EQ(DxCtrlSetGain(kFullS, kFullP, gmax / 2, channel), DXC_OK);
    ASSERT_EQ(DxCtrlGetCandela(kFullS, kFullP, &cd, nullptr), DXC_OK);
    // A limit of three quarters instead of an exact factor, since the panel's response to a halved
    // gain need not be linear.
    EXPECT_LT(cd, atStep * 0.75);
    const double gained = cd;
    std::vector<double> r(1024), g(1024), b(1024);
    ASSERT_EQ(DxCtrlGetLUT10bit(kFullS, kFullP, r.data(), g.data(), b.data()), DXC_OK);
    for (auto* lut : {&r, &g, &b})
        for (double& v : *lut)
            v *= 0.5;
    ASSERT_EQ(DxCtrlSetLUT10bit(kFullS, kFullP, r.data(), g.data(), b.data()), DXC_OK);
    ASSERT_EQ(DxCtrlGetCandela(kFullS, kFullP, &cd, nullptr), DXC_OK);
    // Measured against the value after the gain change, so the further drop is owed to the tables
    // alone.
    EXPECT_LT(cd, gained * 0.75);
    // Dimmed but still lit, which rules out a report that merely fell to zero.
    EXPECT_GT(cd, 0);

    // A model without the setting has no luminance to report or set.
    EXPECT_EQ(DxCtrlGetCandela(kColourS, kColourP, &cd, nullptr), DXC_E_UNSUPPORTED);
    EXPECT_EQ(DxCtrlSetCandela(kColourS, kColourP, 230), DXC_E_UNSUPPORTED);
}
