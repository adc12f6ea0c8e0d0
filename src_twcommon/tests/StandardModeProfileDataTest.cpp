// Profile data of preset colour modes on simulated monitors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "testworld/SimWorld.h"
#include "tw/ColorModeSettings.h"
#include "tw/ProfileData.h"
#include "twcommon/ColourUtils.h"
#include "twcommon/StandardModeProfileData.h"
#include "twqz_test/TempDir.h"

namespace {

// Builds profile data from colour-mode settings and checks brightness, white, primaries and tone
// curves against library standards or the simulated monitor's own chromaticity. A test changes a
// baseline parameter set, wraps it as XML and passes it to CreateProfileDataForStandardMode,
// mostly through run(), which asks for the size, copies the text and parses it back. The fixture
// installs the simulated monitors before each test, so the native values and the profile come from
// the same source. Two monitors are used because one takes its colours from the settings and the
// other from its own preset list.
const char* const kNamedSerial = "20000001"; // RK119: colour modes by name
const char* const kNamedProduct = "RK119";
const char* const kPresetSerial = "10000001"; // RK122: preset modes
const char* const kPresetProduct = "RK122";

// Baseline that the cases modify: 120 candela, D65, gamma 2.2 and sRGB with clipping on. Changing
// a value here shifts the expected numbers of several tests, such as the white Y of 120.
tw::ParameterSetting parameters()
{
    tw::ParameterSetting ps;
    ps.Brightness = {{"Candela", 120}, true};
    // The temperature stays 0 because the type Fixed makes the name count.
    ps.WhitePoint = {{"Fixed", 0, "D65"}, true};
    tw::ParameterSetting::gamma_t gamma;
    gamma.Type = "Value";
    // Gamma is held in hundredths, so 220 comes back as 2.2 from formula_x().
    gamma.Value = 220;
    ps.Gamma = {gamma, true};
    ps.Gamut = {{"Fixed", "sRGB", 1}, true};
    return ps;
}

// Writes a list with a single Standard mode. The index given here is the one a caller must ask
// for; asking for 9 when the list holds 3 finds no mode.
std::string settingsXml(const tw::ParameterSetting& ps, unsigned int index = 3, const std::string& name = "sRGB")
{
    tw::ColorModeSettings s;
    tw::ColorModeSettingsObject entry;
    entry.Type = {"Standard", true};
    entry.Index = {index, true};
    entry.Name = {name, true};
    entry.ParameterSetting = {ps, true};
    s.items = {{entry}, true};
    return s.toXMLString(true, true);
}

// Outcome of one run(). When the size query fails, only the code is meaningful: the data stays
// unparsed and the colours stay zero.
struct Result {
    int code = -1;
    unsigned long length = 0;
    tw::ProfileData data;
    PrimaryColours colours{};
};

// Takes its argument by value because the conversion overwrites the colour in place; the caller's
// XYZ values survive.
colour chroma(colour c)
{
    Colour_XYZ2xy(&c);
    return c;
}

class StandardModeProfileData : public ::testing::Test {
protected:
    // Both models need the SystemChromaticity feature, since native() and the fallback cases read
    // the monitor's own primaries. The world is installed last so that it includes both model
    // changes.
    void SetUp() override
    {
        twqz_test::WorldBuilder b = twqz_test::WorldBuilder::monitorControl().journal();
        b.model(twqz_test::ModelSpec("RK119", R"(modes="colour" modeCount="10" width="1920" height="1200")")
                    .features("SystemChromaticity"));
        b.modelOf("RK122").addFeatures("SystemChromaticity");
        sim.install(b);
    }

    // Calls the function twice, as a client would: a null buffer yields the length, then a buffer
    // of that length receives the text. The index goes both into the XML and into the call, so the
    // mode lookup finds its entry.
    Result run(const tw::ParameterSetting& ps, const char* serial = kNamedSerial, const char* product = kNamedProduct,
               unsigned int index = 3, bool tenBit = false)
    {
        Result r;
        const std::string xml = settingsXml(ps, index);
        r.code = tw::profile::CreateProfileDataForStandardMode(serial, product, xml.c_str(), index, nullptr, &r.length,
                                                               tenBit);
        if (r.code != 0)
            return r;
        // The filler is not zero, so the terminator checked below must have been written by the
        // call itself.
        std::vector<char> buffer(r.length, '\x7f');
        // Goes in as the capacity and comes back as the length, which counts the terminating null.
        unsigned long copied = r.length;
        r.code = tw::profile::CreateProfileDataForStandardMode(serial, product, xml.c_str(), index, buffer.data(),
                                                               &copied, tenBit);
        EXPECT_EQ(copied, r.length) << "the query and the copy report the same length";
        EXPECT_EQ(buffer.back(), '\0');
        EXPECT_TRUE(r.data.parseXMLString(buffer.data()));
        r.colours = r.data.measuredXYZ_x();
        return r;
    }

    // Gives the expected values for the cases in which the profile falls back to the monitor's own
    // colours.
    PrimaryColours native(const char* serial, const char* product)
    {
        PrimaryColours c{};
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(DxCtrlGetSystemChromaticity(serial, product, &c), 0);
        return c;
    }

    twqz_test::TempDir dir;
    // Declared after dir because it is built from the directory's path; members are destroyed in
    // reverse, so the world goes before its directory.
    twqz_test::SimWorld sim{dir.path()};
};

// Compares chromaticity only, so a wrong luminance passes here and needs its own check on Y.
void expectChroma(const colour& measured, double x, double y, const std::string& what)
{
    const colour c = chroma(measured);
    EXPECT_NEAR(c.x, x, 2e-5) << what;
    EXPECT_NEAR(c.y, y, 2e-5) << what;
}

// Runs the unchanged baseline, so every setting has to show up in the result at once: 120 as white
// Y, D65 as white, sRGB primaries and a 2.2 formula on all three channels.
TEST_F(StandardModeProfileData, NamedModesTakeBrightnessWhiteGamutAndGamma)
{
    const Result r = run(parameters());
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.data.Description.value, "RK119(20000001)_TW_sRGB");
    EXPECT_NEAR(r.colours.white.Y, 120.0, 1e-6);
    const colour d65 = Colour_getStandardWhitePointValue(COLOUR_STD_D65);
    expectChroma(r.colours.white, d65.x, d65.y, "white");
    const PrimaryColours srgb = Colour_getStandardRGBWgamutValue(COLOUR_STD_SRGB);
    expectChroma(r.colours.red, srgb.red.x, srgb.red.y, "red");
    expectChroma(r.colours.blue, srgb.blue.x, srgb.blue.y, "blue");
    // The primaries must add up to the white, so their luminances share out the 120 candela.
    EXPECT_NEAR(r.colours.red.Y + r.colours.green.Y + r.colours.blue.Y, 120.0, 1e-5);
    EXPECT_EQ(r.colours.black.Y, 0.0);
    for (const auto* c : {&r.data.RedTargetCurve, &r.data.GreenTargetCurve, &r.data.BlueTargetCurve}) {
        EXPECT_TRUE(c->present);
        EXPECT_EQ(c->value.Type, "Formula");
        EXPECT_DOUBLE_EQ(c->value.formula_x(), 2.2);
    }
}

// Each case alters one group of the baseline and checks the value that should follow. Where the
// settings name nothing usable, the expected result is the monitor's native white or primary, not
// an error.
TEST_F(StandardModeProfileData, EachSettingChangesOneThing)
{
    const PrimaryColours n = native(kNamedSerial, kNamedProduct);
    colour t6500{};
    // Only the temperature is filled in; Colour_tmp2xy derives the x and y that the temperature
    // case expects.
    t6500.colourTemperature = 6500;
    const colour at6500 = Colour_tmp2xy(t6500);
    struct Case {
        const char* name;
        std::function<void(tw::ParameterSetting&)> change;
        std::function<void(const Result&)> check;
    };
    // The checks capture n and at6500 by reference, which holds because the cases run before this
    // function returns. In the percent case the value is still 120, yet the white must come out at
    // 100.
    const std::vector<Case> cases = {
        {"percent brightness", [](tw::ParameterSetting& ps) { ps.Brightness.value.Type = "Percent"; },
         [](const Result& r) { EXPECT_NEAR(r.colours.white.Y, 100.0, 1e-6); }},
        {"temperature ignores the fixed white",
         [](tw::ParameterSetting& ps) {
             ps.WhitePoint.value.Type = "Temperature";
             ps.WhitePoint.value.Temperature = 6500;
             // A decoy: the type is Temperature, so this name must have no effect.
             ps.WhitePoint.value.Fixed = "Adobe RGB";
         },
         [&](const Result& r) { expectChroma(r.colours.white, at6500.x, at6500.y, "6500 K"); }},
        {"unknown fixed white", [](tw::ParameterSetting& ps) { ps.WhitePoint.value.Fixed = "Moonlight"; },
         [&](const Result& r) { expectChroma(r.colours.white, n.white.x, n.white.y, "native white"); }},
        {"PQ has no white", [](tw::ParameterSetting& ps) { ps.WhitePoint.value.Fixed = "PQ"; },
         [&](const Result& r) { expectChroma(r.colours.white, n.white.x, n.white.y, "native white"); }},
        {"clipping 1 keeps a wide gamut",
         [](tw::ParameterSetting& ps) {
             // The last member is the clipping flag; with 1 the REC2020 primaries must come
             // through unchanged even where the monitor cannot reach them.
             ps.Gamut.value = {"Fixed", "REC2020", 1};
         },
         [](const Result& r) {
             const PrimaryColours s = Colour_getStandardRGBWgamutValue(COLOUR_STD_REC2020);
             expectChroma(r.colours.green, s.green.x, s.green.y, "REC2020 green");
         }},
        {"clipping 0 moves it onto the native triangle",
         [](tw::ParameterSetting& ps) {
             ps.Gamut.value = {"Fixed", "REC2020", 0};
         },
         [&](const Result& r) {
             const PrimaryColours s = Colour_getStandardRGBWgamutValue(COLOUR_STD_REC2020);
             const colour moved = tw::Colour_RecalcTargetxy(s.green, n.red, n.green, n.blue);
             // Guards the case itself: were REC2020 green inside the native triangle, it would not
             // move and clipping 0 would look the same as clipping 1.
             ASSERT_GT(std::hypot(moved.x - s.green.x, moved.y - s.green.y), 0.01) << "green lies outside";
             expectChroma(r.colours.green, moved.x, moved.y, "moved green");
         }},
        {"no fixed gamut", [](tw::ParameterSetting& ps) { ps.Gamut.value.Fixed = "D50"; },
         [&](const Result& r) { expectChroma(r.colours.red, n.red.x, n.red.y, "native red"); }},
        {"paper curve",
         [](tw::ParameterSetting& ps) {
             // The value 220 is still set, but the type decides, so the named curve is used
             // instead of the formula.
             ps.Gamma.value.Type = "Fixed";
             ps.Gamma.value.Fixed = "Paper";
         },
         [](const Result& r) {
             const auto& c = r.data.BlueTargetCurve.value;
             EXPECT_EQ(c.Type, "Lut");
             ASSERT_EQ(c.Lut.size(), 256u);
             // Table entries are millionths: 0.0105655973 becomes 10566 after rounding. The first
             // two entries are equal because the paper curve starts flat.
             EXPECT_EQ(c.Lut[0], 10566u);
             EXPECT_EQ(c.Lut[1], 10566u);
             EXPECT_EQ(c.Lut[128], 227775u);
             EXPECT_EQ(c.Lut[255], 1000000u);
         }},
        {"a standard's fixed curve",
         [](tw::ParameterSetting& ps) {
             ps.Gamma.value.Type = "Fixed";
             ps.Gamma.value.Fixed = "sRGB";
         },
         [](const Result& r) {
             double t[256];
             ASSERT_EQ(Colour_getStandardLutValue(t, COLOUR_STD_SRGB), 0);
             ASSERT_EQ(r.data.RedTargetCurve.value.Lut.size(), 256u);
             // Repeats the conversion to millionths with rounding; truncating instead could differ
             // by one.
             EXPECT_EQ(r.data.RedTargetCurve.value.Lut[100], static_cast<unsigned>(std::lround(t[100] * 1e6)));
         }},
        {"no gamma type", [](tw::ParameterSetting& ps) { ps.Gamma.value.Type = ""; },
         [](const Result& r) {
             // The curve is still written, with an empty type, so a reader must look at the type
             // and not only at the presence flag.
             EXPECT_TRUE(r.data.RedTargetCurve.present);
             EXPECT_EQ(r.data.RedTargetCurve.value.Type, "");
         }},
    };
    // Every case starts from fresh parameters, so no change leaks into the next one. A failed
    // ASSERT in a check leaves only that lambda, whereas the one on the code ends the whole test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tw::ParameterSetting ps = parameters();
        c.change(ps);
        const Result r = run(ps);
        ASSERT_EQ(r.code, 0);
        c.check(r);
    }
}

// A failed call must leave both the buffer and the length as they were. An index missing from the
// settings gives 6, and a fixed curve whose name has no table, such as D65, gives 1.
TEST_F(StandardModeProfileData, FailuresWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void(tw::ParameterSetting&)> change;
        unsigned int index;
        int code;
    };
    const std::vector<Case> cases = {
        {"no mode with the index", [](tw::ParameterSetting&) {}, 9, 6},
        {"fixed curve without a standard",
         [](tw::ParameterSetting& ps) {
             ps.Gamma.value.Type = "Fixed";
             ps.Gamma.value.Fixed = "D65";
         },
         3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started again for each case, so that the check for code 6 looks at this case's monitor
        // calls.
        sim.journal().start();
        tw::ParameterSetting ps = parameters();
        c.change(ps);
        // The settings always hold index 3; only the index passed to the call varies, which is
        // what makes 9 fail.
        const std::string xml = settingsXml(ps, 3);
        // Marker text and a marker length, which show up as changed if the call writes anything
        // before it fails.
        char buffer[8] = "keep";
        unsigned long length = 77;
        EXPECT_EQ(tw::profile::CreateProfileDataForStandardMode(kNamedSerial, kNamedProduct, xml.c_str(), c.index,
                                                                buffer, &length, false),
                  c.code);
        EXPECT_EQ(length, 77u);
        EXPECT_STREQ(buffer, "keep");
        // The index lookup fails on the XML alone, before any monitor access. The other failure
        // carries no such promise.
        if (c.code == 6) {
            EXPECT_TRUE(sim.journal().functions("DxCtrl").empty()) << "the monitor is not asked";
        }
    }
}

// A short capacity is an error that still reports the needed size, so a caller can allocate and
// try again; this differs from the other failures, which leave the length alone.
TEST_F(StandardModeProfileData, ACopyIntoATooSmallBufferGetsNothingAndTheSize)
{
    const std::string xml = settingsXml(parameters());
    unsigned long needed = 0;
    ASSERT_EQ(tw::profile::CreateProfileDataForStandardMode(kNamedSerial, kNamedProduct, xml.c_str(), 3, nullptr,
                                                            &needed, false),
              0);
    // The memory really has the full size and only the stated capacity is one short, so a wrong
    // write would land inside the vector and be seen.
    std::vector<char> buffer(needed, 'x');
    unsigned long length = needed - 1;
    EXPECT_NE(tw::profile::CreateProfileDataForStandardMode(kNamedSerial, kNamedProduct, xml.c_str(), 3, buffer.data(),
                                                            &length, false),
              0);
    EXPECT_EQ(length, needed);
    // Compares the whole range, since the untouched buffer has no terminator to stop at.
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(needed, 'x'));
    EXPECT_NE(tw::profile::CreateProfileDataForStandardMode(kNamedSerial, kNamedProduct, xml.c_str(), 3, buffer.data(),
                                                            nullptr, false),
              0)
        << "no capacity given";
}

// On this monitor the index is a position in its preset list, and the preset supplies white,
// primaries and curve. Position 13 gives 1 rather than 6: run() writes 13 into the XML, so the
// entry is found and the failure comes from the list's end.
TEST_F(StandardModeProfileData, PresetModesFollowTheMonitorsList)
{
    const PrimaryColours n = native(kPresetSerial, kPresetProduct);
    tw::ParameterSetting ps = parameters();
    ps.Gamma.value.Type = "Fixed";
    // Position 12 of the RK122's list is preset 34, the paper simulation.
    const Result paper = run(ps, kPresetSerial, kPresetProduct, 12);
    ASSERT_EQ(paper.code, 0);
    // The settings still ask for D65 and sRGB, so native colours show that the preset overrides
    // them.
    expectChroma(paper.colours.white, n.white.x, n.white.y, "native white");
    expectChroma(paper.colours.red, n.red.x, n.red.y, "native red");
    expectChroma(paper.colours.green, n.green.x, n.green.y, "native green");
    expectChroma(paper.colours.blue, n.blue.x, n.blue.y, "native blue");
    ASSERT_EQ(paper.data.RedTargetCurve.value.Lut.size(), 256u);
    EXPECT_EQ(paper.data.RedTargetCurve.value.Lut[128], 227775u);

    // Position 1 is preset 4, sRGB; with a 10-bit LUT its curve has the self-calibration LUT's size.
    const Result srgb = run(ps, kPresetSerial, kPresetProduct, 1, true);
    ASSERT_EQ(srgb.code, 0);
    const colour w = Colour_getStandardWhitePointValue(COLOUR_STD_SRGB);
    expectChroma(srgb.colours.white, w.x, w.y, "sRGB white");
    // The expected size is asked from the monitor and not written as a number, so the test follows
    // the simulated model.
    EXPECT_EQ(srgb.data.RedTargetCurve.value.Lut.size(),
              static_cast<std::size_t>(DxCtrlGetSelfCalLUTSize(kPresetSerial, kPresetProduct)));

    // Past the end of the list.
    EXPECT_EQ(run(ps, kPresetSerial, kPresetProduct, 13).code, 1);
}

// The table follows offset + (1 - offset) * (i / 255)^2.2, with the offset as the paper's black.
// At 128 the power is about 0.2195, which gives about 0.2278.
TEST(PaperCurve, FollowsItsRule)
{
    const auto& t = tw::profile::LutVORA_PAPER;
    EXPECT_EQ(t[0], 0.0105655973094584);
    EXPECT_EQ(t[1], 0.0105655973094584);
    EXPECT_EQ(t[2], 0.0105963112551254);
    EXPECT_EQ(t[3], 0.0106270252007924);
    EXPECT_EQ(t[128], 0.227774621066695);
    EXPECT_EQ(t[255], 1.0);
    for (int i = 0; i < 256; ++i) {
        const double rule = 0.0105655973094584 + (1 - 0.0105655973094584) * std::pow(i / 255.0, 2.2);
        // The table is only close to the rule near black: entry 1 repeats entry 0, where the rule
        // lies about 0.000005 higher.
        EXPECT_NEAR(t[i], rule, 1.3e-5) << i;
        // Entry 1 equals entry 0, so strict growth can only be asked from entry 2 on.
        if (i > 1) {
            EXPECT_GT(t[i], t[i - 1]) << i;
        }
    }
}

} // namespace
