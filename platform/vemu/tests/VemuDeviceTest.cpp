// The device-measurement lists, their analysis (list type, tone and highlight classes), the 3D-LUT estimate and
// the device-model tags built from matrix lists and tone data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <lcms2.h>

#include "VemuTestProfiles.h"
#include "profilekit/ProfileKit.h"
#include "twqz_test/TempDir.h"
#include "vemu/LibVemu.h"

namespace {

// A display with sRGB primaries, a white of 100 cd/m2 and a black of 0.2 cd/m2. Each channel's
// tone maps drive 0..1 to light 0..1; crosstalk adds light when channels are lit together.
struct Display {
    // Drives arrive here as 0..1, because operator() divides the 0..255 patch values first. A test
    // replaces one entry to give that channel its own curve and leaves the other two alone.
    std::function<double(double)> tone[3] = {gamma(2.2), gamma(2.2), gamma(2.2)};
    // Zero makes the channels strictly additive, which a matrix model relies on. Any other value
    // makes white brighter than the sum of red, green and blue.
    double crosstalk = 0.0;

    // The returned lambda holds g by value, so it stays valid after this call returns.
    static std::function<double(double)> gamma(double g)
    {
        return [g](double d) { return std::pow(d, g); };
    }

    XYZColour operator()(double R, double G, double B) const
    {
        const double r = tone[0](R / 255), g = tone[1](G / 255), b = tone[2](B / 255);
        // Each product needs two lit channels, so single-channel ramps are the same with or
        // without crosstalk. At full white the sum is 3 times crosstalk: 0.05 gives 0.15, and Y
        // becomes 100 * 1.15 + 0.2 = 115.2.
        const double extra = crosstalk * (r * g + g * b + r * b);
        XYZColour c{};
        // Crosstalk and black both carry the white's own ratio 0.9505 : 1 : 1.089, so neither
        // shifts its chromaticity. The x and y members stay at the zero set above.
        c.X = 100 * (0.4124 * r + 0.3576 * g + 0.1805 * b + extra * 0.9505) + 0.2 * 0.9505;
        c.Y = 100 * (0.2126 * r + 0.7152 * g + 0.0722 * b + extra) + 0.2;
        c.Z = 100 * (0.0193 * r + 0.1192 * g + 0.9505 * b + extra * 1.089) + 0.2 * 1.089;
        return c;
    }
    XYZColour operator()(const RGBColour& p) const { return (*this)(p.R, p.G, p.B); }

    // Readings keep the order of the patches. The library gets no patch values along with the
    // readings, so the position in the list is what ties a reading to its colour.
    std::vector<XYZColour> measure(const std::vector<RGBColour>& patches) const
    {
        std::vector<XYZColour> out;
        for (const RGBColour& p : patches)
            out.push_back((*this)(p));
        return out;
    }
};

using CountCall = int32_t (*)(int*);
using ListCall = int32_t (*)(RGBColour*, int);

// Asks for the count first and sizes the buffer from it. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value.
std::vector<RGBColour> fetch(CountCall countOf, ListCall listOf)
{
    int count = 0;
    EXPECT_EQ(countOf(&count), LIBVEMU_OK);
    // Without the clamp a negative count would turn into a huge size_t and the allocation would
    // throw instead of the test reporting a failure.
    std::vector<RGBColour> p(size_t(std::max(count, 0)));
    EXPECT_EQ(listOf(p.data(), count), LIBVEMU_OK);
    return p;
}

std::vector<RGBColour> aheadList()
{
    return fetch(LIBVEMU_DevEmu_GetNumAheadMeasurePatch, LIBVEMU_DevEmu_GetAheadMeasurePatchList);
}

std::vector<RGBColour> toneList()
{
    return fetch(LIBVEMU_DevEmu_GetNumToneMeasurePatch, LIBVEMU_DevEmu_GetToneMeasurePatchList);
}

// The list for one patch-list type, fetched by count and then by content like fetch(). The matrix
// types take a null grid; the grid type takes three points per axis.
std::vector<RGBColour> mainList(const int* grid, int type)
{
    int count = 0;
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumPatch(grid, type, &count), LIBVEMU_OK);
    std::vector<RGBColour> p(size_t(std::max(count, 0)));
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchList(grid, type, p.data(), count), LIBVEMU_OK);
    return p;
}

// Exact comparison, with no tolerance: a patch that is off by a rounding step counts as different.
bool same(const RGBColour& a, const RGBColour& b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

// The largest of the three component differences, not a distance: differences of 0.001, 0.003 and
// 0.002 give 0.003. A tolerance on it therefore bounds X, Y and Z separately.
double pcsError(const cmsCIEXYZ& a, const cmsCIEXYZ& b)
{
    return std::max({std::fabs(a.X - b.X), std::fabs(a.Y - b.Y), std::fabs(a.Z - b.Z)});
}

// All three channels are lit in each colour, so one lookup exercises the three tone curves and the
// mixing together.
const RGBColour kTestColours[] = {{200, 40, 90}, {30, 180, 220}, {128, 128, 128}, {250, 250, 20},
                                  {12, 60, 24},  {90, 90, 200},  {240, 160, 120}};

} // namespace

TEST(VemuDeviceLists, AheadToneAndMatrixListsHoldTheirPatchesInOrder)
{
    const std::vector<RGBColour> ahead = aheadList();
    ASSERT_EQ(ahead.size(), 16u);
    const RGBColour aheadHead[] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 0},   {0, 255, 0},
                                   {0, 0, 255},     {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
    // The order matters beyond this test: the analysis test darkens entry 0 as the white and
    // copies entry 1 as the black.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(same(ahead[i], aheadHead[i])) << i;
    EXPECT_TRUE(same(ahead[8], RGBColour{128, 0, 0}));
    EXPECT_TRUE(same(ahead[11], RGBColour{128, 128, 128}));
    EXPECT_TRUE(same(ahead[15], RGBColour{64, 64, 64}));

    const std::vector<RGBColour> tone = toneList();
    // Four ramps of 32 levels each: red from index 0, green from 32, blue from 64 and grey from
    // 96.
    ASSERT_EQ(tone.size(), 128u);
    EXPECT_TRUE(same(tone[0], RGBColour{0, 0, 0}));
    EXPECT_TRUE(same(tone[1], RGBColour{8, 0, 0})); // 255 / 31 = 8.23 per step
    EXPECT_TRUE(same(tone[31], RGBColour{255, 0, 0}));
    // Step 16 is 16 * 255 / 31 = 131.6, rounded to 132. Step 2 of the grey ramp below is 16.45,
    // rounded to 16.
    EXPECT_TRUE(same(tone[32 + 16], RGBColour{0, 132, 0}));
    EXPECT_TRUE(same(tone[64 + 31], RGBColour{0, 0, 255}));
    EXPECT_TRUE(same(tone[96 + 2], RGBColour{16, 16, 16}));

    const std::vector<RGBColour> shared = mainList(nullptr, LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE);
    const std::vector<RGBColour> channel = mainList(nullptr, LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE);
    // Both lists start with the same five patches. The shared list adds 7 greys (5 + 7 = 12), the
    // channel list adds 7 levels for each channel (5 + 21 = 26).
    ASSERT_EQ(shared.size(), 12u);
    ASSERT_EQ(channel.size(), 26u);
    // Black comes first here and white is at index 4, unlike the ahead list, which starts with
    // white. The tag test below picks its black and white by these positions.
    const RGBColour matrixHead[] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(same(shared[i], matrixHead[i])) << i;
        EXPECT_TRUE(same(channel[i], matrixHead[i])) << i;
    }
    // The added levels are eighths of full drive without the two ends: 255 / 8 = 31.9 gives 32 and
    // 7 * 255 / 8 = 223.1 gives 223.
    EXPECT_TRUE(same(shared[5], RGBColour{32, 32, 32}));
    EXPECT_TRUE(same(shared[11], RGBColour{223, 223, 223}));
    EXPECT_TRUE(same(channel[5], RGBColour{32, 0, 0}));
    // Index 12 is 5 + 7, the first green level after the seven red ones.
    EXPECT_TRUE(same(channel[12], RGBColour{0, 32, 0}));
    EXPECT_TRUE(same(channel[25], RGBColour{0, 0, 223}));

    // A grid passed with a matrix type is not read.
    const int grid[3] = {17, 17, 17};
    EXPECT_EQ(mainList(grid, LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE).size(), 26u);
}

TEST(VemuDeviceLists, ShortBuffersAndMissingOutputsAreRefused)
{
    // The -1 fill is a mark: one buffer serves the three short calls, so finding it intact
    // afterwards shows that none of them began to write at its start.
    std::vector<RGBColour> p(200, RGBColour{-1, -1, -1});
    // Each capacity is one below the list's size: 15 of 16, 127 of 128 and 25 of 26. A short
    // buffer has its own code, while a null buffer or a negative capacity is a bad argument.
    EXPECT_EQ(LIBVEMU_DevEmu_GetAheadMeasurePatchList(p.data(), 15), LIBVEMU_ERR_TOO_SMALL);
    EXPECT_EQ(LIBVEMU_DevEmu_GetToneMeasurePatchList(p.data(), 127), LIBVEMU_ERR_TOO_SMALL);
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchList(nullptr, LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE, p.data(), 25),
              LIBVEMU_ERR_TOO_SMALL);
    EXPECT_EQ(p[0].R, -1.0);
    EXPECT_EQ(LIBVEMU_DevEmu_GetAheadMeasurePatchList(nullptr, 16), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_GetToneMeasurePatchList(p.data(), -1), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumAheadMeasurePatch(nullptr), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumToneMeasurePatch(nullptr), LIBVEMU_ERR_BAD_ARGUMENT);
    int count = -5;
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumPatch(nullptr, 3, &count), LIBVEMU_ERR_BAD_ARGUMENT);
    // A refused call leaves the caller's output as it was.
    EXPECT_EQ(count, -5);
}

TEST(VemuDeviceAnalysis, PatchListTypeFollowsAdditivityAndSharedTone)
{
    Display shared;
    Display perChannel;
    perChannel.tone[2] = Display::gamma(1.8);
    Display mixing;
    // With 0.08 the white reads Y = 100 * 1.24 + 0.2 = 124.2, while the three primaries above
    // black plus the black add up to 100.2. That gap rules out a matrix model.
    mixing.crosstalk = 0.08;
    struct Case {
        const char* name;
        // A reference, so the displays have to outlive the case table; they are declared before it
        // for that reason.
        const Display& display;
        int type;
    };
    const Case cases[] = {{"additive, one gamma", shared, LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE},
                          {"additive, blue gamma 1.8", perChannel, LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE},
                          {"channels mix", mixing, LIBVEMU_PATCHLIST_GRID}};
    for (const Case& c : cases) {
        const std::vector<XYZColour> xyz = c.display.measure(aheadList());
        int type = -1;
        EXPECT_EQ(LIBVEMU_DevEmu_GetPatchListType(xyz.data(), int(xyz.size()), &type), LIBVEMU_OK) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }

    std::vector<XYZColour> xyz = shared.measure(aheadList());
    int type = -1;
    // The analysis takes exactly the 16 ahead readings; one fewer is refused rather than analysed
    // in part.
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchListType(xyz.data(), 15, &type), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchListType(nullptr, 16, &type), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchListType(xyz.data(), 16, nullptr), LIBVEMU_ERR_BAD_ARGUMENT);
    xyz[0].Y = xyz[1].Y; // white as dark as black
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchListType(xyz.data(), 16, &type), LIBVEMU_ERR_BAD_ARGUMENT);
    // NaN compares false with everything, so a plain "white is not above black" test would let it
    // through. It has to be refused explicitly.
    xyz[0].Y = NAN;
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchListType(xyz.data(), 16, &type), LIBVEMU_ERR_BAD_ARGUMENT);
    // One check covers the refusals above, since all those given an output share this variable.
    EXPECT_EQ(type, -1);
}

TEST(VemuDeviceAnalysis, ToneAndHighlightClassesPerChannel)
{
    using Tone = std::function<double(double)>;
    const Tone power = Display::gamma(2.2);
    // The slope is 6d(1 - d), which falls to zero at full drive, so the top flattens without
    // clipping and the highlight counts as rolled off.
    const Tone sCurve = [](double d) { return d * d * (3 - 2 * d); };
    // Drives below 0.2 give no light. On the 32-step ramp, steps 0 to 6 (level 49, or 0.192) all
    // read as black, then the curve rises normally to full.
    const Tone crushed = [](double d) { return d < 0.2 ? 0.0 : std::pow((d - 0.2) / 0.8, 2.2); };
    // Steps 16 to 18 (levels 132, 140 and 148) drop to 0.05 after step 15 reached about 0.20. The
    // top of the ramp is untouched, so the highlight class stays rising although the tone is
    // unusable.
    const Tone falling = [](double d) { return d > 0.5 && d < 0.6 ? 0.05 : std::pow(d, 2.2); };
    // Full light is reached at drive 0.8, which is level 204. The ramp has 197 at step 24 and 206
    // at step 25, so 206 is the first measured level at full light and the one expected in the
    // table.
    const Tone clipped = [](double d) { return std::min(1.0, std::pow(d / 0.8, 2.2)); };
    // Both pieces give 0.9 at drive 0.9, so there is no jump, but the slope falls there from 2.2
    // to 1.
    const Tone rolledOff = [](double d) { return d < 0.9 ? 0.9 * std::pow(d / 0.9, 2.2) : 0.9 + (d - 0.9); };
    // Steps 28 to 30 (levels 230, 239 and 247) give 1.1 while full drive gives 1.0, so the
    // brightest patch is not the last one.
    const Tone reversed = [](double d) { return d > 0.9 && d < 1.0 ? 1.1 : std::pow(d, 2.2); };
    struct Case {
        const char* name;
        Tone tone;
        int toneClass;
        int highlightClass;
        // The drive level, on the 0..255 scale, that the highlight check should report for green.
        int fullLevel;
    };
    const Case cases[] = {
        {"power law", power, LIBVEMU_TONE_POWER_LAW, LIBVEMU_HIGHLIGHT_RISING, 255},
        {"s-curve", sCurve, LIBVEMU_TONE_OTHER_CURVE, LIBVEMU_HIGHLIGHT_ROLLED_OFF, 255},
        {"crushed shadows", crushed, LIBVEMU_TONE_CRUSHED_SHADOWS, LIBVEMU_HIGHLIGHT_RISING, 255},
        {"falls midway", falling, LIBVEMU_TONE_UNUSABLE, LIBVEMU_HIGHLIGHT_RISING, 255},
        {"clips at 80 %", clipped, LIBVEMU_TONE_OTHER_CURVE, LIBVEMU_HIGHLIGHT_CLIPPED, 206},
        {"linear top", rolledOff, LIBVEMU_TONE_OTHER_CURVE, LIBVEMU_HIGHLIGHT_ROLLED_OFF, 255},
        {"brighter below full", reversed, LIBVEMU_TONE_UNUSABLE, LIBVEMU_HIGHLIGHT_REVERSED, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's curve on green only; red and blue stay a plain gamma.
        Display d;
        // Red and blue must keep their own classes whatever green does, which shows that each
        // channel is judged from its own ramp.
        d.tone[1] = c.tone;
        const std::vector<XYZColour> tone = d.measure(toneList());
        int r = -1, g = -1, b = -1;
        ASSERT_EQ(LIBVEMU_DevEmu_CheckToneCurveType(tone.data(), 128, &r, &g, &b), LIBVEMU_OK);
        EXPECT_EQ(r, LIBVEMU_TONE_POWER_LAW);
        EXPECT_EQ(g, c.toneClass);
        EXPECT_EQ(b, LIBVEMU_TONE_POWER_LAW);
        int rl = -1, gl = -1, bl = -1;
        // The outputs run in pairs, class then full level, for red, green and blue. The class
        // variables are reused from the tone call, so their values are replaced here.
        ASSERT_EQ(LIBVEMU_DevEmu_CheckHighlightType(tone.data(), 128, &r, &rl, &g, &gl, &b, &bl), LIBVEMU_OK);
        EXPECT_EQ(r, LIBVEMU_HIGHLIGHT_RISING);
        EXPECT_EQ(g, c.highlightClass);
        EXPECT_EQ(gl, c.fullLevel);
        EXPECT_EQ(rl, 255);
        // The level pointers may be null for a caller that wants the classes alone. The class
        // pointers of the tone check may not, as the refusals at the end show.
        ASSERT_EQ(LIBVEMU_DevEmu_CheckHighlightType(tone.data(), 128, &r, nullptr, &g, nullptr, &b, nullptr),
                  LIBVEMU_OK);
    }

    Display dark;
    // Red gives no light at all, so its whole ramp reads as the black level. The call still
    // succeeds; the missing channel shows in its classes and not as an error.
    dark.tone[0] = [](double) { return 0.0; };
    const std::vector<XYZColour> tone = dark.measure(toneList());
    int r = -1, g = -1, b = -1, l = 0;
    ASSERT_EQ(LIBVEMU_DevEmu_CheckToneCurveType(tone.data(), 128, &r, &g, &b), LIBVEMU_OK);
    EXPECT_EQ(r, LIBVEMU_TONE_UNUSABLE);
    ASSERT_EQ(LIBVEMU_DevEmu_CheckHighlightType(tone.data(), 128, &r, &l, &g, &l, &b, &l), LIBVEMU_OK);
    EXPECT_EQ(r, LIBVEMU_HIGHLIGHT_REVERSED);

    // Reset so that the last check can tell whether a refused call wrote a class.
    r = g = b = -1;
    EXPECT_EQ(LIBVEMU_DevEmu_CheckToneCurveType(tone.data(), 127, &r, &g, &b), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_CheckToneCurveType(nullptr, 128, &r, &g, &b), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_CheckToneCurveType(tone.data(), 128, &r, nullptr, &b), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_CheckHighlightType(tone.data(), 0, &r, &l, &g, &l, &b, &l), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(r, -1);
}

TEST(VemuDeviceEstimate, GridOfTheSameSizeReproducesTheMeasurements)
{
    Display d;
    // Crosstalk makes this display impossible to describe with a matrix, so the measurements can
    // come back exactly only if the estimate keeps the grid's own nodes.
    d.crosstalk = 0.05;
    const int grid[3] = {9, 9, 9};
    // 9 * 9 * 9 = 729 readings, in the order in which the estimate returns its nodes.
    const std::vector<XYZColour> measured = d.measure(mainList(grid, LIBVEMU_PATCHLIST_GRID));
    std::vector<XYZColour> out(729);
    int written = 0;
    ASSERT_EQ(
        LIBVEMU_DevEmu_Estimate3DLUT(grid, LIBVEMU_PATCHLIST_GRID, measured.data(), 729, nullptr, out.data(), &written),
        LIBVEMU_OK);
    ASSERT_EQ(written, 729);
    for (size_t i = 0; i < out.size(); ++i) {
        // Compared without tolerance: equal grids share each node, so no interpolation may leave
        // even a rounding error.
        ASSERT_EQ(out[i].X, measured[i].X) << i;
        ASSERT_EQ(out[i].Y, measured[i].Y) << i;
        ASSERT_EQ(out[i].Z, measured[i].Z) << i;
    }
    // The last node is white. The simulated readings carry x = y = 0, so these values were
    // computed by the library: 0.9505 / (0.9505 + 1 + 1.089) = 0.3127.
    EXPECT_NEAR(out[728].x, 0.3127, 1e-3);
    EXPECT_NEAR(out[728].y, 0.3290, 1e-3);
}

TEST(VemuDeviceEstimate, FinerGridsAndMatrixListsFollowTheDevice)
{
    Display d;
    // Going from 9 to 17 points puts one new level between each two measured ones, which is where
    // the estimate has to work.
    const int coarse[3] = {9, 9, 9}, fine[3] = {17, 17, 17};
    const std::vector<RGBColour> targets = mainList(fine, LIBVEMU_PATCHLIST_GRID);
    const std::vector<XYZColour> tone = d.measure(toneList());
    // The largest luminance error over the fine grid in cd/m2, on a display whose white is 100.2.
    // It is compared with the display itself, not with other readings.
    auto worstY = [&](const std::vector<XYZColour>& est) {
        double worst = 0;
        for (size_t i = 0; i < targets.size(); ++i)
            worst = std::max(worst, std::fabs(est[i].Y - d(targets[i]).Y));
        return worst;
    };
    // The readings are taken by value because the tone ramps may be appended to them: the call
    // then gets 729 + 128 = 857 entries in one array, and the count tells the library they are
    // there.
    auto estimate = [&](int type, std::vector<XYZColour> measured, bool withTone) {
        if (withTone)
            measured.insert(measured.end(), tone.begin(), tone.end());
        std::vector<XYZColour> out(4913);
        int written = 0;
        int reserved = 7;
        EXPECT_EQ(LIBVEMU_DevEmu_Estimate3DLUT(fine, type, measured.data(), int(measured.size()), &reserved, out.data(),
                                               &written),
                  LIBVEMU_OK);
        EXPECT_EQ(written, 4913);
        return out;
    };
    const std::vector<XYZColour> grid9 = d.measure(mainList(coarse, LIBVEMU_PATCHLIST_GRID));
    const double plain = worstY(estimate(LIBVEMU_PATCHLIST_GRID, grid9, false));
    const double shaped = worstY(estimate(LIBVEMU_PATCHLIST_GRID, grid9, true));
    // Near the top, gamma 2.2 gives 0.8676 at drive 15/16, but a straight line between 14/16 and 1
    // gives 0.8727, about 0.5 cd/m2 too much. The limit of 0.25 with tone data is therefore out of
    // reach for straight lines between the grid levels.
    EXPECT_LT(plain, 3.0);
    EXPECT_LT(shaped, 0.25); // the tone ramps give the light between the grid's levels
    // This display is additive with one gamma, so both matrix models can describe it and have to
    // meet the same limit, with or without the ramps.
    for (int type : {LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE, LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE}) {
        SCOPED_TRACE(type);
        const std::vector<XYZColour> list = d.measure(mainList(nullptr, type));
        EXPECT_LT(worstY(estimate(type, list, false)), 0.25);
        EXPECT_LT(worstY(estimate(type, list, true)), 0.25);
    }

    std::vector<XYZColour> out(4913);
    int written = -1;
    const int unequal[3] = {17, 17, 9}, tooBig[3] = {257, 257, 257};
    // 728 fits neither the bare grid (729) nor the grid followed by the ramps (857).
    EXPECT_EQ(LIBVEMU_DevEmu_Estimate3DLUT(fine, 0, grid9.data(), 728, nullptr, out.data(), &written),
              LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_Estimate3DLUT(fine, 4, grid9.data(), 729, nullptr, out.data(), &written),
              LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_Estimate3DLUT(fine, 9, grid9.data(), 729, nullptr, out.data(), &written),
              LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_Estimate3DLUT(unequal, 0, grid9.data(), 729, nullptr, out.data(), &written),
              LIBVEMU_ERR_BAD_ARGUMENT);
    // The buffer holds 17 * 17 * 17 nodes, so a grid of 257 has to be refused before anything is
    // written.
    EXPECT_EQ(LIBVEMU_DevEmu_Estimate3DLUT(tooBig, 0, grid9.data(), 729, nullptr, out.data(), &written),
              LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_Estimate3DLUT(fine, 0, grid9.data(), 729, nullptr, nullptr, &written),
              LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_Estimate3DLUT(nullptr, 0, grid9.data(), 729, nullptr, out.data(), &written),
              LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(written, -1);
}

TEST(VemuDeviceTags, MatrixListsGiveProfilesThatFollowTheDevice)
{
    Display d;
    // Red 2.0, green 2.2 and blue 2.4: each channel needs its own curve, which separates the two
    // matrix types in the cases below.
    d.tone[0] = Display::gamma(2.0);
    d.tone[2] = Display::gamma(2.4);
    const std::vector<XYZColour> tone = d.measure(toneList());
    struct Case {
        const char* name;
        int type;
        bool withTone;
        double tolerance;
    };
    // With one curve for all three channels the shared-tone model cannot follow red and blue exactly.
    const Case cases[] = {{"per channel", LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE, false, 0.004},
                          {"per channel with tone data", LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE, true, 0.002},
                          {"shared", LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE, true, 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<XYZColour> list = d.measure(mainList(nullptr, c.type));
        twqz_test::TempDir dir;
        const std::string path = dir.file("matrix.icc");
        const int32_t h = vemutest::displayProfile(4.2);
        ASSERT_EQ(LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(h, c.type, nullptr, list.data(), int(list.size()),
                                                                c.withTone ? tone.data() : nullptr,
                                                                c.withTone ? 128 : 0),
                  LIBVEMU_OK);
        // The engine reads the profile from disk, so the tags have to be appended, the file saved
        // and the handle closed before it is opened.
        ASSERT_EQ(IccProfSave(h, path.c_str()), IccProfErrNone);
        IccProfClose(h);
        vemutest::ProfileEngine e(path);
        ASSERT_TRUE(e.ready());
        // The expected value is the display's own colour, adapted with the black at list[0] and
        // the white at list[4] of the matrix list.
        for (const RGBColour& p : kTestColours)
            EXPECT_LT(pcsError(e.pcs(p), vemutest::adaptedPcs(d(p), list[0], list[4])), c.tolerance)
                << p.R << " " << p.G << " " << p.B;
    }

    // The tone list may also follow the matrix list.
    std::vector<XYZColour> joined = d.measure(mainList(nullptr, LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE));
    // 26 + 128 = 154 entries in one array; the separate tone arguments are then null and 0.
    joined.insert(joined.end(), tone.begin(), tone.end());
    const int32_t h = vemutest::displayProfile(2.2);
    EXPECT_EQ(LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(h, LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE, nullptr,
                                                            joined.data(), int(joined.size()), nullptr, 0),
              LIBVEMU_OK);
    const std::vector<XYZColour> list = d.measure(mainList(nullptr, LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE));
    // Twelve shared-tone readings do not match the channel type, which takes 26, or 154 with the
    // ramps. A wrong type is caught by the count.
    EXPECT_EQ(LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(h, LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE, nullptr,
                                                            list.data(), int(list.size()), nullptr, 0),
              LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(h, LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE, nullptr,
                                                            list.data(), int(list.size()), tone.data(), 100),
              LIBVEMU_ERR_BAD_ARGUMENT);
    IccProfClose(h);
}

TEST(VemuDeviceTags, ToneDataSharpenACoarseLutProfile)
{
    Display d;
    // Only 125 colours are measured, while the tag has 17 points per axis, so most of its nodes
    // have to be estimated.
    const int measuredGrid[3] = {5, 5, 5}, tagGrid[3] = {17, 17, 17};
    const std::vector<XYZColour> measured = d.measure(mainList(measuredGrid, LIBVEMU_PATCHLIST_GRID));
    const std::vector<XYZColour> tone = d.measure(toneList());
    double worst[2] = {0, 0};
    for (int withTone = 0; withTone < 2; ++withTone) {
        twqz_test::TempDir dir;
        const std::string path = dir.file("lut.icc");
        const int32_t h = vemutest::displayProfile(4.2);
        const int32_t result =
            withTone
                ? LIBVEMU_DevEmu_AppendLUTBaseTagUseToneData(h, tagGrid, tagGrid, nullptr, measuredGrid,
                                                             measured.data(), 125, tone.data(), 128)
                : LIBVEMU_DevEmu_AppendLUTBaseTag(h, tagGrid, tagGrid, nullptr, measuredGrid, measured.data(), 125);
        ASSERT_EQ(result, LIBVEMU_OK);
        ASSERT_EQ(IccProfSave(h, path.c_str()), IccProfErrNone);
        IccProfClose(h);
        vemutest::ProfileEngine e(path);
        ASSERT_TRUE(e.ready());
        // Black is passed as zero here, where the matrix test passes its measured black. The white
        // is the last reading of the grid.
        const XYZColour black{0, 0, 0, 0, 0};
        for (const RGBColour& p : kTestColours)
            worst[withTone] =
                std::max(worst[withTone], pcsError(e.pcs(p), vemutest::adaptedPcs(d(p), black, measured.back())));
    }
    EXPECT_LT(worst[1], 0.004);
    // The ratio is what proves the benefit of the ramps: a fixed limit alone could also be met by
    // a build that ignored them.
    EXPECT_LT(worst[1], worst[0] / 3);

    const int32_t h = vemutest::displayProfile(4.2);
    // This call insists on tone data, so null with a count of 0 is refused, although the matrix
    // call above accepts it.
    EXPECT_EQ(LIBVEMU_DevEmu_AppendLUTBaseTagUseToneData(h, tagGrid, tagGrid, nullptr, measuredGrid, measured.data(),
                                                         125, nullptr, 0),
              LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_AppendLUTBaseTagUseToneData(h, tagGrid, tagGrid, nullptr, measuredGrid, measured.data(),
                                                         125, tone.data(), 127),
              LIBVEMU_ERR_BAD_ARGUMENT);
    double X, Y, Z;
    // A refused call must not leave a half-built profile: the handle is new, and the red tag is
    // still absent after both refusals.
    EXPECT_EQ(IccProfGetRedXYZtag(h, &X, &Y, &Z), IccProfErrTagNotFound);
    IccProfClose(h);
}
