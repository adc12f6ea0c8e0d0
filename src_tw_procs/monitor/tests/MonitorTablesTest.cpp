// Look-up tables, colour matrices and the monitor parameter record, read and written with their call sequences.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MonitorParameter.h"
#include "dxc/DxCtrl.h"
#include "monitor/TWMonitorUtils.h"
#include "monitor/tests/MonitorWorld.h"
#include "sim/SimClock.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// The first list is taken by value, so the shared constant lists passed in stay unchanged.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The order is compared call by call with the journal: hue before saturation for each colour. The
// failure test below also relies on red saturation coming after the tables have been read.
const std::vector<std::string> kHueSaturationGets = {
    "DxCtrlGetRedHue2",     "DxCtrlGetRedSaturation2",     "DxCtrlGetGreenHue2",  "DxCtrlGetGreenSaturation2",
    "DxCtrlGetBlueHue2",    "DxCtrlGetBlueSaturation2",    "DxCtrlGetCyanHue2",   "DxCtrlGetCyanSaturation2",
    "DxCtrlGetMagentaHue2", "DxCtrlGetMagentaSaturation2", "DxCtrlGetYellowHue2", "DxCtrlGetYellowSaturation2"};
const std::vector<std::string> kLightnessGets = {"DxCtrlGetRedLightness",     "DxCtrlGetGreenLightness",
                                                 "DxCtrlGetBlueLightness",    "DxCtrlGetCyanLightness",
                                                 "DxCtrlGetMagentaLightness", "DxCtrlGetYellowLightness"};

// "DxCtrlGet" is 9 characters long, so replacing the first 9 turns DxCtrlGetRedHue2 into
// DxCtrlSetRedHue2. Each name is copied because replace() edits it in place.
std::vector<std::string> setsOf(const std::vector<std::string>& gets)
{
    std::vector<std::string> out;
    for (std::string g : gets)
        out.push_back(g.replace(0, 9, "DxCtrlSet"));
    return out;
}

// The entries are rounded down to whole numbers, so tables can be compared exactly after a write
// and a read. With 1024 entries and scale 31 the largest is 31 * 1023 = 31713, below the 32768
// that is marked as clipped.
std::vector<double> table(std::size_t n, double scale)
{
    std::vector<double> t(n);
    for (std::size_t i = 0; i < n; ++i)
        t[i] = std::floor(scale * static_cast<double>(i));
    return t;
}

} // namespace

class MonitorTables : public MonitorWorld {};

TEST_F(MonitorTables, TenBitTableIsReadFromTheFrontTableWithClippedEntriesMarked)
{
    // Each channel has its own slope, so a mix-up of red, green and blue would show in the checks
    // below.
    std::vector<double> r = table(1024, 31.0), g = table(1024, 30.0), b = table(1024, 29.0);
    // The two entries sit on either side of the limit: 32768 is clipped, 32767 is still an
    // ordinary value.
    r[5] = 32768.0;
    r[6] = 32767.0;
    ASSERT_EQ(DxCtrlSetFrontLUT(kFullS, kFullP, 10, r.data(), g.data(), b.data(), 1024), DXC_OK);

    startJournal();
    std::vector<double> red, green, blue;
    ASSERT_EQ(TWMonitorGetCurrentLUT(kFullS, kFullP, red, green, blue), 0);
    // The preset is asked for before the table type, even though the 10-bit path reads the front
    // table and no numbered kinds.
    EXPECT_EQ(calls(), (std::vector<std::string>{"DxCtrlSupportedMode", "DxCtrlGetPresetMode",
                                                 "DxCtrlSupportedLUT10bit", "DxCtrlGetFrontLUT"}));
    ASSERT_EQ(red.size(), 1024u);
    ASSERT_EQ(green.size(), 1024u);
    ASSERT_EQ(blue.size(), 1024u);
    // A clipped entry comes back as this marker instead of its stored value; callers must not take
    // it for a table level.
    EXPECT_DOUBLE_EQ(red[5], 1.000962243);
    EXPECT_DOUBLE_EQ(red[6], 32767.0);
    EXPECT_DOUBLE_EQ(green[100], g[100]);
    EXPECT_DOUBLE_EQ(blue[1023], b[1023]);
}

TEST_F(MonitorTables, EightBitTableUsesKindsOneToThreeOrFiveToSevenInPresetTen)
{
    // Three entries are there beforehand to show that the read appends: 3 + 256 = 259. A caller
    // that reuses its vectors must clear them first.
    std::vector<double> red(3, 9.0), green, blue;
    startJournal();
    ASSERT_EQ(TWMonitorGetCurrentLUT(kColourS, kColourP, red, green, blue), 0);
    // Appended to what the caller passed; a colour-mode monitor has no preset to ask for.
    EXPECT_EQ(red.size(), 259u);
    EXPECT_EQ(green.size(), 256u);
    EXPECT_EQ(calls(), (std::vector<std::string>{"DxCtrlSupportedMode", "DxCtrlSupportedLUT10bit", "DxCtrlGetLUT",
                                                 "DxCtrlGetLUT", "DxCtrlGetLUT"}));
    for (int kind = 1; kind <= 3; ++kind) {
        std::vector<double> t(256);
        ASSERT_EQ(DxCtrlGetLUT(kColourS, kColourP, kind, t.data(), nullptr), DXC_OK);
        // Only the last 256 entries are compared, which skips the three that red held before the
        // read. Kind 1 is red, 2 is green and 3 is blue.
        EXPECT_EQ(std::vector<double>((kind == 1   ? red
                                       : kind == 2 ? green
                                                   : blue)
                                              .end() -
                                          256,
                                      (kind == 1   ? red
                                       : kind == 2 ? green
                                                   : blue)
                                          .end()),
                  t);
    }

    // A preset-mode monitor in preset 10, its 10-bit tables out of the way.
    DxCtrlPresetMode preset{DXC_PRESET_EMULATION};
    ASSERT_EQ(DxCtrlSetPresetMode(kFullS, kFullP, preset), DXC_OK);
    // The monitor answers 0 when asked for 10-bit tables, which sends the read to the numbered
    // kinds instead of the front table.
    world_->addFault({"DxCtrlSupportedLUT10bit", 1, 0});
    // The journal starts before the direct writes below, so their six calls count in the total
    // checked later.
    startJournal();
    // Different tables in kinds 1 to 3 and 5 to 7.
    std::vector<double> plain = table(256, 50.0), emulation = table(256, 100.0);
    for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(DxCtrlSetLUT(kFullS, kFullP, 1 + c, plain.data(), nullptr), DXC_OK);
        ASSERT_EQ(DxCtrlSetLUT(kFullS, kFullP, 5 + c, emulation.data(), nullptr), DXC_OK);
    }
    std::vector<double> r2, g2, b2;
    ASSERT_EQ(TWMonitorGetCurrentLUT(kFullS, kFullP, r2, g2, b2), 0);
    // Kinds 1 to 3 hold the plain table, so getting the other one back proves that kinds 5 to 7
    // were read.
    EXPECT_EQ(r2, emulation);
    EXPECT_EQ(b2, emulation);

    // Written back the same way.
    ASSERT_EQ(TWMonitorSetCurrentLUT(kFullS, kFullP, plain, plain, plain), 0);
    std::vector<double> t(256);
    // Kind 7 held the emulation table until now; finding the plain one shows that the write
    // follows the preset as well.
    ASSERT_EQ(DxCtrlGetLUT(kFullS, kFullP, 7, t.data(), nullptr), DXC_OK);
    EXPECT_EQ(t, plain);
    auto kinds = callsOf("DxCtrlSetLUT");
    // Six direct writes plus three from TWMonitorSetCurrentLUT make nine, so entries 6 to 8 are
    // its kinds 5, 6 and 7.
    ASSERT_EQ(kinds.size(), 9u);
    EXPECT_EQ(kinds[6], "10000001 RK122 5\t0x00000000");
    EXPECT_EQ(kinds[8], "10000001 RK122 7\t0x00000000");
}

TEST_F(MonitorTables, SetCurrentLUTWritesWholeTablesAndRefusesWhatItCannotWrite)
{
    std::vector<double> t256 = table(256, 100.0);
    startJournal();
    ASSERT_EQ(TWMonitorSetCurrentLUT(kColourS, kColourP, t256, t256, t256), 0);
    auto sets = callsOf("DxCtrlSetLUT");
    // One call per channel, red first; the last argument in each journal line is the kind.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0], "20000001 RK119 1\t0x00000000");
    EXPECT_EQ(sets[1], "20000001 RK119 2\t0x00000000");
    EXPECT_EQ(sets[2], "20000001 RK119 3\t0x00000000");
    std::vector<double> r, g, b;
    ASSERT_EQ(TWMonitorGetCurrentLUT(kColourS, kColourP, r, g, b), 0);
    EXPECT_EQ(r, t256);

    std::vector<double> t1024 = table(1024, 30.0);
    startJournal();
    ASSERT_EQ(TWMonitorSetCurrentLUT(kFullS, kFullP, t1024, t1024, t1024), 0);
    // All three channels go out in a single call; the line ends with the table's 10 bits and its
    // 1024 entries.
    EXPECT_EQ(callsOf("DxCtrlSetFrontLUT").at(0), "10000001 RK122 10 1024\t0x00000000");

    // Nothing written is reported, never passed off as success.
    struct Case {
        const char* what;
        const char* serial;
        const char* product;
        // In the last two cases red has a size the monitor can take and only green or blue is off
        // by one, so checking red alone would let them through.
        std::vector<double> red, green, blue;
    } cases[] = {
        {"1024 entries without 10-bit tables", kColourS, kColourP, t1024, t1024, t1024},
        {"512 entries", kFullS, kFullP, table(512, 1.0), table(512, 1.0), table(512, 1.0)},
        {"empty tables", kColourS, kColourP, {}, {}, {}},
        {"a short green table", kColourS, kColourP, t256, table(255, 1.0), t256},
        {"a long blue table", kFullS, kFullP, t1024, t1024, table(1025, 1.0)},
    };
    for (const Case& c : cases) {
        startJournal();
        EXPECT_CODE(vora::kErrorInvalidArgument, TWMonitorSetCurrentLUT(c.serial, c.product, c.red, c.green, c.blue))
            << c.what;
        // The refusal comes before the first write, so no channel is left changed while the others
        // keep their old table.
        EXPECT_TRUE(callsOf("DxCtrlSetLUT").empty()) << c.what;
        EXPECT_TRUE(callsOf("DxCtrlSetFrontLUT").empty()) << c.what;
    }
}

TEST_F(MonitorTables, MatrixIsTheMiddleOfTheMonitorsMatrices)
{
    double m[9] = {0.9, 0.05, 0.05, 0.1, 0.8, 0.1, 0, 0.2, 0.8};
    startJournal();
    ASSERT_EQ(TWMonitorSetMatrix(kFullS, kFullP, m), 0);
    ASSERT_EQ(TWMonitorSetMatrix(kColourS, kColourP, m), 0);
    // Three matrices: index 1; one matrix: index 0.
    EXPECT_EQ(calls(), (std::vector<std::string>{"DxCtrlGetColorMatrixCount", "DxCtrlSetColorMatrix",
                                                 "DxCtrlGetColorMatrixCount", "DxCtrlSetColorMatrix"}));
    // Serial, product and two blanks take 15 characters, so the 16th is the matrix index; the rest
    // of the line is ignored.
    EXPECT_EQ(callsOf("DxCtrlSetColorMatrix").at(0).substr(0, 16), "10000001 RK122 1");
    EXPECT_EQ(callsOf("DxCtrlSetColorMatrix").at(1).substr(0, 16), "20000001 RK119 0");
    // Matrix 0 still has 0 where the written one has 0.05, so only the middle matrix was changed.
    double first[9] = {0};
    ASSERT_EQ(DxCtrlGetColorMatrix(kFullS, kFullP, 0, first), DXC_OK);
    EXPECT_DOUBLE_EQ(first[1], 0.0);

    double back[9] = {0};
    ASSERT_EQ(TWMonitorGetMatrix(kFullS, kFullP, back), 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(back[i], m[i], 1e-12) << i;

    // A monitor without colour matrices: the count fails and ends the call.
    EXPECT_CODE(vora::kErrorGeneral, TWMonitorGetMatrix(kBareS, kBareP, back));
}

TEST_F(MonitorTables, MatrixIndexIsHalfTheCountLessOneRoundedDown)
{
    // The index is (count - 1) / 2 in whole numbers: 4 gives 1, 5 gives 2 and 2 gives 0. Plain
    // count / 2 would give 2 for four matrices and 1 for two.
    const struct {
        const char* count;
        const char* index;
    } cases[] = {{"4", "1"}, {"5", "2"}, {"2", "0"}};
    for (const auto& c : cases) {
        twqz_test::WorldBuilder b = worldBuilder();
        b.modelOf(kFullP).set("matrices", c.count);
        // The matrix count belongs to the model, so each case installs a world of its own. This
        // replaces world_, and the journal is started afterwards.
        installWorld(b);
        double m[9] = {0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5};
        startJournal();
        ASSERT_EQ(TWMonitorSetMatrix(kFullS, kFullP, m), 0) << c.count;
        EXPECT_EQ(callsOf("DxCtrlSetColorMatrix").at(0).substr(0, 16), std::string("10000001 RK122 ") + c.index)
            << c.count;
    }
}

TEST_F(MonitorTables, EmulationMatrixIsEachRowOverItsGain)
{
    // Gains 2, 1, 0.5 times a matrix whose rows sum to 1.
    double e[9] = {0.8, 0.1, 0.1, 0.2, 0.7, 0.1, 0.0, 0.1, 0.9};
    double m[9];
    const double gains[3] = {2.0, 1.0, 0.5};
    // i / 3 is the row. Row 0 becomes 1.6 0.2 0.2, which sums to its gain of 2; dividing by that
    // sum gives 0.8 0.1 0.1 again.
    for (int i = 0; i < 9; ++i)
        m[i] = gains[i / 3] * e[i];
    ASSERT_EQ(TWMonitorSetMatrix(kFullS, kFullP, m), 0);
    double out[9] = {0};
    ASSERT_EQ(TWMonitorGetEmulationMatrix(kFullS, kFullP, out), 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(out[i], e[i], 1e-12) << i;

    // A row summing to 0 has no gain to divide by.
    double zeroRow[9] = {1, 0, 0, 0.5, -0.5, 0, 0, 0, 1};
    ASSERT_EQ(TWMonitorSetMatrix(kFullS, kFullP, zeroRow), 0);
    EXPECT_CODE(vora::kErrorInvalidArgument, TWMonitorGetEmulationMatrix(kFullS, kFullP, out));
}

TEST_F(MonitorTables, ParameterRecordIsReadInTheLibrarysOrderAndAppliedBack)
{
    const char* s = kFullS;
    const char* p = kFullP;
    // The settings get values that can be told apart, such as 40 where a fresh world reports 100,
    // so a field filled from the wrong getter would show.
    ASSERT_EQ(DxCtrlSetBrightnessForStep(s, p, 40), DXC_OK);
    ASSERT_EQ(DxCtrlSetContrastForStep(s, p, 60), DXC_OK);
    ASSERT_EQ(DxCtrlSetHLGSystemGammaEnable(s, p, true), DXC_OK);
    ASSERT_EQ(DxCtrlSetHLGSystemGamma(s, p, 3), DXC_OK);
    ASSERT_EQ(DxCtrlSetHLGSystemGammaClipping(s, p, true), DXC_OK);
    ASSERT_EQ(DxCtrlSetRedHue2(s, p, -7), DXC_OK);
    ASSERT_EQ(DxCtrlSetYellowSaturation2(s, p, 12), DXC_OK);
    ASSERT_EQ(DxCtrlSetMagentaLightness(s, p, 5), DXC_OK);
    double m[9] = {0.9, 0, 0, 0, 0.8, 0, 0, 0, 0.7};
    ASSERT_EQ(TWMonitorSetMatrix(s, p, m), 0);

    startJournal();
    MonitorParameter record;
    record.version = 2;
    ASSERT_EQ(TWMonitorGetMonitorParameter(s, p, &record), 0);
    // The whole sequence is compared, so an added, dropped or moved call fails the test. Each
    // optional group is preceded by its own support query.
    std::vector<std::string> expected = {"DxCtrlGetBrightnessForStep",
                                         "DxCtrlGetContrastForStep",
                                         "DxCtrlSupportedMode",
                                         "DxCtrlGetPresetMode",
                                         "DxCtrlSupportedLUT10bit",
                                         "DxCtrlGetFrontLUT",
                                         "DxCtrlSupportedHLGSystemGamma",
                                         "DxCtrlGetHLGSystemGammaEnable",
                                         "DxCtrlGetHLGSystemGamma",
                                         "DxCtrlSupportedHLGSystemGammaClipping",
                                         "DxCtrlGetHLGSystemGammaClipping"};
    expected = concat(expected, kHueSaturationGets);
    expected.push_back("DxCtrlSupported6ColorsLightness");
    expected = concat(expected, kLightnessGets);
    // A single matrix read supplies both the three gains and the emulation matrix.
    expected = concat(expected, {"DxCtrlGetColorMatrixCount", "DxCtrlGetColorMatrix"});
    EXPECT_EQ(calls(), expected);

    EXPECT_EQ(record.version, 2); // untouched
    EXPECT_EQ(record.brightness, 40);
    EXPECT_EQ(record.contrast, 60);
    EXPECT_EQ(record.redLUT.size(), 1024u);
    EXPECT_TRUE(record.hlgSystemGammaEnable);
    EXPECT_EQ(record.hlgSystemGamma, 3);
    EXPECT_EQ(record.hlgClipping, 1);
    EXPECT_EQ(record.redHue, -7);
    EXPECT_EQ(record.yellowSaturation, 12);
    EXPECT_EQ(record.magentaLightness, 5);
    // The gain is the sum of its row: row 0 is 0.9 0 0, so the gain is 0.9 and the emulation row
    // becomes 1 0 0.
    EXPECT_NEAR(record.redGain, 0.9, 1e-12);
    EXPECT_NEAR(record.greenGain, 0.8, 1e-12);
    EXPECT_NEAR(record.blueGain, 0.7, 1e-12);
    EXPECT_NEAR(record.emulationMatrix[0], 1.0, 1e-12);
    EXPECT_NEAR(record.emulationMatrix[1], 0.0, 1e-12);

    // Changed and applied, then read back.
    MonitorParameter changed = record;
    changed.brightness = 70;
    changed.hlgSystemGamma = 1;
    changed.hlgClipping = 0;
    changed.greenHue = 9;
    changed.cyanLightness = -3;
    changed.redGain = 0.5;
    // The changed row still sums to 1 (0.75 + 0.25). Otherwise the gain read back would be 0.5
    // times that sum, not 0.5.
    changed.emulationMatrix[1] = 0.25;
    changed.emulationMatrix[0] = 0.75;
    // Halved entries are rounded down again so that the table read back can be compared exactly.
    for (double& v : changed.redLUT)
        v = std::floor(v / 2);
    startJournal();
    ASSERT_EQ(TWMonitorSetMonitorParameter(s, p, changed), 0);
    // The apply is not a mirror of the read: the matrix is written right after the HLG settings
    // and before hue, saturation and lightness, whereas the read takes it last.
    std::vector<std::string> applied = {"DxCtrlSetBrightnessForStep",
                                        "DxCtrlSetContrastForStep",
                                        "DxCtrlSupportedMode",
                                        "DxCtrlGetPresetMode",
                                        "DxCtrlSupportedLUT10bit",
                                        "DxCtrlSetFrontLUT",
                                        "DxCtrlSupportedHLGSystemGamma",
                                        "DxCtrlSetHLGSystemGammaEnable",
                                        "DxCtrlSetHLGSystemGamma",
                                        "DxCtrlSupportedHLGSystemGammaClipping",
                                        "DxCtrlSetHLGSystemGammaClipping",
                                        "DxCtrlGetColorMatrixCount",
                                        "DxCtrlSetColorMatrix"};
    applied = concat(applied, setsOf(kHueSaturationGets));
    applied.push_back("DxCtrlSupported6ColorsLightness");
    applied = concat(applied, setsOf(kLightnessGets));
    EXPECT_EQ(calls(), applied);

    MonitorParameter back;
    ASSERT_EQ(TWMonitorGetMonitorParameter(s, p, &back), 0);
    EXPECT_EQ(back.brightness, 70);
    EXPECT_EQ(back.hlgSystemGamma, 1);
    EXPECT_EQ(back.hlgClipping, 0);
    EXPECT_EQ(back.greenHue, 9);
    EXPECT_EQ(back.cyanLightness, -3);
    EXPECT_EQ(back.redLUT, changed.redLUT);
    // Gain times the emulation matrix: row 0 is 0.375 0.125 0 with gain 0.5.
    EXPECT_NEAR(back.redGain, 0.5, 1e-12);
    EXPECT_NEAR(back.emulationMatrix[0], 0.75, 1e-12);
    EXPECT_NEAR(back.emulationMatrix[1], 0.25, 1e-12);
}

TEST_F(MonitorTables, FeaturesAMonitorLacksLeaveTheCallersFields)
{
    MonitorParameter record;
    // 11 and 4 are markers: a missing feature is no error, so the call returns 0 and leaves these
    // fields as they were.
    record.redLightness = 11;
    record.hlgSystemGamma = 4;
    startJournal();
    ASSERT_EQ(TWMonitorGetMonitorParameter(kColourS, kColourP, &record), 0);
    EXPECT_EQ(record.redLightness, 11);
    EXPECT_EQ(record.hlgSystemGamma, 4);
    EXPECT_EQ(record.redLUT.size(), 256u);
    // Once the support query says no, the getters behind it are not called at all.
    EXPECT_TRUE(callsOf("DxCtrlGetHLGSystemGammaEnable").empty());
    EXPECT_TRUE(callsOf("DxCtrlGetRedLightness").empty());

    // The lightness is written whatever the record's version.
    MonitorParameter v1 = record;
    v1.version = 1;
    startJournal();
    ASSERT_EQ(TWMonitorSetMonitorParameter(kColourS, kColourP, v1), 0);
    EXPECT_TRUE(callsOf("DxCtrlSetRedLightness").empty()); // the monitor has none
    MonitorParameter full;
    // The record is filled from the monitor first, because an apply with empty tables would stop
    // there and never reach the lightness.
    ASSERT_EQ(TWMonitorGetMonitorParameter(kFullS, kFullP, &full), 0);
    full.version = 1;
    full.redLightness = 0;
    startJournal();
    ASSERT_EQ(TWMonitorSetMonitorParameter(kFullS, kFullP, full), 0);
    EXPECT_EQ(callsOf("DxCtrlSetRedLightness").size(), 1u);
}

TEST_F(MonitorTables, FirstFailingStepEndsTheReadAndTheApply)
{
    MonitorParameter record;
    // Red saturation is read after brightness, contrast, the tables and the HLG settings, so those
    // fields are filled when the call fails. A caller must not use a record from a failed read as
    // a whole.
    world_->addFault({"DxCtrlGetRedSaturation2", 1, DXC_E_NO_DATA});
    startJournal();
    EXPECT_CODE(vora::kErrorNoData, TWMonitorGetMonitorParameter(kFullS, kFullP, &record));
    EXPECT_EQ(record.brightness, 100); // written before the failure
    EXPECT_EQ(record.redLUT.size(), 1024u);
    // The failing getter is the last call made: nothing after it is attempted.
    EXPECT_EQ(calls().back(), "DxCtrlGetRedSaturation2");

    // Codes the rule counts as success go on.
    world_->clearFaults();
    // Here a timeout does not end the read, although TWMonitorGetMatrix turns the same code into a
    // failure.
    world_->addFault({"DxCtrlGetRedSaturation2", 1, DXC_E_TIMEOUT});
    MonitorParameter again;
    EXPECT_EQ(TWMonitorGetMonitorParameter(kFullS, kFullP, &again), 0);

    // A record with empty tables writes brightness and contrast, then stops at the tables.
    MonitorParameter empty;
    empty.brightness = 20;
    startJournal();
    // There is no roll-back: the brightness of 20 stays on the monitor although the apply reports
    // an error.
    EXPECT_CODE(vora::kErrorInvalidArgument, TWMonitorSetMonitorParameter(kFullS, kFullP, empty));
    EXPECT_TRUE(callsOf("DxCtrlSetColorMatrix").empty());
    long step = 0;
    ASSERT_EQ(DxCtrlGetBrightnessForStep(kFullS, kFullP, &step), DXC_OK);
    EXPECT_EQ(step, 20);
}

TEST_F(MonitorTables, BlackPatchCoversThePanelAndSettles)
{
    startJournal();
    EXPECT_EQ(TWMonitorGenerateFillBlackColorPatch(kFullS, kFullP), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"DxCtrlGetNativeResolution", "DxCtrlShowColorPatch", "wait"}));
    // The wait runs on the simulated clock, which records it, so it can be checked as one entry.
    EXPECT_EQ(world_->clock().waits(), std::vector<double>{500});
    // The patch takes its size from the native resolution that was asked for first, here 3840 by
    // 2160.
    EXPECT_EQ(world_->monitor(kFullS)->get("ColorPatchRect"), (std::vector<double>{0, 0, 3840, 2160}));
    EXPECT_EQ(world_->monitor(kFullS)->getNumber("ColorPatchShown"), 1);

    // The library's answer comes back as it is; the wait happens all the same.
    world_->clock().clearWaits();
    // RK119 has no ColorPatch feature in this world, so showing the patch fails.
    EXPECT_CODE(vora::kErrorGeneral, TWMonitorGenerateFillBlackColorPatch(kColourS, kColourP));
    EXPECT_EQ(world_->clock().waits(), std::vector<double>{500});
}

TEST_F(MonitorTables, ThreeDLUTCountsAsChangedOnlyWithAnIdentityMatrix)
{
    double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(TWMonitorSetMatrix(kFullS, kFullP, identity), 0);
    EXPECT_TRUE(TWMonitor3DLUTIsChanged(kFullS, kFullP));
    double other[9] = {0.9, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(TWMonitorSetMatrix(kFullS, kFullP, other), 0);
    EXPECT_FALSE(TWMonitor3DLUTIsChanged(kFullS, kFullP));
    // No 3D LUT at all.
    EXPECT_FALSE(TWMonitor3DLUTIsChanged(kColourS, kColourP));
    // Only reading the matrix fails; the write on the next line still works.
    world_->addFault({"DxCtrlGetColorMatrix", 1, DXC_E_FAILURE});
    // The identity is written again because the matrix left from above would give false by itself.
    // Now only the failed read can be the reason.
    ASSERT_EQ(TWMonitorSetMatrix(kFullS, kFullP, identity), 0);
    EXPECT_FALSE(TWMonitor3DLUTIsChanged(kFullS, kFullP));
}

TEST_F(MonitorTables, VGDTextEndsAtItsFirstZeroAndEmptyBlocksLeaveTheOutput)
{
    std::string out = "before";
    // No VGD bytes have been set yet. The call still returns 0, so a caller can tell an empty
    // block from a text only by what it put into the string beforehand.
    ASSERT_EQ(TWMonitorGetVGDDataString(kFullS, kFullP, out), 0);
    EXPECT_EQ(out, "before");

    world_->monitor(kFullS)->setBytes("VGD", {'V', 'G', 'D', '-', '7', 0, 'x', 'y'});
    ASSERT_EQ(TWMonitorGetVGDDataString(kFullS, kFullP, out), 0);
    EXPECT_EQ(out, "VGD-7");
    // Without a zero byte the whole block is the text.
    world_->monitor(kFullS)->setBytes("VGD", {'a', 'b', 'c'});
    ASSERT_EQ(TWMonitorGetVGDDataString(kFullS, kFullP, out), 0);
    EXPECT_EQ(out, "abc");
    // A block that starts with 0xFF counts as empty, even with a letter behind it, so the earlier
    // text stays.
    world_->monitor(kFullS)->setBytes("VGD", {0xFF, 'a'});
    ASSERT_EQ(TWMonitorGetVGDDataString(kFullS, kFullP, out), 0);
    EXPECT_EQ(out, "abc");

    EXPECT_EQ(TWMonitorGetVGDDataString(kBareS, kBareP, out), 0);
    // An unknown serial is an error, unlike an empty block, and it leaves the output alone too.
    EXPECT_CODE(vora::kErrorGeneral, TWMonitorGetVGDDataString("99999999", kBareP, out));
    EXPECT_EQ(out, "abc");
}
