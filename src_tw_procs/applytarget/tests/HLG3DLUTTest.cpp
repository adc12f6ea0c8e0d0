#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <vector>

#include "profile/IccProfHelpers.h"
#include "profilekit/ProfileKit.h"
#include "twcommon/IccProfHLG3DLUT.h"
#include "twqz_test/TempDir.h"
#include "vemu/LibVemu.h"

using tw::profile::GetIccProf3DLUTFromHLGSystemGamma;
using tw::profile::LutHLG;

namespace {

// BT.2100 HLG inverse OETF, written out here as the reference.
double hlgSceneLight(double signal)
{
    if (signal <= 0.5)
        return signal * signal / 3.0;
    return (std::exp((signal - 0.55991073) / 0.17883277) + 0.28466892) / 12.0;
}

colour xyz(double X, double Y, double Z)
{
    colour c{};
    c.X = X, c.Y = Y, c.Z = Z;
    return c;
}

// sRGB-like primaries whose sum is the white, white Y 100, black Y 0.1.
PrimaryColours display()
{
    PrimaryColours p{};
    p.red = xyz(41.24, 21.26, 1.93);
    p.green = xyz(35.76, 71.52, 11.92);
    p.blue = xyz(18.05, 7.22, 95.05);
    p.white = xyz(95.05, 100.0, 108.9);
    p.black = xyz(0.09505, 0.1, 0.1089);
    return p;
}

XYZColour one(double systemGamma, RGBColour patch, signed char reflectBlack = 0, PrimaryColours p = display())
{
    XYZColour out{};
    GetIccProf3DLUTFromHLGSystemGamma(p, systemGamma, &patch, 1, reflectBlack, &out);
    return out;
}

void expectXYZ(const XYZColour& got, double X, double Y, double Z, double tol)
{
    EXPECT_NEAR(got.X, X, tol);
    EXPECT_NEAR(got.Y, Y, tol);
    EXPECT_NEAR(got.Z, Z, tol);
}

} // namespace

TEST(HLGTable, FollowsTheInverseOETFReferencePoints)
{
    EXPECT_EQ(LutHLG[0], 0.0);
    EXPECT_EQ(LutHLG[1023], 1.0);
    // Signal 0.5 is scene light 1/12: the two steps around it bracket it.
    EXPECT_LT(LutHLG[511], 1.0 / 12.0);
    EXPECT_GT(LutHLG[512], 1.0 / 12.0);
    EXPECT_NEAR(LutHLG[511], 1.0 / 12.0, 2e-4);
    // Signal 0.75 is scene light 0.264963; step 767 (signal 0.749756) is 0.264633.
    EXPECT_NEAR(hlgSceneLight(0.75), 0.264963, 1e-6);
    EXPECT_NEAR(LutHLG[767], 0.264633, 1e-6);
    for (int i : {1, 100, 511, 512, 700, 1000})
        EXPECT_NEAR(LutHLG[i], hlgSceneLight(i / 1023.0), 1e-10) << i;
}

TEST(HLG3DLUT, WhiteIsTheDisplayWhiteAtAnySystemGamma)
{
    for (double gamma : {1.0, 1.2, 1.5}) {
        const XYZColour w = one(gamma, {255, 255, 255});
        expectXYZ(w, 95.05, 100.0, 108.9, 1e-6);
        EXPECT_NEAR(w.x, 95.05 / 303.95, 1e-9);
        EXPECT_NEAR(w.y, 100.0 / 303.95, 1e-9);
    }
}

TEST(HLG3DLUT, OOTFAtSystemGammaOnePointTwo)
{
    // Grey at signal 128/255 (step 514): display light E^1.2 on each channel, the white's chromaticity.
    const double E = hlgSceneLight(514 / 1023.0);
    EXPECT_NEAR(E, 0.0841535, 1e-6);
    const XYZColour grey = one(1.2, {128, 128, 128});
    const double s = std::pow(E, 1.2);
    EXPECT_NEAR(s, 0.0512964, 1e-6);
    expectXYZ(grey, 95.05 * s, 100.0 * s, 108.9 * s, 1e-6);
    EXPECT_NEAR(grey.x, 95.05 / 303.95, 1e-9);

    // Full red: Ys = 0.2627 * 12, so the red channel's display light is 0.2627^0.2.
    const double r = std::pow(0.2627, 0.2);
    expectXYZ(one(1.2, {255, 0, 0}), 41.24 * r, 21.26 * r, 1.93 * r, 1e-3);
}

TEST(HLG3DLUT, SystemGammaOneIsTheSceneLight)
{
    const double E = hlgSceneLight(514 / 1023.0);
    expectXYZ(one(1.0, {128, 0, 0}), 41.24 * E, 21.26 * E, 1.93 * E, 1e-3);
    expectXYZ(one(1.0, {0, 255, 0}), 35.76, 71.52, 11.92, 1e-3);
}

TEST(HLG3DLUT, SystemGammaZeroNormalisesByTheSceneLuminance)
{
    // N = P = 1: R' = R / Ys = 1 / 0.2627 for full red.
    const double r = 1.0 / 0.2627;
    expectXYZ(one(0.0, {255, 0, 0}), 41.24 * r, 21.26 * r, 1.93 * r, 1e-2);
    // A grey of any level becomes the white divided by nothing: R' = G' = B' = 1.
    expectXYZ(one(0.0, {64, 64, 64}), 95.05, 100.0, 108.9, 1e-6);
}

TEST(HLG3DLUT, BlackWithAndWithoutReflectedBlack)
{
    struct Case {
        signed char reflect;
        double Y;
    } cases[] = {
        {0, 0.0},
        {1, 0.1}, // k = 0.1 / 100: scene light 0.012, display light 0.001 at gamma 1.0
        {2, 0.0}, // only 1 reflects the black
        {-1, 0.0},
    };
    for (const Case& c : cases) {
        const XYZColour k = one(1.0, {0, 0, 0}, c.reflect);
        EXPECT_NEAR(k.Y, c.Y, 1e-9) << int(c.reflect);
        if (c.Y == 0.0) {
            EXPECT_EQ(k.X, 0.0);
            EXPECT_EQ(k.Z, 0.0);
            // No light has no chromaticity of its own: the white's keeps the table finite.
            EXPECT_DOUBLE_EQ(k.x, 95.05 / (95.05 + 100.0 + 108.9));
            EXPECT_DOUBLE_EQ(k.y, 100.0 / (95.05 + 100.0 + 108.9));
        } else {
            EXPECT_NEAR(k.X, 0.09505, 1e-9);
            EXPECT_NEAR(k.x, 95.05 / 303.95, 1e-9);
        }
    }
    // At gamma 1.2 the lifted black is (0.001)^1.2 of the white.
    EXPECT_NEAR(one(1.2, {0, 0, 0}, 1).Y, 100.0 * std::pow(0.001, 1.2), 1e-9);
    // Full signal stays the white when the black is lifted.
    EXPECT_NEAR(one(1.2, {255, 255, 255}, 1).Y, 100.0, 1e-9);
}

TEST(HLG3DLUT, PrimariesWithoutAMatrixRaiseUnusableInputBeforeWriting)
{
    PrimaryColours same = display();
    same.green = same.red; // two identical primaries
    PrimaryColours dark = display();
    dark.white = colour{}; // no white chromaticity
    for (const PrimaryColours& p : {same, dark}) {
        RGBColour patches[2] = {{255, 255, 255}, {0, 0, 0}};
        XYZColour out[2];
        for (XYZColour& o : out)
            o = {-7, -7, -7, -7, -7};
        try {
            GetIccProf3DLUTFromHLGSystemGamma(p, 1.2, patches, 2, 0, out);
            ADD_FAILURE() << "no error";
        } catch (IccProfError e) {
            EXPECT_EQ(static_cast<int>(e), 5);
        }
        for (const XYZColour& o : out)
            EXPECT_EQ(o.X, -7);
    }
}

TEST(HLG3DLUT, OutOfRangeSignalsStayOnTheTableEnds)
{
    expectXYZ(one(1.2, {300, 1e9, 256}), 95.05, 100.0, 108.9, 1e-6);
    expectXYZ(one(1.2, {-5, -1e9, NAN}), 0.0, 0.0, 0.0, 0.0);
}

namespace {

struct Grid {
    int size[3] = {33, 33, 33};
    std::vector<RGBColour> patches;
    std::vector<XYZColour> out;

    explicit Grid(double gamma)
    {
        int count = 0;
        EXPECT_EQ(LIBVEMU_DevEmu_GetNumPatch(size, LIBVEMU_PATCHLIST_GRID, &count), 0);
        patches.resize(count);
        out.resize(count);
        EXPECT_EQ(LIBVEMU_DevEmu_GetPatchList(size, LIBVEMU_PATCHLIST_GRID, patches.data(), count), 0);
        GetIccProf3DLUTFromHLGSystemGamma(display(), gamma, patches.data(), count, 0, out.data());
    }
    static int index(int r, int g, int b) { return (r * 33 + g) * 33 + b; }
};

// The von Kries adaptation in the Bradford cone space from the white (Xw, Yw, Zw) to D50.
void bradfordToD50(double X, double Y, double Z, double Xw, double Yw, double Zw, double out[3])
{
    const double M[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    const double Mi[3][3] = {
        {0.9869929, -0.1470543, 0.1599627}, {0.4323053, 0.5183603, 0.0492912}, {-0.0085287, 0.0400428, 0.9684867}};
    auto cone = [&](double a, double b, double c, double o[3]) {
        for (int i = 0; i < 3; ++i)
            o[i] = M[i][0] * a + M[i][1] * b + M[i][2] * c;
    };
    double s[3], d[3], v[3];
    cone(Xw, Yw, Zw, s);
    cone(0.9642, 1.0, 0.8249, d);
    cone(X, Y, Z, v);
    for (int i = 0; i < 3; ++i)
        v[i] *= d[i] / s[i];
    for (int i = 0; i < 3; ++i)
        out[i] = Mi[i][0] * v[0] + Mi[i][1] * v[1] + Mi[i][2] * v[2];
}

} // namespace

TEST(HLG3DLUT, FollowsTheEmulationLibraryGridOrder)
{
    Grid grid(1.2);
    ASSERT_EQ(grid.out.size(), 35937u);
    for (int r : {0, 16, 32})
        for (int g : {0, 8, 32})
            for (int b : {0, 1, 31, 32}) {
                const int i = Grid::index(r, g, b);
                const RGBColour& p = grid.patches[i];
                EXPECT_EQ(p.R, std::round(r * 255.0 / 32));
                EXPECT_EQ(p.B, std::round(b * 255.0 / 32));
                const XYZColour alone = one(1.2, p);
                EXPECT_EQ(grid.out[i].X, alone.X) << i;
                EXPECT_EQ(grid.out[i].Y, alone.Y) << i;
                EXPECT_EQ(grid.out[i].Z, alone.Z) << i;
            }
    expectXYZ(grid.out.back(), 95.05, 100.0, 108.9, 1e-6);
    expectXYZ(grid.out[Grid::index(0, 0, 32)], 18.05 * std::pow(0.0593, 0.2), 7.22 * std::pow(0.0593, 0.2),
              95.05 * std::pow(0.0593, 0.2), 1e-2);
}

TEST(HLG3DLUT, AProfileWithTheTableEvaluatesToIt)
{
    Grid grid(1.2);
    PrimaryColours p = display();
    IccProfTRC curve;
    curve.gamma = 2.2;
    IccProfCreateOptionType option;
    const int32_t h =
        IccProf_CreateTWProfile(p.red, p.green, p.blue, p.white, p.black, curve, curve, curve, "HLG", option);
    ASSERT_NE(h, 0);
    EXPECT_EQ(LIBVEMU_DevEmu_AppendLUTBaseTag(h, grid.size, grid.size, nullptr, grid.size, grid.out.data(),
                                              static_cast<int>(grid.out.size())),
              0);
    twqz_test::TempDir dir;
    const std::string path = dir.file("hlg.icc");
    ASSERT_EQ(IccProfSave(h, path.c_str()), IccProfErrNone);
    IccProfClose(h);

    cmsHPROFILE icc = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(icc, nullptr);
    ASSERT_TRUE(cmsIsTag(icc, cmsSigAToB0Tag));
    cmsHPROFILE pcs = cmsCreateXYZProfile();
    cmsHTRANSFORM t = cmsCreateTransform(icc, TYPE_RGB_DBL, pcs, TYPE_XYZ_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(t, nullptr);

    // Neutral nodes: the display white becomes the D50 white, so a grey is D50 times its share of the white.
    for (int level : {0, 8, 16, 24, 32}) {
        const double in[3] = {level / 32.0, level / 32.0, level / 32.0};
        cmsCIEXYZ got;
        cmsDoTransform(t, in, &got, 1);
        const double share = grid.out[Grid::index(level, level, level)].Y / 100.0;
        EXPECT_NEAR(got.X, 0.9642 * share, 2e-3) << level;
        EXPECT_NEAR(got.Y, share, 2e-3) << level;
        EXPECT_NEAR(got.Z, 0.8249 * share, 2e-3) << level;
    }
    // A coloured node is its XYZ relative to the white, adapted from that white to D50 (Bradford).
    for (int node : {Grid::index(32, 0, 0), Grid::index(0, 32, 0), Grid::index(0, 0, 32), Grid::index(16, 24, 8)}) {
        const int r = node / (33 * 33), g = node / 33 % 33, b = node % 33;
        const double in[3] = {r / 32.0, g / 32.0, b / 32.0};
        cmsCIEXYZ got;
        cmsDoTransform(t, in, &got, 1);
        const XYZColour& o = grid.out[node];
        double want[3];
        bradfordToD50(o.X / 100.0, o.Y / 100.0, o.Z / 100.0, 0.9505, 1.0, 1.089, want);
        EXPECT_NEAR(got.X, want[0], 3e-3) << node;
        EXPECT_NEAR(got.Y, want[1], 3e-3) << node;
        EXPECT_NEAR(got.Z, want[2], 3e-3) << node;
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(pcs);
    cmsCloseProfile(icc);
}
