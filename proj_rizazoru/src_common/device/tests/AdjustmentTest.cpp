/*
 * Exercises the picture adjustments of MonitorControl against a simulated monitor: colour
 * matrices, brightness, tone curves, preset settings and self-calibration results. A test
 * describes the monitor as a model, installs it through the fixture and calls the controller it
 * gets back. The effect is then checked by reading the library directly, by looking at the journal
 * of library calls, by capturing the log, or by measuring a colour patch with a simulated
 * colorimeter. Hooks make a chosen library function fail, which shows what is written before an
 * error and what is left alone. Each install starts a new world and journal, so the cases of a
 * table don't see each other's writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "tests/DeviceTestSupport.h"
#include "testworld/WorldBuilder.h"
#include "tw/MonitorParameter.h"
#include "tw/ParameterSetting.h"
#include "twqz_test/ResultCodeAssert.h"

using tw::netagent::device::kDeviceFailure;
using tw::netagent::device::kDeviceOk;
using tw::netagent::device::kDeviceOutOfRange;
using tw::netagent::device::kDeviceTimeout;
using tw::netagent::device::MonitorControl;
using twqz_test::ModelSpec;
using twqz_test::WorldBuilder;

namespace {

// The direct library calls name the monitor by this serial and product, so they must match what
// install() puts into the world.
constexpr const char* kSerial = "10000001";
constexpr const char* kProduct = "RK120";
// The size of the full-screen patch; it has to agree with the width and height in
// adjustableModel().
constexpr int kWidth = 1920;
constexpr int kHeight = 1200;

// A colour-mode monitor with every adjustment this layer makes, 255 brightness steps from 40 to 500 cd/m2
// and a panel that decodes with gamma 2.2 behind its LUT.
ModelSpec adjustableModel()
{
    // Tests change single attributes of this base through set(), value() and removeFeatures().
    // Many expected numbers come from it: 256 LUT entries, three matrices, 255 brightness steps, a
    // largest candela of 400.
    return ModelSpec(kProduct, R"(modes="colour" modeCount="4" width="1920" height="1200" lut8="256" lut10="1024" )"
                               R"(frontLUT="1024" matrices="3" selfCalLUT="1024" selfTargets="10" selfIndexCount="5")")
        .primaries("0.6400 0.3300", "0.3000 0.6000", "0.1500 0.0600", "0.3127 0.3290")
        .tone("2.2", "2.2", "2.2")
        .luminance("0 255", "40 500")
        .black("0.2")
        .features("Brightness Contrast Candela MaxCandela Gain ColorMatrix LUT LUT10bit FrontLUT ColorTemperatureIndex "
                  "GammaIndex GamutIndex Clipping HLGSystemGamma HLGSystemGammaClipping MediaEmu "
                  "REC709GamutWarningForREC2020 ColorPatch SelfCalibration SelfCalibrationV5")
        .value("BrightnessForStep", {{"min", "0"}, {"max", "255"}, {"default", "255"}})
        .value("MaxCandela", {{"default", "400"}});
}

// Wraps the array so that readMatrix() can return it by value, which a bare array can't do.
struct Matrix {
    double v[9];
};

// Reads a matrix straight from the library, past the controller, so that a mistake shared by
// setMatrix() and getMatrix() can't hide itself. The nine values are row by row. A failing read is
// reported but still returns the zeroed matrix.
Matrix readMatrix(std::uint16_t index)
{
    Matrix m{};
    EXPECT_EQ(DxCtrlGetColorMatrix(kSerial, kProduct, index, m.v), DXC_OK);
    return m;
}

// Taking the expected values as a reference to an array of nine lets callers write them as a
// braced list. The default tolerance only forgives rounding in the last digits of a double, such
// as 0.7 * (6.0 / 7) against 0.6.
void expectMatrix(const double (&expected)[9], const double* actual, double tolerance = 1e-12)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

} // namespace

class AdjustmentTest : public ::testing::Test {
protected:
    // The meter is open only if the test measured something. The body runs before the members are
    // destroyed, so the meter is closed while world_ still exists.
    ~AdjustmentTest() override
    {
        if (meter_)
            MDClose(&meter_);
    }

    // The monitor on display 1 with the reference colorimeter hanging on it.
    Poco::SharedPtr<MonitorControl> install(const ModelSpec& model, const std::string& hooks = "")
    {
        WorldBuilder b = device_test::oneMonitor(model, kSerial);
        // An identity mismatch and noise of 0.0005 keep the readings close to the true colour,
        // which the tolerances of the measuring tests, 1 % and less in places, depend on.
        b.referenceSensor(
            1, "Reference Colorimeter",
            {{"mismatch", "1 0 0 0 1 0 0 0 1"}, {"noiseRelative", "0.0005"}, {"noiseAbsolute", "0.0005"}});
        // The hooks must be in the builder before the world is installed. An empty text stands for
        // a library without injected faults.
        b.hooks(hooks);
        world_.install(b);
        // Asked for after the install, because the controller is looked up by serial and product
        // among the monitors of the world.
        Poco::SharedPtr<MonitorControl> control = MonitorControl::GetMonitorControl(kSerial, model.product());
        EXPECT_FALSE(control.isNull());
        return control;
    }

    // What the colorimeter reads of a full-screen patch of that signal.
    colour measure(double r, double g, double b)
    {
        // Opened on the first measurement and kept for later ones; the destructor closes it. Tests
        // that don't measure never open a meter.
        if (!meter_) {
            EXPECT_EQ(MDOpen(kMDDeviceReferenceColorimeter, &meter_), MD_OK);
        }
        // The patch has to be on the screen during the measurement and is taken away afterwards,
        // so that each reading belongs to its own signal.
        EXPECT_EQ(DxCtrlShowColorPatch(kSerial, kProduct, r, g, b, 1, 0, 0, 0, kWidth, kHeight), DXC_OK);
        colour c{};
        EXPECT_EQ(MDMeasureXYZ(meter_, &c), MD_OK);
        DxCtrlHideColorPatch(kSerial, kProduct);
        return c;
    }

    // Holds the installed world and its journal; every install() puts a new one in place.
    device_test::DeviceWorld world_;
    // Null until measure() opens the meter, which is also how the destructor knows whether there
    // is something to close.
    void* meter_ = nullptr;
};

// A monitor may have several colour matrices in a row. The adjustment must go into one of them and
// identity into the rest, otherwise it would be applied more than once. With n matrices the chosen
// index is (n - 1) / 2: 3 gives 1, while 2 and 1 give 0.
TEST_F(AdjustmentTest, OnlyTheMiddleMatrixCarriesTheAdjustment)
{
    const double m[9] = {0.5, 0, 0, 0, 0.6, 0.1, 0, 0, 0.9};
    struct Case {
        const char* what;
        const char* matrices;
        std::string hooks;
        std::int32_t expected;
        // How many matrix writes are expected, and the index that gets the adjustment; -1 when
        // nothing is written.
        int writes, middle;
    };
    const std::vector<Case> cases = {
        {"three matrices", "3", "", kDeviceOk, 3, 1},
        {"two matrices", "2", "", kDeviceOk, 2, 0},
        {"one matrix", "1", "", kDeviceOk, 1, 0},
        // The library answers the count query with its time-out and no count: there is nothing to write.
        {"no matrices", "1", device_test::fault("DxCtrlGetColorMatrixCount", kDeviceTimeout), kDeviceTimeout, 0, -1},
        {"count unreadable", "3", device_test::fault("DxCtrlGetColorMatrixCount", DXC_E_FAILURE), DXC_E_FAILURE, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = install(adjustableModel().set("matrices", c.matrices), c.hooks);
        EXPECT_CODE(c.expected, control->setMatrix(&m));
        std::vector<std::string> indices;
        // The writes must cover the indices from 0 upwards in order: three writes give "0", "1",
        // "2". The journal holds the index but not the nine values, which is why the matrices are
        // read back below.
        for (int i = 0; i < c.writes; ++i)
            indices.push_back(std::to_string(i));
        EXPECT_EQ(world_.journal().argsOf("DxCtrlSetColorMatrix", 2), indices);
        for (int i = 0; i < c.writes; ++i)
            expectMatrix(i == c.middle ? m : kIdentity, readMatrix(static_cast<std::uint16_t>(i)).v);
        // getMatrix() must pick the same index as setMatrix(), so the value comes back unchanged.
        // Without any matrix written there is nothing to compare.
        if (c.middle >= 0) {
            double read[9] = {};
            EXPECT_CODE(kDeviceOk, control->getMatrix(&read));
            expectMatrix(m, read);
        }
    }
}

// Each gain is the sum of a matrix row, and the emulation matrix is the row divided by it. The
// second row 0, 0.6, 0.1 gives gain 0.7 and the row 0, 6/7, 1/7. Setting multiplies them together
// again, so the round trip must end at the matrix it began with.
TEST_F(AdjustmentTest, MatrixSplitsIntoGainsAndEmulationAndBack)
{
    Poco::SharedPtr<MonitorControl> control = install(adjustableModel());
    const double m[9] = {0.5, 0, 0, 0, 0.6, 0.1, 0, 0, 0.9};
    ASSERT_CODE(kDeviceOk, control->setMatrix(&m));
    double red = 0, green = 0, blue = 0, e[9] = {};
    ASSERT_CODE(kDeviceOk, control->getGainAndEmulationMatrix(&red, &green, &blue, &e));
    EXPECT_NEAR(red, 0.5, 1e-12);
    EXPECT_NEAR(green, 0.7, 1e-12);
    EXPECT_NEAR(blue, 0.9, 1e-12);
    expectMatrix({1, 0, 0, 0, 6.0 / 7, 1.0 / 7, 0, 0, 1}, e);
    // Null outputs are skipped.
    EXPECT_CODE(kDeviceOk, control->getGainAndEmulationMatrix(nullptr, &green, nullptr, nullptr));

    // Writing the split parts takes the same path as a whole matrix: the product lands in the
    // middle one, index 1 of three, and both neighbours stay identity.
    ASSERT_CODE(kDeviceOk, control->setGainAndEmulationMatrix(red, green, blue, &e));
    expectMatrix(m, readMatrix(1).v);
    expectMatrix(kIdentity, readMatrix(0).v);
    expectMatrix(kIdentity, readMatrix(2).v);
}

// Splitting divides by the row sums, so a row adding up to zero has no gain and the read fails. In
// the other direction a gain has to be finite and above zero. The matrix of a case feeds the read
// and its gains feed the write, and the two are judged separately.
TEST_F(AdjustmentTest, AMatrixThatCannotBeSplitOrInvalidGainsAreErrors)
{
    struct Case {
        const char* what;
        double matrix[9];
        double gains[3];
        std::int32_t readCode, writeCode;
    };
    // The zero sums are 1 - 1 + 0 in the first row and 0.5 + 0 - 0.5 in the last. Each of the
    // other cases spoils one gain and leaves the identity matrix readable.
    const std::vector<Case> cases = {
        {"first row sums to zero", {1, -1, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1}, kDeviceFailure, kDeviceOk},
        {"last row sums to zero", {1, 0, 0, 0, 1, 0, 0.5, 0, -0.5}, {1, 1, 1}, kDeviceFailure, kDeviceOk},
        {"green gain zero", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 1}, kDeviceOk, kDeviceOutOfRange},
        {"red gain negative", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-0.5, 1, 1}, kDeviceOk, kDeviceOutOfRange},
        {"blue gain not a number", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, std::nan("")}, kDeviceOk, kDeviceOutOfRange},
        {"blue gain infinite", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, INFINITY}, kDeviceOk, kDeviceOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = install(adjustableModel());
        const double(&matrix)[9] = c.matrix;
        ASSERT_CODE(kDeviceOk, control->setMatrix(&matrix));
        // The 7s are marks that a failing read must leave in place. The initialiser sets only e[0]
        // to 7 and the rest to 0, so e[0] is the element checked below.
        double red = 7, green = 7, blue = 7, e[9] = {7};
        EXPECT_CODE(c.readCode, control->getGainAndEmulationMatrix(&red, &green, &blue, &e));
        if (c.readCode != kDeviceOk) {
            // Nothing is made up for a matrix that has no gains.
            EXPECT_EQ(red, 7);
            EXPECT_EQ(e[0], 7);
        }
        // Restarted so that the matrix writes of the preparation above don't count against the
        // refused gains.
        world_.journal().start();
        device_test::LogCapture log;
        EXPECT_CODE(c.writeCode, control->setGainAndEmulationMatrix(c.gains[0], c.gains[1], c.gains[2], &kIdentity));
        if (c.writeCode != kDeviceOk) {
            // The gains are checked before the first write, so a refusal leaves all matrices as
            // they were and shows up as one warning naming the monitor.
            EXPECT_EQ(world_.journal().count("DxCtrlSetColorMatrix"), 0);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find("RK120(10000001) Try to set gain, but parameter is invalid"),
                      std::string::npos);
            EXPECT_EQ(log.priorities()[0], Poco::Message::PRIO_WARNING);
        }
    }
}

// The percentage of a step is step * 100 / maximum, truncated, and the lowest step that gives the
// wanted percentage is chosen. For 50 of 255, step 127 gives 49.8 and counts as 49, while step 128
// gives 50.2 and counts as 50. For 1 of 255, step 2 gives 0 and step 3 gives 1.
TEST_F(AdjustmentTest, BrightnessPercentageChoosesTheStepOfThatPercentage)
{
    struct Case {
        const char* what;
        const char* max;
        unsigned percentage;
        long step;
    };
    // With a maximum of 3 the steps stand for 0, 33, 66 and 100 percent. 66 is met exactly by step
    // 2; 40 lies at 1.2 steps and goes to 1, 60 at 1.8 goes to 2, and 99 at 2.97 goes to 3.
    const std::vector<Case> cases = {
        {"half of 255", "255", 50, 128},
        {"none of 255", "255", 0, 0},
        {"all of 255", "255", 100, 255},
        {"above 100 is all", "255", 250, 255},
        {"one of 255", "255", 1, 3},
        {"99 of 1000", "1000", 99, 990},
        // Fewer steps than percent: no step truncates to the percentage, the nearest is taken.
        {"40 of 3", "3", 40, 1},
        {"34 of 3", "3", 34, 1},
        {"60 of 3", "3", 60, 2},
        {"66 of 3", "3", 66, 2},
        {"99 of 3", "3", 99, 3},
        {"1 of 1", "1", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control =
            install(adjustableModel().value("BrightnessForStep", {{"min", "0"}, {"max", c.max}, {"default", "1"}}));
        EXPECT_CODE(kDeviceOk, control->setBrightnessWithPercentage(c.percentage));
        long step = -1;
        ASSERT_EQ(DxCtrlGetBrightnessForStep(kSerial, kProduct, &step), DXC_OK);
        EXPECT_EQ(step, c.step);
        // Two cases expect step 1, which is also the default, so the step read back can't prove a
        // write there; the journal does. It also rules out a second write.
        EXPECT_EQ(world_.journal().count("DxCtrlSetBrightnessForStep"), 1);
    }
}

// A percentage can't be turned into a step without a maximum. A failing range query hands its own
// code on, and a maximum of 0 becomes kDeviceFailure; in both cases the brightness must stay as it
// is.
TEST_F(AdjustmentTest, BrightnessPercentageWithoutARangeWritesNothing)
{
    struct Case {
        const char* what;
        std::string hooks;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {"range unreadable", device_test::fault("DxCtrlGetRangeBrightnessForStep", DXC_E_FAILURE), DXC_E_FAILURE},
        // The time-out is success but leaves the maximum at 0.
        {"no maximum", device_test::fault("DxCtrlGetRangeBrightnessForStep", kDeviceTimeout), kDeviceFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = install(adjustableModel(), c.hooks);
        EXPECT_CODE(c.expected, control->setBrightnessWithPercentage(50));
        EXPECT_EQ(world_.journal().count("DxCtrlSetBrightnessForStep"), 0);
    }
}

// Checks the adjustments by their light and not just by the values written. The order matters: the
// gamma is measured at the default full brightness, and the gain is then judged by two readings
// that are both taken at half brightness.
TEST_F(AdjustmentTest, TheMeasuredMonitorFollowsTheAdjustment)
{
    Poco::SharedPtr<MonitorControl> control = install(adjustableModel());

    // A power-law LUT: grey relative to white, black taken off, follows the curve.
    ASSERT_CODE(kDeviceOk, control->setGammaWithLUT(2.2));
    // The panel gives some light even for black, which would lift the ratio of grey to white, so
    // the black reading is taken off both.
    const colour black = measure(0, 0, 0);
    const colour white = measure(1, 1, 1);
    const colour grey = measure(128.0 / 255, 128.0 / 255, 128.0 / 255);
    const double relative = (grey.Y - black.Y) / (white.Y - black.Y);
    EXPECT_NEAR(relative, std::pow(128.0 / 255, 2.2), 0.003);
    // The three channels of the table are stored with a single save.
    EXPECT_EQ(world_.journal().count("DxCtrlSave"), 1);
    const double lut = std::pow(128.0 / 255, 2.2);
    // Each of the three channels holds the same power curve: entry 128 is (128 / 255) ^ 2.2, about
    // 0.2195, and the last entry is 1.
    for (DxCtrlLUTKind channel = 1; channel <= 3; ++channel) {
        double table[256] = {};
        ASSERT_EQ(DxCtrlGetLUT(kSerial, kProduct, channel, table, nullptr), DXC_OK);
        EXPECT_NEAR(table[128], lut, 1e-9);
        EXPECT_NEAR(table[255], 1.0, 1e-12);
    }

    // Half brightness: white is the luminance of step 128.
    ASSERT_CODE(kDeviceOk, control->setBrightnessWithPercentage(50));
    // 50 percent of 255 steps is step 128. The luminance runs evenly from 40 to 500, so white
    // should read 40 + 460 * 128 / 255, about 270.9 cd/m2, which is also under 0.6 of the 500 at
    // full brightness.
    const colour half = measure(1, 1, 1);
    EXPECT_NEAR(half.Y, 40 + 460 * 128.0 / 255, 0.01 * half.Y);
    EXPECT_LT(half.Y, 0.6 * white.Y);

    // A lower red gain takes red out of white.
    const colour before = measure(1, 1, 1);
    // With these primaries red makes up about 43 % of the X of white but under 2 % of its Z.
    // Halving red therefore brings X down to about 0.78 of its value, below the limit of 0.9, and
    // takes about 1 % off Z, inside the 3 % allowed.
    ASSERT_CODE(kDeviceOk, control->setGainAndEmulationMatrix(0.5, 1, 1, &kIdentity));
    const colour after = measure(1, 1, 1);
    EXPECT_LT(after.X, 0.9 * before.X);
    EXPECT_NEAR(after.Z, before.Z, 0.03 * before.Z);
}

// A refused gamma must leave neither a table write nor a save, only one log line. The not-a-number
// case matters because it compares false with both limits, so a check that merely looks for values
// outside them would let it through.
TEST_F(AdjustmentTest, ToneCurvesOutsideTheirRangeAreRefused)
{
    for (double gamma : {1.5, 3.0, 0.0, std::nan("")}) {
        SCOPED_TRACE(gamma);
        Poco::SharedPtr<MonitorControl> control = install(adjustableModel());
        device_test::LogCapture log;
        EXPECT_CODE(kDeviceOutOfRange, control->setGammaWithLUT(gamma));
        EXPECT_EQ(world_.journal().count("DxCtrlSetLUT"), 0);
        EXPECT_EQ(world_.journal().count("DxCtrlSave"), 0);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("Try to set gamma, but parameter is invalid"), std::string::npos);
    }
    // The L* curve runs from black to white through the curve library.
    Poco::SharedPtr<MonitorControl> control = install(adjustableModel());
    ASSERT_CODE(kDeviceOk, control->setGammaWithLUTLstar(200, 0.2));
    double table[256] = {};
    ASSERT_EQ(DxCtrlGetLUT(kSerial, kProduct, 2, table, nullptr), DXC_OK);
    EXPECT_NEAR(table[0], 0.0, 1e-3);
    EXPECT_NEAR(table[255], 1.0, 1e-6);
    // An L* of about 50 corresponds to about 0.18 of the luminance of white, so the middle entry
    // belongs well inside 0.1 to 0.3. A straight ramp would give 0.5 and fail.
    EXPECT_GT(table[128], 0.1);
    EXPECT_LT(table[128], 0.3);
    EXPECT_EQ(world_.journal().count("DxCtrlSave"), 1);
}

namespace {

// Builds a preset-mode setting from the parts the tests vary and gives the others usable values. A
// part whose type is left blank is not asked for, so a case can look at one adjustment by itself.
// Gammas are in hundredths: 220 means 2.2 and an HLG system gamma of 120 means 1.2.
tw::ParameterSetting setting(const std::string& brightnessType, unsigned brightness, const std::string& whiteType,
                             const std::string& gammaType, const std::string& gammaFixed, const std::string& clipping,
                             const std::string& gamutType, const std::string& gamutFixed, unsigned gamutClipping)
{
    tw::ParameterSetting s;
    s.Brightness.value.Type = brightnessType;
    s.Brightness.value.Value = brightness;
    s.WhitePoint.value.Type = whiteType;
    s.WhitePoint.value.Temperature = 6500;
    s.WhitePoint.value.Fixed = "D65";
    s.Gamma.value.Type = gammaType;
    s.Gamma.value.Value = 220;
    s.Gamma.value.Fixed = gammaFixed;
    s.Gamma.value.PQHLGClipping = clipping;
    s.Gamma.value.HLGSystemGamma = 120;
    s.Gamut.value.Type = gamutType;
    s.Gamut.value.Fixed = gamutFixed;
    s.Gamut.value.Clipping = gamutClipping;
    return s;
}

} // namespace

// Each case states the complete set of adjustment writes it expects, so a write too many fails as
// surely as a missing one. The functions in the list are all compared, and one without an entry in
// the map must not have been called.
TEST_F(AdjustmentTest, PresetModeSettingsReachTheMonitor)
{
    // The arguments after the monitor of each write; a function not listed is not called.
    using Writes = std::map<std::string, std::vector<std::string>>;
    struct Case {
        const char* what;
        ModelSpec model;
        tw::ParameterSetting setting;
        bool hdr;
        std::string hooks;
        std::int32_t expected;
        Writes writes;
    };
    const std::vector<std::string> watched = {
        "DxCtrlSetCandela",
        "DxCtrlSetBrightnessForStep",
        "DxCtrlSetColorTemperature",
        "DxCtrlSetGammaIndex",
        "DxCtrlSetHLGSystemGammaClipping",
        "DxCtrlSetHLGSystemGamma",
        "DxCtrlSetGamutIndex",
        "DxCtrlSetClipping",
        "DxCtrlSetGamma",
    };
    const ModelSpec model = adjustableModel();
    // Candela limits 400 (the maximum) and 40 (the lowest step's luminance) above; none here.
    // The library's time-out is success and leaves both limits at 0.
    const std::string noLimits = device_test::fault("DxCtrlGetCandelaParam", kDeviceTimeout);
    // The failing call is still in the journal with its 6500. The gamma, HLG and gamut steps after
    // it must not run, although the case asks for them all.
    const std::string failTemperature = device_test::fault("DxCtrlSetColorTemperature", DXC_E_FAILURE);
    // Candela values are clamped to the limits: 500 becomes 400 and 20 becomes 40. Without limits
    // nothing is written. A fixed HLG gamma selects index 273 and PQ_1000 index 270, and the
    // clipping flag is 1 only for HLG_On. The standard gamma writes no index but still turns that
    // flag off. The HDR flag adds the system gamma, where 120 is index 2.
    const std::vector<Case> cases = {
        {"candela above the limits", model, setting("Candela", 500, "", "", "", "", "", "", 0), false, "", kDeviceOk,
         Writes{{"DxCtrlSetCandela", {"400"}}}},
        {"candela below the limits", model, setting("Candela", 20, "", "", "", "", "", "", 0), false, "", kDeviceOk,
         Writes{{"DxCtrlSetCandela", {"40"}}}},
        {"candela without limits", model, setting("Candela", 200, "", "", "", "", "", "", 0), false, noLimits,
         kDeviceOk, Writes{}},
        {"percent", model, setting("Percent", 50, "", "", "", "", "", "", 0), false, "", kDeviceOk,
         Writes{{"DxCtrlSetBrightnessForStep", {"128"}}}},
        {"gamma by value", model, setting("", 0, "", "Value", "", "", "", "", 0), false, "", kDeviceOk,
         Writes{{"DxCtrlSetGamma", {"2.2"}}}},
        {"HLG with clipping", model, setting("", 0, "", "Fixed", "HLG", "HLG_On", "", "", 0), false, "", kDeviceOk,
         Writes{{"DxCtrlSetGammaIndex", {"273"}}, {"DxCtrlSetHLGSystemGammaClipping", {"1"}}}},
        {"PQ 1000", model, setting("", 0, "", "Fixed", "PQ", "PQ_1000", "", "", 0), false, "", kDeviceOk,
         Writes{{"DxCtrlSetGammaIndex", {"270"}}, {"DxCtrlSetHLGSystemGammaClipping", {"0"}}}},
        {"standard gamma", model, setting("", 0, "", "Fixed", "Standard", "", "", "", 0), false, "", kDeviceOk,
         Writes{{"DxCtrlSetHLGSystemGammaClipping", {"0"}}}},
        {"REC2020 clipped", model, setting("", 0, "", "", "", "", "Fixed", "REC2020", 1), false, "", kDeviceOk,
         Writes{{"DxCtrlSetGamutIndex", {"9"}}, {"DxCtrlSetClipping", {"1"}}}},
        {"gamut by value stops before the gamut", model, setting("", 0, "", "", "", "", "Value", "REC2020", 1), false,
         "", kDeviceOk, Writes{}},
        {"HDR system gamma", model, setting("", 0, "", "", "", "", "", "", 0), true, "", kDeviceOk,
         Writes{{"DxCtrlSetHLGSystemGamma", {"2"}}}},
        {"failing colour temperature", model,
         setting("", 0, "Temperature", "Fixed", "HLG", "HLG_On", "Fixed", "REC2020", 1), true, failTemperature,
         DXC_E_FAILURE, Writes{{"DxCtrlSetColorTemperature", {"6500"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = install(c.model, c.hooks);
        tw::ParameterSetting s = c.setting;
        EXPECT_CODE(c.expected, control->setParameterSetting(s, c.hdr));
        // One copy of the journal serves all the comparisons. argsOf() is told to leave out the
        // first two arguments, serial and product, so the expected texts hold only the values.
        const twqz_test::SimJournal journal = world_.journal();
        for (const std::string& function : watched) {
            const auto it = c.writes.find(function);
            EXPECT_EQ(journal.argsOf(function, 2), it == c.writes.end() ? std::vector<std::string>{} : it->second)
                << function;
        }
    }
}

// Follows a candela setting through to the light of the panel. A step is worth 460 / 255, about
// 1.8 cd/m2, so 250 falls between steps and the nearest is 116 with about 249.3. The tolerance of
// 2.5 leaves room for that and for the noise of the meter.
TEST_F(AdjustmentTest, CandelaSettingIsWhatTheColorimeterReads)
{
    Poco::SharedPtr<MonitorControl> control = install(adjustableModel());
    tw::ParameterSetting s = setting("Candela", 250, "", "", "", "", "", "", 0);
    ASSERT_CODE(kDeviceOk, control->setParameterSetting(s, false));
    // The nearest brightness step to 250 cd/m2.
    EXPECT_NEAR(measure(1, 1, 1).Y, 250, 2.5);
}

// The system gamma is written as a table index, so a value without an entry can't be sent. 125,
// for example, lies between 120 and 130, the entries of index 2 and 3, and is refused instead of
// rounded.
TEST_F(AdjustmentTest, AnHLGSystemGammaOffTheTableIsRefused)
{
    for (unsigned hundredths : {125u, 90u, 160u, 0u}) {
        SCOPED_TRACE(hundredths);
        Poco::SharedPtr<MonitorControl> control = install(adjustableModel());
        tw::ParameterSetting s = setting("", 0, "", "Fixed", "HLG", "HLG_On", "Fixed", "REC2020", 1);
        s.Gamma.value.HLGSystemGamma = hundredths;
        device_test::LogCapture log;
        EXPECT_CODE(kDeviceOutOfRange, control->setParameterSetting(s, true));
        const twqz_test::SimJournal journal = world_.journal();
        EXPECT_EQ(journal.count("DxCtrlSetHLGSystemGamma"), 0);
        // The gamut comes after the system gamma in the sequence, so the refusal keeps it from
        // being written.
        EXPECT_EQ(journal.count("DxCtrlSetGamutIndex"), 0);
        // What came before stays written.
        EXPECT_EQ(journal.argsOf("DxCtrlSetGammaIndex", 2), std::vector<std::string>{"273"});
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("HLG system gamma, but parameter is invalid (" + std::to_string(hundredths)),
                  std::string::npos);
        // Without hdr the value is not looked at.
        EXPECT_CODE(kDeviceOk, control->setParameterSetting(s, false));
    }
}

// An invalid contrast and invalid gains are treated differently. Contrast 0 is logged and skipped
// while the rest is still written and the call succeeds; a gain of zero makes the whole call fail.
TEST_F(AdjustmentTest, ResultSettingWritesBrightnessContrastAndGains)
{
    Poco::SharedPtr<MonitorControl> control = install(adjustableModel());
    DxCtrlSelfCalibrationResultSetting result{};
    result.brightness = 100;
    result.contrast = 0;
    const double gains[9] = {0.8, 0, 0, 0, 0.9, 0, 0, 0, 1};
    const double e[9] = {1, 0, 0, 0, 0.5, 0.5, 0, 0, 1};
    std::copy(std::begin(gains), std::end(gains), result.gainMatrix);
    std::copy(std::begin(e), std::end(e), result.emulationMatrix);
    device_test::LogCapture log;
    ASSERT_CODE(kDeviceOk, control->setMonitorParameter(result));
    long step = 0;
    ASSERT_EQ(DxCtrlGetBrightnessForStep(kSerial, kProduct, &step), DXC_OK);
    EXPECT_EQ(step, 100);
    EXPECT_EQ(world_.journal().count("DxCtrlSetContrastForStep"), 0);
    // The matrix written is the gains times the emulation matrix. The second row 0, 0.5, 0.5 with
    // gain 0.9 becomes 0, 0.45, 0.45.
    expectMatrix({0.8, 0, 0, 0, 0.45, 0.45, 0, 0, 1}, readMatrix(1).v);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("RK120(10000001) Try to set contrast, but parameter is invalid (0)."),
              std::string::npos);

    // Gains of zero are an error now, after the brightness.
    result.gainMatrix[0] = 0;
    // A valid contrast this time, so that the zero gain is the only thing wrong with the result.
    result.contrast = 50;
    EXPECT_CODE(kDeviceOutOfRange, control->setMonitorParameter(result));
}

namespace {

// The V5 result setting the monitor holds: brightness, contrast, gains, HLG and a LUT of `entries` entries.
void storeResultSettingV5(int entries, std::int32_t contrast)
{
    DxCtrlSelfCalResultSettingV5 h = DxCtrlCreateSelfCalResultSettingV5(kSerial, kProduct);
    ASSERT_NE(h, nullptr);
    const double gain[9] = {0.9, 0, 0, 0, 1, 0, 0, 0, 0.8};
    const double e[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<double> ramp(static_cast<std::size_t>(entries));
    // An even ramp from 0 to 1: with 257 entries, entry 128 is 0.5. A single entry is set to 1,
    // since entries - 1 would make it a division by zero.
    for (int i = 0; i < entries; ++i)
        ramp[static_cast<std::size_t>(i)] = entries > 1 ? double(i) / (entries - 1) : 1.0;
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5SetBrightness(h, 200), DXC_OK);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5SetContrast(h, contrast), DXC_OK);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5SetGainMatrix(h, gain), DXC_OK);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5SetEmulationMatrix(h, e), DXC_OK);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5SetHLGSystemGamma(h, 2), DXC_OK);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5SetHLGClipping(h, 1), DXC_OK);
    EXPECT_EQ(DxCtrlSelfCalResultSettingV5SetLUT(h, ramp.data(), ramp.data(), ramp.data(), entries), DXC_OK);
    EXPECT_EQ(DxCtrlSetCurrentSelfCalResultSettingV5(kSerial, kProduct, h), DXC_OK);
    EXPECT_EQ(DxCtrlReleaseSelfCalResultSettingV5(h), DXC_OK);
}

} // namespace

// Lets one library call after another fail and checks that the handle is released once whatever
// the outcome. A missing release would leak the object and a second one would use a handle that is
// gone. The last entry, without a function, is the run in which everything works.
TEST_F(AdjustmentTest, V5ResultSettingReleasesItsHandleOnceOnEveryPath)
{
    const std::vector<std::string> steps = {
        "DxCtrlSelfCalResultSettingV5GetBrightness",
        "DxCtrlSelfCalResultSettingV5GetContrast",
        "DxCtrlSelfCalResultSettingV5GetGainMatrix",
        "DxCtrlSelfCalResultSettingV5GetEmulationMatrix",
        "DxCtrlSelfCalResultSettingV5GetHLGSystemGamma",
        "DxCtrlSelfCalResultSettingV5GetHLGClipping",
        "DxCtrlSelfCalResultSettingV5GetLUT",
        "DxCtrlSetBrightnessForStep",
        "DxCtrlSetContrastForStep",
        "DxCtrlSetColorMatrix",
        "DxCtrlSetHLGSystemGamma",
        "DxCtrlSetHLGSystemGammaClipping",
        "DxCtrlSetFrontLUT",
        "DxCtrlReleaseSelfCalResultSettingV5",
        "",
    };
    for (const std::string& failing : steps) {
        SCOPED_TRACE(failing.empty() ? "success" : failing);
        // The release of the stored setting is the first release call.
        const int call = failing == "DxCtrlReleaseSelfCalResultSettingV5" ? 2 : 1;
        // The last argument of fault() says which call of the function is to fail. Storing the
        // setting already uses up one release, so the controller's own release is the second.
        Poco::SharedPtr<MonitorControl> control =
            install(adjustableModel(), failing.empty() ? "" : device_test::fault(failing, DXC_E_FAILURE, call));
        storeResultSettingV5(1024, 60);
        // Drops the calls made while storing the setting, above all its release, so that the count
        // below is the controller's alone.
        world_.journal().start();
        // The baseline is taken after the helper has released its handle; the comparison below
        // then shows just what the controller leaves behind.
        const std::size_t live = twqz::dxc::liveSelfCalObjects();
        EXPECT_CODE(failing.empty() ? kDeviceOk : DXC_E_FAILURE, control->setMonitorParameterWithResultSettingV5());
        EXPECT_EQ(world_.journal().count("DxCtrlReleaseSelfCalResultSettingV5"), 1);
        // A release the library fails leaves its object behind; every other path frees it.
        EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), live + (failing == "DxCtrlReleaseSelfCalResultSettingV5" ? 1 : 0));
        if (failing.empty()) {
            long brightness = 0, contrast = 0;
            ASSERT_EQ(DxCtrlGetBrightnessForStep(kSerial, kProduct, &brightness), DXC_OK);
            ASSERT_EQ(DxCtrlGetContrastForStep(kSerial, kProduct, &contrast), DXC_OK);
            EXPECT_EQ(brightness, 200);
            EXPECT_EQ(contrast, 60);
            expectMatrix({0.9, 0, 0, 0, 1, 0, 0, 0, 0.8}, readMatrix(1).v);
        }
    }
    // No setting to read: nothing to release.
    Poco::SharedPtr<MonitorControl> control =
        install(adjustableModel(), device_test::fault("DxCtrlGetCurrentSelfCalResultSettingV5", DXC_E_FAILURE));
    // Here the controller gets no handle. It reports DXC_E_ARGUMENT, not the DXC_E_FAILURE given
    // to the hook, and must not call release.
    const std::size_t live = twqz::dxc::liveSelfCalObjects();
    EXPECT_CODE(DXC_E_ARGUMENT, control->setMonitorParameterWithResultSettingV5());
    EXPECT_EQ(world_.journal().count("DxCtrlReleaseSelfCalResultSettingV5"), 0);
    EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), live);
}

// The front LUT must be written with the number of entries the result really has. Writing a short
// table at full length would fill its upper end with zeros and turn bright signals dark.
TEST_F(AdjustmentTest, V5ResultLUTIsWrittenAtItsOwnLength)
{
    struct Case {
        const char* what;
        const char* lutSize;
        int stored;
        std::int32_t expected;
        std::string frontArgs;
    };
    // The size is what the model is given for its self-calibration LUT, and the stored count is
    // the length of the ramp in the result. With 2048 against 1024 the write still has to be 1024
    // entries long. The expected text is the index of the front LUT followed by the length.
    const std::vector<Case> cases = {
        {"full length", "1024", 1024, kDeviceOk, "10 1024"},
        {"a short table", "257", 257, kDeviceOk, "10 257"},
        {"a size past the buffers", "2048", 1024, kDeviceOk, "10 1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = install(adjustableModel().set("selfCalLUT", c.lutSize));
        storeResultSettingV5(c.stored, 60);
        world_.journal().start();
        EXPECT_CODE(c.expected, control->setMonitorParameterWithResultSettingV5());
        const std::vector<std::string> front = world_.journal().argsOf("DxCtrlSetFrontLUT", 2);
        EXPECT_EQ(front, c.frontArgs.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.frontArgs});
        if (c.expected != kDeviceOk)
            continue;
        // The monitor's table is the ramp all the way up: no zeros after the result's entries.
        std::vector<double> r(1024), g(1024), b(1024);
        ASSERT_EQ(DxCtrlGetFrontLUT(kSerial, kProduct, 10, r.data(), g.data(), b.data(), 1024), DXC_OK);
        // The stride of 31 includes both ends, because 33 * 31 = 1023. A ramp stored with 257
        // entries must read back as the same straight line over all 1024.
        for (std::size_t i = 0; i < 1024; i += 31)
            EXPECT_NEAR(g[i], double(i) / 1023, 1e-9) << i;
        EXPECT_NEAR(b[1023], 1.0, 1e-12);
        // And the panel shows it: white as bright as brightness step 200, contrast 60 % and the gains
        // (0.9, 1, 0.8 over the primaries' luminances) make it.
        const double gainedWhite = 0.9 * 0.2126 + 0.7152 + 0.8 * 0.0722;
        EXPECT_NEAR(measure(1, 1, 1).Y, 0.6 * gainedWhite * (40 + 460 * 200.0 / 255), 0.01 * 232);
    }
}

// Reads the current adjustment back as a parameter record. The two controller generations differ
// in the gains: the first divides them by the largest and raises the contrast by the same factor,
// and the other reports them as they are.
TEST_F(AdjustmentTest, ReadingTheAdjustmentForAResultGamma)
{
    struct Case {
        const char* what;
        ModelSpec model;
        unsigned gammaEnum;
        double gains[3];
        long contrast;
        std::size_t lutLength;
        unsigned lut255;
        unsigned storedContrast;
        double storedGains[3];
    };
    const ModelSpec v5 = adjustableModel();
    // One self index on a preset-mode monitor: the first-generation controller.
    const ModelSpec g5 = adjustableModel()
                             .set(R"(modes="preset" presets="3 7 10 28 29 30" selfIndexCount="1")")
                             .removeFeatures("SelfCalibrationV5");
    // Normalising 1.25, 1, 0.5 gives 1, 0.8, 0.4, and contrast 40 becomes 40 * 1.25 = 50, so the
    // product of contrast and gain stays the same. A largest gain of 1.0000005 is close enough to
    // 1 to leave the contrast at 40. The last LUT entry, 1.0, is stored as 1000000.
    const std::vector<Case> cases = {
        {"gamma enum 5", v5, 5, {1.25, 1, 0.5}, 40, 256, 1000000, 40, {1.25, 1, 0.5}},
        {"no curve", v5, 0, {1, 1, 1}, 40, 0, 0, 40, {1, 1, 1}},
        {"first generation normalises", g5, 5, {1.25, 1, 0.5}, 40, 256, 1000000, 50, {1, 0.8, 0.4}},
        {"first generation, largest gain 1", g5, 5, {1.0000005, 1, 1}, 40, 256, 1000000, 40, {1.0000005, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = install(c.model);
        ASSERT_CODE(kDeviceOk, control->setGainAndEmulationMatrix(c.gains[0], c.gains[1], c.gains[2], &kIdentity));
        ASSERT_EQ(DxCtrlSetContrastForStep(kSerial, kProduct, c.contrast), DXC_OK);
        tw::MonitorParameter parameter;
        ASSERT_CODE(kDeviceOk, control->getMonitorParameterWithResultGamma(parameter, c.gammaEnum, 0, 0));
        EXPECT_EQ(parameter.Contrast.value, c.storedContrast);
        // The LUT fields are marked present even for gamma enum 0, where the tables themselves are
        // empty.
        EXPECT_TRUE(parameter.RedLUT.present);
        EXPECT_TRUE(parameter.BlueLUT.present);
        ASSERT_EQ(parameter.GreenLUT.value.size(), c.lutLength);
        // An empty table has no entry 255 to look at, so the ends are compared only when a curve
        // was made.
        if (c.lutLength) {
            EXPECT_EQ(parameter.RedLUT.value[255], c.lut255);
            EXPECT_EQ(parameter.RedLUT.value[0], 0u);
        }
        EXPECT_NEAR(parameter.redGain_x(), c.storedGains[0], 1e-6);
        EXPECT_NEAR(parameter.greenGain_x(), c.storedGains[1], 1e-6);
        EXPECT_NEAR(parameter.blueGain_x(), c.storedGains[2], 1e-6);
        EXPECT_EQ(parameter.isHDRLUT.value, 0u);
        EXPECT_TRUE(parameter.HLGSystemGamma.present);
        EXPECT_TRUE(parameter.huePresent && parameter.saturationPresent && parameter.lightnessPresent);
    }
}

// Here the caller supplies the curves instead of a gamma enum. With a front LUT precision of 24
// the record is marked as an HDR LUT and its entries are scaled by 1000000000, so 0.25 becomes
// 250000000. System gamma index 3 comes back as 130 hundredths.
TEST_F(AdjustmentTest, ReadingTheAdjustmentWithGivenLUTs)
{
    Poco::SharedPtr<MonitorControl> control =
        install(adjustableModel().value("FrontLUTPrecision", {{"default", "24"}}));
    ASSERT_CODE(kDeviceOk, control->setGainAndEmulationMatrix(0.5, 1, 1, &kIdentity));
    const std::vector<double> lut = {0, 0.25, 1};
    tw::MonitorParameter parameter;
    ASSERT_CODE(kDeviceOk, control->getMonitorParameterWithResultSettingV5Gamma(parameter, lut.data(), lut.data(),
                                                                                lut.data(), 3, 3, 1));
    EXPECT_EQ(parameter.isHDRLUT.value, 1u);
    EXPECT_EQ(parameter.RedLUT.value, (std::vector<unsigned>{0, 250000000, 1000000000}));
    EXPECT_EQ(parameter.HLGSystemGamma.value, 130u);
    EXPECT_EQ(parameter.HLGClipping.value, 1u);
    EXPECT_NEAR(parameter.redGain_x(), 0.5, 1e-6);
}

// The second number of the selection tells whether the warning is on: 128 and 129 count as shown,
// 130 doesn't. Only a shown warning is cleared with "-1 -1", and gamut index 9, the one REC2020
// maps to in the preset test, is then written. Otherwise the user's selection must stay untouched.
TEST_F(AdjustmentTest, GamutWarningIsSwitchedOffOnlyWhenShown)
{
    struct Case {
        const char* what;
        const char* selection;
        std::vector<std::string> cleared, gamut;
    };
    const std::vector<Case> cases = {
        {"warning 129", "5 129", {"-1 -1"}, {"9"}},
        {"warning 128", "5 128", {"-1 -1"}, {"9"}},
        {"no warning", "5 130", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The controller returned here isn't needed, because switchOffGamutWarning() is static and
        // finds the monitor by serial and product.
        install(adjustableModel().value("MediaEmuSelection", {{"default", c.selection}}));
        EXPECT_CODE(kDeviceOk, MonitorControl::switchOffGamutWarning(kSerial, kProduct));
        EXPECT_EQ(world_.journal().argsOf("DxCtrlSetMediaEmuSelection", 2), c.cleared);
        EXPECT_EQ(world_.journal().argsOf("DxCtrlSetGamutIndex", 2), c.gamut);
    }
    // A monitor without the feature isn't even asked for its selection, and the call still
    // succeeds.
    install(adjustableModel().removeFeatures("REC709GamutWarningForREC2020"));
    EXPECT_CODE(kDeviceOk, MonitorControl::switchOffGamutWarning(kSerial, kProduct));
    EXPECT_EQ(world_.journal().count("DxCtrlGetMediaEmuSelection"), 0);
}
