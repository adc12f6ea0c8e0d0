/*
 * Checks the MC monitor functions against a fake monitor control whose fields set the answers and
 * whose journal and wait list record what was sent. Tests choose features and modes, make a call,
 * then compare the result, the journal entries or the waits. An entry in the fault map makes the
 * named call return that code, which shows whether a function throws, answers false or ignores the
 * failure. Table-driven tests share one fixture across all rows, so they must reset whatever an
 * earlier row could have left behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FakeMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCToneCurve.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

using Feature = MCMonitorControl::Feature;
const char* const S = "12345678";
const char* const P = "RK119";

// Holds the fake and puts it in place for one test. The test framework builds a new fixture for
// each test, so changes to the fake's fields do not carry over.
class MonitorUtilTest : public ::testing::Test {
protected:
    FakeMonitorControl dx;
    // Declared after the fake because it keeps a pointer to it: members are destroyed in reverse
    // order, so the scope ends while the fake still exists.
    ScopedMonitorControl scope{&dx};

    // A calibration-flavour mode of a colour-mode monitor: contrast continues the brightness scale.
    void contrastMode()
    {
        // With Contrast and Mode both present, the flavour alone decides contrast support: 2
        // allows it and 1 does not.
        dx.features = {Feature::Contrast, Feature::Mode};
        dx.flavor = 2;
    }
};

TEST_F(MonitorUtilTest, ContrastExtendsTheBrightnessScaleBelowItsLowestStep)
{
    contrastMode();
    EXPECT_EQ(MCGetMinBrightness(S, P), -50);

    // Below zero, brightness stays at percentage 0 and contrast carries the value, so -20 becomes
    // contrast step 80. Reading back has to combine both settings to answer -20 again.
    MCSetBrightness(S, P, -20);
    EXPECT_TRUE(dx.has("setContrastForStep 80"));
    EXPECT_TRUE(dx.has("setBrightnessForPercentage 0"));
    EXPECT_FALSE(dx.called("setBrightnessForStep"));
    EXPECT_EQ(MCGetBrightness(S, P), -20);

    // Without clearing, entries from the negative step could satisfy the checks for the positive
    // one.
    dx.journal.clear();
    // From zero upwards the roles swap: contrast goes to percentage 1 and the brightness step
    // carries the value.
    MCSetBrightness(S, P, 30);
    EXPECT_TRUE(dx.has("setContrastForPercentage 1"));
    EXPECT_TRUE(dx.has("setBrightnessForStep 30"));
    EXPECT_EQ(MCGetBrightness(S, P), 30);
}

TEST_F(MonitorUtilTest, WithoutContrastTheScaleIsTheBrightnessSteps)
{
    dx.features = {Feature::Contrast, Feature::Mode};
    dx.flavor = 1; // standard flavour: no contrast
    dx.brightnessMin = 10;
    EXPECT_EQ(MCGetMinBrightness(S, P), 10);
    // The value 5 lies below the minimum of 10 and is still passed on unchanged; the setter does
    // not clamp it.
    MCSetBrightness(S, P, 5);
    EXPECT_TRUE(dx.has("setBrightnessForStep 5"));
    EXPECT_FALSE(dx.called("setContrast"));
    // Unsupported contrast is answered with -1, not with an exception.
    EXPECT_EQ(MCGetContrastRaw(S, P), -1);
}

TEST_F(MonitorUtilTest, MinimumBrightnessTruncatesHalfTheContrastRange)
{
    contrastMode();
    // Half of 101 is 50.5, which is cut to 50 before it extends the scale. Rounding -50.5
    // downwards would give -51 instead.
    dx.contrastMax = 101;
    dx.contrastMin = 0;
    EXPECT_EQ(MCGetMinBrightness(S, P), -50);
}

TEST_F(MonitorUtilTest, BrightnessRatioSpansTheExtendedScale)
{
    contrastMode();
    dx.brightness = 25;
    EXPECT_DOUBLE_EQ(MCGetBrightnessRatio(S, P), 0.5); // (25 + 50) / (100 + 50)
    MCSetBrightnessRatio(S, P, 0.2);                   // -50 + trunc(150 * 0.2 + 0.5) = -20
    // The ratio ends in the same contrast step as a direct MCSetBrightness of -20.
    EXPECT_TRUE(dx.has("setContrastForStep 80"));
}

TEST_F(MonitorUtilTest, BrightnessBitsCompareWithTheHighestStep)
{
    // The highest step is compared with the largest value the bits can hold: 1023 for 10 bits and
    // 255 for 8. Each limit is tested at the value itself and one below, to catch an off-by-one.
    const struct {
        long max;
        long bits;
        bool expected;
    } cases[] = {{1022, 10, false}, {1023, 10, true}, {4095, 10, true}, {255, 8, true}, {254, 8, false}};
    for (const auto& c : cases) {
        dx.brightnessMax = c.max;
        EXPECT_EQ(MCIsBrightnessBitsEqualOrLarger(S, P, c.bits), c.expected) << c.max << " " << c.bits;
    }
    // The third argument is a threshold for the highest step. With 1000 available, a threshold of
    // 1000 is reached and selects the last value, while 1001 is not and selects the first.
    dx.brightnessMax = 1000;
    EXPECT_EQ(MCGetValueForBrightness(S, P, 1000, 1, 2), 2);
    EXPECT_EQ(MCGetValueForBrightness(S, P, 1001, 1, 2), 1);
}

TEST_F(MonitorUtilTest, MatrixIndexIsTheMiddleMatrix)
{
    // The rows follow (count - 1) / 2 in whole numbers, so an even count takes the lower of the
    // two middle matrices: 8 gives 3. A count of 0 also gives 0, not a negative index.
    const struct {
        uint16_t count;
        int index;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {5, 2}, {8, 3}};
    for (const auto& c : cases) {
        dx.matrixCount = c.count;
        EXPECT_EQ(MCGetColorMatrixIndex(S, P), c.index) << c.count;
    }
}

TEST_F(MonitorUtilTest, ColourMatricesAreReadAndWrittenAtTheMiddleIndex)
{
    // Five matrices put the middle one at index 2, which both overloads must use.
    dx.matrixCount = 5;
    const double values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    MCSetColorMatrix(S, P, matrixtmp<double>(values, 3, 3));
    EXPECT_TRUE(dx.has("setColorMatrix 2"));
    EXPECT_TRUE(MCGetColorMatrix(S, P) == matrixtmp<double>(values, 3, 3));

    // The 16-bit overload goes through the direct calls and must return the integers exactly; the
    // alternating signs show that negative values survive.
    const int16_t direct[9] = {1, -2, 3, -4, 5, -6, 7, -8, 9};
    MCSetColorMatrix(S, P, direct);
    int16_t back[9] = {};
    MCGetColorMatrix(S, P, back);
    EXPECT_TRUE(dx.has("setColorMatrixDirect 2"));
    EXPECT_EQ(std::vector<int16_t>(back, back + 9), std::vector<int16_t>(direct, direct + 9));
}

TEST_F(MonitorUtilTest, ResetColorMatrixWritesTheIdentityToEveryMatrix)
{
    // Unlike the setter, which writes only the middle matrix, the reset visits indices 0, 1 and 2.
    dx.matrixCount = 3;
    MCResetColorMatrix(S, P);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(dx.has("setColorMatrix " + std::to_string(i)));
        EXPECT_EQ(dx.matrices[i], (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    }
    // The injected code differs from the expected one, which proves that the caller sees
    // MonitorFailed and not the code of the control call.
    dx.faults["setColorMatrix"] = MCCode::InvalidArgument;
    try {
        MCResetColorMatrix(S, P);
        FAIL() << "no throw";
    } catch (const dxerror_exception& e) {
        EXPECT_CODE(MCCode::MonitorFailed, e.code);
    }
}

TEST_F(MonitorUtilTest, FailureRuleKeepsTheTwoSuccessCodesAndDropsTheLibraryCode)
{
    // Zero, 1, TimedOut and NotConnected all count as success for an ordinary read; the other
    // codes in the table throw.
    const struct {
        uint32_t answer;
        bool fails;
    } cases[] = {{0, false},
                 {1, false},
                 {static_cast<uint32_t>(MCCode::TimedOut), false},
                 {static_cast<uint32_t>(MCCode::NotConnected), false},
                 {static_cast<uint32_t>(MCCode::Unexpected), true},
                 {static_cast<uint32_t>(MCCode::InvalidArgument), true},
                 {static_cast<uint32_t>(MCCode::Unexpected) + 8, true}}; // any other failure
    for (const auto& c : cases) {
        dx.faults["getCandela"] = static_cast<int32_t>(c.answer);
        try {
            // For an accepted code the value that was read is still returned. If a failing code
            // did not throw, control would reach the next line and fail there.
            EXPECT_DOUBLE_EQ(MCGetCandela(S, P), 120.0);
            EXPECT_FALSE(c.fails) << std::hex << c.answer;
        } catch (const dxerror_exception& e) {
            EXPECT_TRUE(c.fails) << std::hex << c.answer;
            EXPECT_CODE(MCCode::MonitorFailed, e.code);
        }
    }
}

TEST_F(MonitorUtilTest, SetLUTRefusesUnsupportedAndUnequalSizesBeforeWriting)
{
    // The first row has equal sizes but an unsupported length. In the others a different channel
    // is the odd one out each time, so a check that compares only two channels would miss one of
    // them.
    const std::vector<double> v256(256, 0.5), v512(512, 0.5), v1024(1024, 0.5);
    const struct {
        const std::vector<double>* r;
        const std::vector<double>* g;
        const std::vector<double>* b;
    } cases[] = {{&v512, &v512, &v512}, {&v256, &v256, &v1024}, {&v256, &v1024, &v256}, {&v1024, &v256, &v256}};
    for (const auto& c : cases) {
        try {
            MCSetLUT(S, P, *c.r, *c.g, *c.b);
            ADD_FAILURE() << "no throw";
        } catch (const dxerror_exception& e) {
            // A bad size is reported as Missing, which keeps it apart from the MonitorFailed of a
            // failed control call.
            EXPECT_CODE(MCCode::Missing, e.code);
        }
    }
    EXPECT_FALSE(dx.called("setFrontLUT"));
}

TEST_F(MonitorUtilTest, SetLUTBitDepthFollowsTheSize)
{
    // The bit depth is the power of two that gives the size: 2^8 = 256, 2^10 = 1024 and 2^12 =
    // 4096.
    const struct {
        size_t size;
        int bits;
    } cases[] = {{256, 8}, {1024, 10}, {4096, 12}};
    for (const auto& c : cases) {
        // This overload builds the table itself, so the test checks its length and its two ends.
        MCSetLUT(S, P, 2.2, c.size);
        EXPECT_EQ(dx.lutBits, c.bits);
        ASSERT_EQ(dx.lutR.size(), c.size);
        EXPECT_DOUBLE_EQ(dx.lutR.front(), 0.0);
        EXPECT_DOUBLE_EQ(dx.lutB.back(), 1.0);
    }
}

TEST_F(MonitorUtilTest, SetLUTMarksClippingOnlyWithTheLuminanceWarning)
{
    // The ramp reaches 1.0 at entry 250, so entries 250 to 255 are clipped, while entry 249 stays
    // at 0.996.
    std::vector<double> lut(256);
    for (size_t i = 0; i < lut.size(); ++i)
        lut[i] = std::min(1.0, static_cast<double>(i) / 250.0);
    const std::vector<double> original = lut;

    // Without the feature the table arrives unchanged, with its clipped entries still at 1.0.
    MCSetLUT(S, P, lut);
    EXPECT_EQ(dx.lutG, original);

    dx.features = {Feature::LuminanceWarning};
    MCSetLUT(S, P, lut);
    EXPECT_EQ(lut, original); // the caller's table is not touched
    EXPECT_DOUBLE_EQ(dx.lutR[249], 249.0 / 250.0);
    // Only the entries that had reached 1.0 carry the marker; entry 249 just below them keeps its
    // value.
    for (size_t i = 250; i < 256; ++i)
        EXPECT_EQ(dx.lutR[i], kMCLUTClippingMarker) << i;
}

TEST_F(MonitorUtilTest, GetLUTBitDepthFromTheCallersSizesAndCountFromTheMonitor)
{
    // A size of 1024 decides for 10 bits even when the other two channels have 4096. Otherwise one
    // channel of 4096 is enough for 12 bits, and the remaining rows, including three empty tables,
    // give 8.
    const struct {
        size_t r, g, b;
        int bits;
    } cases[] = {{256, 256, 256, 8}, {256, 1024, 256, 10}, {4096, 1024, 4096, 10}, {0, 0, 4096, 12}, {0, 0, 0, 8}};
    dx.frontLUTSize = 1024;
    for (const auto& c : cases) {
        // Several rows expect the same entry, such as the first and the last with 8 bits, so an
        // old entry would hide a missing call.
        dx.journal.clear();
        std::vector<double> r(c.r), g(c.g), b(c.b);
        MCGetLUT(S, P, r, g, b, false);
        EXPECT_TRUE(dx.has("getFrontLUT " + std::to_string(c.bits) + " 1024")) << c.r << c.g << c.b;
        // The caller's vectors are resized to the monitor's count, whatever size they came with.
        EXPECT_EQ(r.size(), 1024u);
        EXPECT_EQ(b.size(), 1024u);
    }
}

TEST_F(MonitorUtilTest, GetLUTReadsAClippingMarkerBackAsOne)
{
    // The fake answers this value for the entries read. Turning it into 1 takes both the luminance
    // warning feature and a true last argument, so the three reads cover one condition missing,
    // the other missing, and both met.
    dx.frontLUTValue = kMCLUTClippingMarker;
    std::vector<double> r(256), g(256), b(256);
    MCGetLUT(S, P, r, g, b, true);
    EXPECT_EQ(r[0], kMCLUTClippingMarker); // no luminance warning: values as read

    dx.features = {Feature::LuminanceWarning};
    MCGetLUT(S, P, r, g, b, false);
    EXPECT_EQ(g[10], kMCLUTClippingMarker);
    MCGetLUT(S, P, r, g, b, true);
    EXPECT_EQ(r[0], 1.0);
    EXPECT_EQ(b[255], 1.0);
}

TEST_F(MonitorUtilTest, GetLUTFailsOnAFailedReadOrANegativeSize)
{
    std::vector<double> r(256), g(256), b(256);
    // The size query can return a failure code in place of a count. It must be caught before the
    // value is used as a length.
    dx.frontLUTSize = MCCode::Unexpected;
    EXPECT_THROW(MCGetLUT(S, P, r, g, b, false), dxerror_exception);
    // Table reads are journalled as the name, a space, the bits and the count; the trailing space
    // limits the search to those entries.
    EXPECT_FALSE(dx.called("getFrontLUT "));
    // With a valid size again, the failure now comes from the table read itself.
    dx.frontLUTSize = 256;
    dx.faults["getFrontLUT"] = MCCode::InvalidArgument;
    EXPECT_THROW(MCGetLUT(S, P, r, g, b, false), dxerror_exception);
}

TEST_F(MonitorUtilTest, Reset3DLUTSwitchesEmulationOffThenResetsAndAnswersTheOldSelection)
{
    dx.features = {Feature::MediaEmu, Feature::ThreeDLUT};
    const MCMediaEmulation old = MCReset3DLUT(S, P);
    EXPECT_EQ(old.first, 1u);
    EXPECT_EQ(old.second, 2u);
    // Comparing the whole journal fixes the order: the old selection must be read before it is
    // overwritten, and emulation must be off before the reset. The pair of all-ones values stands
    // for emulation off.
    EXPECT_EQ(dx.journal,
              (std::vector<std::string>{"getMediaEmuSelection", "setMediaEmuSelection FFFFFFFF FFFFFFFF", "reset 3"}));
    // The 200 belongs to the change of selection, as the restore below waits the same time, and
    // the 1000 follows the reset.
    EXPECT_EQ(dx.waits, (std::vector<unsigned>{200, 1000}));

    dx.journal.clear();
    dx.waits.clear();
    MCRestoreMediaEmulation(S, P, old);
    EXPECT_EQ(dx.journal, (std::vector<std::string>{"setMediaEmuSelection 1 2"}));
    EXPECT_EQ(dx.waits, (std::vector<unsigned>{200}));
}

TEST_F(MonitorUtilTest, Reset3DLUTWithoutSupportChangesNothing)
{
    // With no features set, the answer is the pair that means off. Restoring that pair sends
    // nothing, so a caller can pass the result on without checking for support.
    const MCMediaEmulation none = MCReset3DLUT(S, P);
    EXPECT_EQ(none.first, 0xFFFFFFFFu);
    EXPECT_EQ(none.second, 0xFFFFFFFFu);
    EXPECT_TRUE(dx.journal.empty());
    MCRestoreMediaEmulation(S, P, none);
    EXPECT_TRUE(dx.journal.empty());
}

TEST_F(MonitorUtilTest, AFailedReset3DLUTLeavesEmulationOff)
{
    dx.features = {Feature::MediaEmu, Feature::ThreeDLUT};
    // The reset fails after emulation has already been switched off, and the old selection is not
    // put back before the exception leaves.
    dx.faults["reset"] = MCCode::Unexpected;
    EXPECT_THROW(MCReset3DLUT(S, P), dxerror_exception);
    EXPECT_EQ(dx.emuFirst, 0xFFFFFFFFu);
    // Assigning a new map also removes the reset fault. The restore has no expectation of its own:
    // an exception would fail the test.
    dx.faults = {{"setMediaEmuSelection", MCCode::Unexpected}};
    MCRestoreMediaEmulation(S, P, MCMediaEmulation{1, 2}); // result ignored
}

TEST_F(MonitorUtilTest, TemperatureCompensationCountsOnlyTimedOutAsSuccess)
{
    // NotConnected is a failure here, although ordinary reads accept it. A failed flatfield step
    // skips the gamma step, and a failed gamma step skips the wait; neither throws.
    const struct {
        uint32_t flatfield;
        uint32_t gamma;
        bool gammaCalled;
        bool waited;
    } cases[] = {{0, 0, true, true},
                 {static_cast<uint32_t>(MCCode::TimedOut), 0, true, true},
                 {static_cast<uint32_t>(MCCode::NotConnected), 0, false, false},
                 {static_cast<uint32_t>(MCCode::InvalidArgument), 0, false, false},
                 {0, static_cast<uint32_t>(MCCode::TimedOut), true, true},
                 {0, static_cast<uint32_t>(MCCode::NotConnected), true, false},
                 {0, static_cast<uint32_t>(MCCode::Unexpected), true, false}};
    for (const auto& c : cases) {
        // Both records are cleared for each row, since a gamma call or a wait from an earlier row
        // would make a skipped step look as if it had run.
        dx.journal.clear();
        dx.waits.clear();
        dx.faults = {{"setFlatfieldTCStatus", static_cast<int32_t>(c.flatfield)},
                     {"setGammaTCStatus", static_cast<int32_t>(c.gamma)}};
        MCEnableFlatfieldAndGammaTemperatureCompensation(S, P, 1500);
        EXPECT_EQ(dx.has("setGammaTCStatus 1"), c.gammaCalled) << std::hex << c.flatfield << " " << c.gamma;
        EXPECT_EQ(dx.waits == std::vector<unsigned>{1500}, c.waited) << std::hex << c.flatfield << " " << c.gamma;
    }
    dx.faults.clear();
    dx.waits.clear();
    // A wait time of 0 records no wait at all, not a wait of zero length.
    MCEnableFlatfieldAndGammaTemperatureCompensation(S, P, 0);
    EXPECT_TRUE(dx.waits.empty());
}

TEST_F(MonitorUtilTest, BrightImproveSettingOnlyWhereSupported)
{
    // Without the feature, both calls return quietly and send nothing.
    MCSetFlatfieldBrightImproveSetting(S, P, 3);
    MCSetFlatfieldBrightImproveSettingDefault(S, P);
    EXPECT_TRUE(dx.journal.empty());
    dx.features = {Feature::FlatfieldBrightImproveSetting};
    MCSetFlatfieldBrightImproveSetting(S, P, -2);
    EXPECT_TRUE(dx.has("setFlatfieldBrightImproveSetting -2"));
    // The explicit setter reports a failed call by throwing, while the default setter below
    // swallows the same failure.
    dx.faults["setFlatfieldBrightImproveSetting"] = MCCode::Unexpected;
    EXPECT_THROW(MCSetFlatfieldBrightImproveSetting(S, P, 1), dxerror_exception);
    dx.faults["setFlatfieldBrightImproveSettingDefault"] = MCCode::Unexpected;
    MCSetFlatfieldBrightImproveSettingDefault(S, P); // result ignored
}

TEST_F(MonitorUtilTest, CandelaSupportByFlavourOrPresetMode)
{
    // Candela is required in each case. With the Flavor feature, flavour 1 is accepted and 2
    // refused; without it the preset mode decides, where 28 and 30 are refused. A failed read of
    // the deciding value answers false and does not throw.
    const struct {
        std::set<Feature> features;
        int32_t flavor;
        int32_t preset;
        uint32_t readFault;
        bool expected;
    } cases[] = {
        {{}, 1, 7, 0, false},
        {{Feature::Candela, Feature::Flavor}, 1, 7, 0, true},
        {{Feature::Candela, Feature::Flavor}, 2, 7, 0, false},
        {{Feature::Candela, Feature::Flavor}, 1, 7, static_cast<uint32_t>(MCCode::InvalidArgument), false},
        {{Feature::Candela}, 1, 7, 0, true},
        {{Feature::Candela}, 1, 28, 0, false},
        {{Feature::Candela}, 1, 30, 0, false},
        {{Feature::Candela}, 1, 7, static_cast<uint32_t>(MCCode::InvalidArgument), false},
    };
    for (const auto& c : cases) {
        dx.features = c.features;
        dx.flavor = c.flavor;
        dx.presetMode = c.preset;
        // Both reads get the same fault, so one column serves whichever of them the row's features
        // select.
        dx.faults = {{"getFlavor", static_cast<int32_t>(c.readFault)},
                     {"getPresetMode", static_cast<int32_t>(c.readFault)}};
        EXPECT_EQ(MCSupportsCandelaForCurrentMode(S, P), c.expected)
            << c.features.size() << " " << c.flavor << " " << c.preset << " " << c.readFault;
    }
}

TEST_F(MonitorUtilTest, ContrastSupportByFlavourPresetModeOrItsInformation)
{
    // Contrast is required first. With Mode the flavour has the last word, so flavour 1 is refused
    // even though the information byte is 1. Without Mode, preset 29 is enough by itself, and
    // preset 7 depends on the information byte; if that cannot be read, the answer is false.
    const struct {
        std::set<Feature> features;
        int32_t flavor;
        int32_t preset;
        unsigned char infoByte;
        uint32_t infoFault;
        bool expected;
    } cases[] = {
        {{}, 2, 28, 1, 0, false},
        {{Feature::Contrast, Feature::Mode}, 2, 7, 0, 0, true},
        {{Feature::Contrast, Feature::Mode}, 1, 28, 1, 0, false},
        {{Feature::Contrast}, 1, 29, 0, 0, true},
        {{Feature::Contrast}, 1, 7, 1, 0, true},
        {{Feature::Contrast}, 1, 7, 0, 0, false},
        {{Feature::Contrast}, 1, 7, 1, static_cast<uint32_t>(MCCode::Unexpected), false},
    };
    for (const auto& c : cases) {
        dx.features = c.features;
        dx.flavor = c.flavor;
        dx.presetMode = c.preset;
        // The support check looks at the byte at index 1.
        dx.pmInformation[1] = c.infoByte;
        dx.faults = {{"getPMInformation", static_cast<int32_t>(c.infoFault)}};
        EXPECT_EQ(MCSupportsContrastForCurrentMode(S, P), c.expected)
            << c.features.size() << " " << c.flavor << " " << c.preset << " " << int(c.infoByte);
    }
}

TEST_F(MonitorUtilTest, HueAndSaturationSupport)
{
    // With the PresetMode feature, support is asked per preset mode and function number. Hue asks
    // for function 5, the only one listed here, so saturation is refused.
    dx.features = {Feature::PresetMode};
    dx.presetMode = 32;
    dx.pmFunctions = {5};
    EXPECT_TRUE(MCSupportsHue(S, P));
    EXPECT_TRUE(dx.has("supportedPMFunction 32 5"));
    EXPECT_FALSE(MCSupportsSaturation(S, P));
    dx.faults["getPresetMode"] = MCCode::Unexpected;
    EXPECT_FALSE(MCSupportsHue(S, P));

    // Without PresetMode the answer comes from the supported-feature bytes of the current mode.
    // Only the byte at index 4 is set, which saturation reads and hue does not.
    dx.features.clear();
    dx.faults.clear();
    dx.mode = 3;
    dx.supportedFeature[4] = 1;
    EXPECT_FALSE(MCSupportsHue(S, P));
    EXPECT_TRUE(MCSupportsSaturation(S, P));
    EXPECT_TRUE(dx.has("getSupportedFeature 3"));
    dx.faults["getSupportedFeature"] = MCCode::Unexpected;
    EXPECT_FALSE(MCSupportsSaturation(S, P));
}

TEST_F(MonitorUtilTest, ModelRules)
{
    // Product names must match exactly: lower-case rk112, the longer RK1120 and an empty name
    // match neither rule. No row satisfies both rules.
    const struct {
        const char* product;
        bool tcOff;
        bool stdSelfCorrection;
    } cases[] = {{"RK112", true, false},   {"RK115", true, false}, {"RK121", true, false},  {"RK123", true, false},
                 {"RK122", false, true},   {"RK124", false, true}, {"RK119", false, false}, {"rk112", false, false},
                 {"RK1120", false, false}, {"", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(MCNeedsFlatfieldTCOff(S, c.product), c.tcOff) << c.product;
        EXPECT_EQ(MCSupportsStandardModeCalibrationWithSelfCorrection(S, c.product), c.stdSelfCorrection) << c.product;
    }
    dx.features = {Feature::FlatfieldTCStatus};
    EXPECT_TRUE(MCNeedsFlatfieldTCUpdate(S, "RK119"));
    // Having the feature is not enough: RK121 needs compensation off, and that excludes the
    // update.
    EXPECT_FALSE(MCNeedsFlatfieldTCUpdate(S, "RK121"));
    dx.features.clear();
    EXPECT_FALSE(MCNeedsFlatfieldTCUpdate(S, "RK119"));
}

TEST_F(MonitorUtilTest, SimpleReads)
{
    EXPECT_EQ(MCGetUsageTime(S, P), 4321);
    EXPECT_EQ(MCGetBrightnessRaw(S, P), 50);
    EXPECT_EQ(MCGetMaxBrightnessRaw(S, P), 100);
    EXPECT_EQ(MCGetMinBrightnessRaw(S, P), 0);
    // Contrast must be supported before the read, otherwise the answer would be -1 and not the
    // stored 77.
    contrastMode();
    dx.contrast = 77;
    EXPECT_EQ(MCGetContrastRaw(S, P), 77);
    dx.features = {Feature::SelfCorrection};
    EXPECT_TRUE(MCSupportsSelfCorrection(S, P));
}

} // namespace
