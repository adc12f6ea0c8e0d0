/*
 * Checks the tone curve and colour arithmetic functions on small inputs whose results can be
 * worked out by hand. The tests take clipping marks and table resampling first, then the target
 * curves built on them, the lowest usable gray level and finally the colour difference and the XYZ
 * to RGB matrix. Expected values are mostly recomputed from the formula beside the check. Refused
 * input is recognised by the code of the thrown exception, which a small helper turns into a
 * number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "MCColour.h"
#include "huecalc/huecalc.h"
#include "logic/MCColourArithmetic.h"
#include "logic/MCToneCurve.h"
#include "tseq/MCResultCodes.h"

namespace {

// Gives 0 when nothing is thrown, so a missing exception shows up as a wrong code. An exception of
// another type is not caught and fails the test.
int32_t thrownCode(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const dxerror_exception& e) {
        return MCErrorCode(e);
    }
    return 0;
}

TEST(LUTClipping, MarksOnlyATrailingRunOfTwoOrMoreThatIsNotTheWholeTable)
{
    const double M = kMCLUTClippingMarker;
    // Values above 1.0 count as clipped too, as the 1.2 shows. A lone 1.0 at the end, a table of
    // nothing but 1.0 and a 1.0 followed by a smaller value stay as they are.
    const struct {
        std::vector<double> in;
        std::vector<double> out;
    } cases[] = {
        {{0.0, 0.5, 0.9, 1.0, 1.0}, {0.0, 0.5, 0.9, M, M}},
        {{0.0, 0.9, 1.0, 1.2, 1.0}, {0.0, 0.9, M, M, M}},
        {{0.0, 0.5, 0.9, 1.0}, {0.0, 0.5, 0.9, 1.0}},
        {{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}},
        {{0.2, 1.0, 0.9}, {0.2, 1.0, 0.9}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<double> v = c.in;
        MCApplyLUTClipping(v);
        EXPECT_EQ(v, c.out);
    }
}

TEST(ConvertLUT, UpsamplingPlacesEachInputAndFillsStraightLines)
{
    std::vector<double> in(256);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::pow(i / 255.0, 2.2);
    const std::vector<double> out = MCConvertLUT(in, 1024);
    ASSERT_EQ(out.size(), 1024u);
    EXPECT_EQ(out.front(), in.front());
    EXPECT_EQ(out.back(), in.back());
    for (size_t s = 0; s < 256; ++s) {
        // Rounds to the nearest output index: input 1 falls on 4.01 and goes to 4, input 128 on
        // 513.51 and goes to 514, and input 255 exactly to 1023. The comparison is exact because
        // these entries are copied, not interpolated.
        const size_t j = static_cast<size_t>(std::floor(s * 1023.0 / 255.0 + 0.5));
        EXPECT_EQ(out[j], in[s]) << s;
    }
    // Between input 1 (at 4) and input 2 (at 8) the values lie on the line.
    EXPECT_DOUBLE_EQ(out[6], (in[1] + in[2]) / 2.0);
}

TEST(ConvertLUT, DownsamplingInterpolatesLinearly)
{
    std::vector<double> in(1024);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<double>(i * i);
    const std::vector<double> out = MCConvertLUT(in, 256);
    ASSERT_EQ(out.size(), 256u);
    EXPECT_EQ(out.front(), 0.0);
    EXPECT_EQ(out.back(), 1023.0 * 1023.0);
    const double pos = 1.0 / 255.0 * 1023.0; // 4.0117...
    // Output 1 falls between inputs 4 and 5, whose squares are 16 and 25, so it is 16 + 0.0118 *
    // 9, about 16.106.
    EXPECT_NEAR(out[1], 16.0 + (pos - 4.0) * (25.0 - 16.0), 1e-9);
}

TEST(ConvertLUT, SameSizeCopiesAndDegenerateSizesGiveConstants)
{
    const std::vector<double> in = {0.1, 0.7, 0.3};
    EXPECT_EQ(MCConvertLUT(in, 3), in);
    // A single input has no neighbour to interpolate with and fills the whole result; an empty one
    // gives zeros. One requested entry takes the first input, and zero entries give an empty
    // table.
    EXPECT_EQ(MCConvertLUT({0.4}, 4), (std::vector<double>{0.4, 0.4, 0.4, 0.4}));
    EXPECT_EQ(MCConvertLUT({}, 3), (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(MCConvertLUT(in, 1), (std::vector<double>{0.1}));
    EXPECT_TRUE(MCConvertLUT(in, 0).empty());
}

TEST(TargetTRC, TableCurvesAreResampledAndClamped)
{
    std::vector<double> table(17);
    // Runs from -0.1 to 1.1, so both ends need clamping, while the middle entry 8 is 0.5 and must
    // survive unchanged.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = -0.1 + 1.2 * static_cast<double>(i) / 16.0; // runs past both ends
    const MCTarget::Gamma gamma(1, 2.2, table.data(), table.size());
    // The caller's size sets the resolution of the curve; the function fills the vector without
    // changing that size.
    std::vector<double> trc(1024);
    MCCalcTargetTRC(gamma, 100.0, 0.1, trc);
    ASSERT_EQ(trc.size(), 1024u);
    for (double v : trc) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
    EXPECT_EQ(trc.front(), 0.0);
    EXPECT_EQ(trc.back(), 1.0);
    EXPECT_EQ(trc[512], table[8]); // input 8 lands at floor(8 / 16 * 1023 + 0.5)
}

TEST(TargetTRC, ATableCurveWithoutATableIsMissingData)
{
    // A length of 10 without a pointer: the null table has to be noticed in spite of the count.
    const MCTarget::Gamma gamma(1, 2.2, nullptr, 10);
    std::vector<double> trc(256, 0.25);
    EXPECT_EQ(thrownCode([&] { MCCalcTargetTRC(gamma, 100.0, 0.1, trc); }), MCCode::Missing);

    MCTarget::RGBGamma rgb;
    rgb.blue = gamma;
    std::vector<double> r(256), g(256), b(256);
    EXPECT_EQ(thrownCode([&] { MCCalcTargetRGBTRC(rgb, 100.0, 0.1, r, g, b); }), MCCode::Missing);
    // The outputs are not rolled back when blue throws, so a caller may find part of them written.
    EXPECT_DOUBLE_EQ(r[128], std::pow(128.0 / 255.0, 2.2)); // red and green were filled first
}

TEST(TargetTRC, GammaValueAndUnknownTypesArePowerLaws)
{
    // Type 0 and two types without a meaning of their own give the same power law. It runs exactly
    // from 0 to 1 although a black of 0.1 is passed in.
    for (MCGammaType type : {0, 7, -1}) {
        const MCTarget::Gamma gamma(type, 1.8, nullptr, 0);
        std::vector<double> trc(256);
        MCCalcTargetTRC(gamma, 100.0, 0.1, trc);
        EXPECT_EQ(trc[0], 0.0);
        EXPECT_EQ(trc[255], 1.0);
        EXPECT_DOUBLE_EQ(trc[100], std::pow(100.0 / 255.0, 1.8)) << type;
    }
}

TEST(TargetTRC, LStarCurveIsLinearInLightness)
{
    const MCTarget::Gamma gamma(2, 2.2, nullptr, 0);
    // Black 0: L* runs 0 .. 100, so level 50 of 101 is L* 50.
    std::vector<double> trc(101);
    MCCalcTargetTRC(gamma, 100.0, 0.0, trc);
    EXPECT_EQ(trc[0], 0.0);
    EXPECT_EQ(trc[100], 1.0);
    // Lightness 50 gives ((50 + 16) / 116) cubed, about 0.184 of the white. Level 5 lies on the
    // straight part near black, where the lightness is divided by 903.3.
    EXPECT_NEAR(trc[50], std::pow(66.0 / 116.0, 3.0), 1e-6);
    EXPECT_NEAR(trc[5], 5.0 / 903.3, 1e-6); // below the linear-segment limit

    // With a black: the curve still runs 0 .. 1 and rises steadily.
    MCCalcLStarTRC(120.0, 0.5, trc);
    EXPECT_EQ(trc[0], 0.0);
    EXPECT_EQ(trc[100], 1.0);
    // A strict comparison, so two equal neighbours would fail as well as a falling curve.
    for (size_t i = 1; i < trc.size(); ++i)
        EXPECT_GT(trc[i], trc[i - 1]) << i;
}

TEST(TargetTRC, OffsetLUTLiftsTheCurve)
{
    const std::vector<double> trc = {0.0, 0.5, 1.0};
    // Wrong in size and content on purpose: the function has to resize the table to that of the
    // curve and overwrite it.
    std::vector<double> lut(7, 9.0);
    MCCalcLUTWithOffsetAndTRC(0.2, trc, lut);
    ASSERT_EQ(lut.size(), 3u);
    EXPECT_DOUBLE_EQ(lut[0], 0.2);
    // The offset takes up the lower part and the curve is squeezed into the rest: 0.2 + 0.8 * 0.5
    // = 0.6, with 1.0 staying at 1.0.
    EXPECT_DOUBLE_EQ(lut[1], 0.6);
    EXPECT_DOUBLE_EQ(lut[2], 1.0);
}

TEST(LowestGrayTone, FirstLevelAboveBothLuminanceLimits)
{
    const colour white = colour_with_XYZ(96.42, 100.0, 82.49);
    const colour black{};
    std::vector<double> trc(256);
    for (size_t i = 0; i < trc.size(); ++i)
        trc[i] = std::pow(i / 255.0, 2.2);
    const std::vector<unsigned> tones = {16, 32, 240};

    // L* of black 0 plus 25/3; its luminance on the white of 100.
    const double f = (25.0 / 3.0 + 16.0) / 116.0;
    const double yt = 100.0 * f * f * f;
    // With these numbers yt is about 0.923 and the inverse curve gives 30.3, so rounding up makes
    // level 31 the first to qualify.
    const unsigned expected = static_cast<unsigned>(std::ceil(255.0 * std::pow(yt / 100.0, 1.0 / 2.2)));
    EXPECT_EQ(MCSubdueGrayColorLowestTone(white, black, trc, tones, 0.0), expected);

    // A minimum luminance above the lightness limit wins.
    const unsigned withMin = MCSubdueGrayColorLowestTone(white, black, trc, tones, 5.0);
    // Checks both sides of the limit: the chosen level reaches 5.0 and the one below it does not.
    // On this curve that is level 66.
    EXPECT_GE(trc[withMin] * 100.0, 5.0);
    EXPECT_LT(trc[withMin - 1] * 100.0, 5.0);
}

TEST(LowestGrayTone, LastToneWhenNoLevelQualifies)
{
    const colour white = colour_with_XYZ(96.42, 100.0, 82.49);
    const colour black = colour_with_XYZ(0.1, 0.1, 0.1);
    // A flat curve of 0.5 yields about 50 on a white of 100, far below the minimum of 200, so the
    // last tone in the list is the answer. An empty curve ends the same way.
    const std::vector<double> trc(256, 0.5);
    EXPECT_EQ(MCSubdueGrayColorLowestTone(white, black, trc, {16, 32, 240}, 200.0), 240u);
    EXPECT_EQ(MCSubdueGrayColorLowestTone(white, black, {}, {16, 32, 200}, 0.0), 200u);
}

TEST(ColourArithmetic, D50WhiteAndColourDifference)
{
    const colour d50 = ColourD50(100.0);
    EXPECT_DOUBLE_EQ(d50.X, 96.42);
    EXPECT_DOUBLE_EQ(d50.Z, 82.49);
    EXPECT_NEAR(d50.x, 0.3457, 1e-4);
    EXPECT_NEAR(d50.y, 0.3585, 1e-4);
    EXPECT_NEAR(CIEDeltaE(d50, d50), 0.0, 1e-12);
    // Half the luminance: L* 100 against 76.07, no chroma.
    EXPECT_NEAR(CIEDeltaE(d50, ColourD50(50.0)), 100.0 - (116.0 * std::cbrt(0.5) - 16.0), 1e-6);
}

TEST(ColourArithmetic, XYZtoRGBMatrixTurnsEachPrimaryIntoItsDrive)
{
    PrimaryColours p{};
    p.red = colour_with_XYZ(41.24, 21.26, 1.93);
    p.green = colour_with_XYZ(35.76, 71.52, 11.92);
    p.blue = colour_with_XYZ(18.05, 7.22, 95.05);
    p.white = colour_with_XYZ(95.05, 100.0, 108.9);
    // Scales the primaries so that their luminances add up to that of the white; here the sum is
    // 100 already and the factor is 1.
    const double k = p.white.Y / (21.26 + 71.52 + 7.22);
    const matrixtmp<double> m = MCXYZtoRGBMatrix(p);
    const colour* primaries[3] = {&p.red, &p.green, &p.blue};
    for (int i = 0; i < 3; ++i) {
        const double xyz[3] = {primaries[i]->X * k, primaries[i]->Y * k, primaries[i]->Z * k};
        double rgb[3];
        (m * matrixtmp<double>(xyz, 3, 1)).copyToArray(rgb, 3);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[c], c == i ? 1.0 : 0.0, 1e-9) << i << c;
    }
}

TEST(ColourArithmetic, XYZtoRGBMatrixRefusesUnusablePrimaries)
{
    PrimaryColours black{};
    black.white = colour_with_XYZ(95.0, 100.0, 108.0);
    EXPECT_EQ(thrownCode([&] { MCXYZtoRGBMatrix(black); }), MCCode::NoColourMatrix);

    // Three primaries of one chromaticity: luminance but no inverse.
    PrimaryColours flat{};
    // Each primary is a multiple of 1 : 2 : 3, so the columns are linearly dependent and the
    // matrix has no inverse, although the luminances do add up to the white's 70.
    flat.red = colour_with_XYZ(10.0, 20.0, 30.0);
    flat.green = colour_with_XYZ(20.0, 40.0, 60.0);
    flat.blue = colour_with_XYZ(5.0, 10.0, 15.0);
    flat.white = colour_with_XYZ(35.0, 70.0, 105.0);
    EXPECT_EQ(thrownCode([&] { MCXYZtoRGBMatrix(flat); }), MCCode::NoColourMatrix);

    // A white without luminance scales the primaries away.
    PrimaryColours noWhite = flat;
    noWhite.green = colour_with_XYZ(35.76, 71.52, 11.92);
    noWhite.white = colour{};
    EXPECT_EQ(thrownCode([&] { MCXYZtoRGBMatrix(noWhite); }), MCCode::NoColourMatrix);
}

} // namespace
