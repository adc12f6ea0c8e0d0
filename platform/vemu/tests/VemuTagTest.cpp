// Device-model tags added to open profiles, evaluated back through LittleCMS.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <lcms2.h>

#include "VemuTestProfiles.h"
#include "profilekit/ProfileKit.h"
#include "twqz_test/TempDir.h"
#include "vemu/LibVemu.h"

namespace {

// Measures a synthetic display on the library's own patch list, appends LUT and matrix tags built
// from those readings to an open profile, and compares what comes back with values worked out
// directly from the readings. Each profile is saved and closed first, then reopened from its file,
// so the checks see what was written and not what was held in memory. The readings must stay in
// patch list order, because the tests find a node, and the white, by index. The last test makes
// only refused calls and then looks at the same open profile.
const int kGrid[3] = {33, 33, 33};

// A display: sRGB primaries, gamma 2.2, 100 cd/m2 white, a black of 0.2 cd/m2.
XYZColour display(double R, double G, double B)
{
    const double r = std::pow(R / 255, 2.2), g = std::pow(G / 255, 2.2), b = std::pow(B / 255, 2.2);
    XYZColour c{};
    // The black is added in the white's own proportions, 0.9505 : 1 : 1.089, so it lifts the
    // luminance without shifting the hue of the greys. Full drive therefore reads Y = 100.2, not
    // 100.
    c.X = 100 * (0.4124 * r + 0.3576 * g + 0.1805 * b) + 0.2 * 0.9505;
    c.Y = 100 * (0.2126 * r + 0.7152 * g + 0.0722 * b) + 0.2;
    c.Z = 100 * (0.0193 * r + 0.1192 * g + 0.9505 * b) + 0.2 * 1.089;
    return c;
}

std::vector<XYZColour> measureGrid(const int grid[3])
{
    int count = 0;
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumPatch(grid, 0, &count), LIBVEMU_OK);
    std::vector<RGBColour> patches(static_cast<size_t>(count));
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchList(grid, 0, patches.data(), count), LIBVEMU_OK);
    std::vector<XYZColour> xyz;
    for (const RGBColour& p : patches)
        xyz.push_back(display(p.R, p.G, p.B));
    return xyz;
}

using vemutest::displayProfile;
using Engine = vemutest::ProfileEngine;

// The PCS value a measurement stands for: relative to the white, adapted to D50.
cmsCIEXYZ expectedPcs(const XYZColour& c, const XYZColour& white)
{
    // A 3x3 matrix in row order that carries this white to D50; it depends on the white alone, so
    // it is the same for each patch of a measurement.
    double m[9];
    EXPECT_EQ(IccProfGetChromaticAdaptationTransformsByBradford(white.X, white.Y, white.Z, m), IccProfErrNone);
    // Only the white's luminance divides, so the white lands on Y = 1 and the black stays in the
    // result at 0.2 / 100.2, about 0.002.
    const double x = c.X / white.Y, y = c.Y / white.Y, z = c.Z / white.Y;
    return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z, m[6] * x + m[7] * y + m[8] * z};
}

} // namespace

TEST(VemuLutTag, ThirtyThreeGridEvaluatesThroughTheEngineToTheMeasuredValues)
{
    const std::vector<XYZColour> xyz = measureGrid(kGrid);
    ASSERT_EQ(xyz.size(), 35937u);
    // Red, green and blue all end at 255 in the last patch, so the last reading is the white.
    const XYZColour white = xyz.back();
    for (double version : {2.2, 4.2}) {
        SCOPED_TRACE(version);
        twqz_test::TempDir dir;
        const std::string path = dir.file("hlg.icc");
        const int32_t h = displayProfile(version);
        ASSERT_EQ(LIBVEMU_DevEmu_AppendLUTBaseTag(h, kGrid, kGrid, nullptr, kGrid, xyz.data(), 35937), LIBVEMU_OK);
        // No tone measurements are passed, so the curves checked further down can come only from
        // the grid readings.
        ASSERT_EQ(LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(h, 0, kGrid, xyz.data(), 35937, nullptr, 0),
                  LIBVEMU_OK);
        ASSERT_EQ(IccProfSave(h, path.c_str()), IccProfErrNone);
        ASSERT_EQ(IccProfClose(h), IccProfErrNone);

        Engine e(path);
        ASSERT_NE(e.profile(), nullptr);
        ASSERT_TRUE(cmsIsTag(e.profile(), cmsSigAToB0Tag));
        ASSERT_TRUE(cmsIsTag(e.profile(), cmsSigBToA0Tag));
        cmsHTRANSFORM t = e.toPcs();
        ASSERT_NE(t, nullptr);
        std::vector<double> rgb;
        // Same nesting as the patch list, red slowest, so out[i] below belongs to xyz[i]. The
        // inputs are exact node positions, r / 32, which keeps interpolation between nodes out of
        // the comparison.
        for (int r = 0; r < 33; ++r)
            for (int g = 0; g < 33; ++g)
                for (int b = 0; b < 33; ++b) {
                    rgb.push_back(r / 32.0);
                    rgb.push_back(g / 32.0);
                    rgb.push_back(b / 32.0);
                }
        std::vector<cmsCIEXYZ> out(35937);
        cmsDoTransform(t, rgb.data(), out.data(), 35937);
        cmsDeleteTransform(t);
        double worst = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const cmsCIEXYZ want = expectedPcs(xyz[i], white);
            worst = std::max(
                {worst, std::fabs(out[i].X - want.X), std::fabs(out[i].Y - want.Y), std::fabs(out[i].Z - want.Z)});
        }
        // A 16-bit XYZ table steps by 1 / 32768, about 0.00003, so the limit leaves room for about
        // three steps of rounding.
        EXPECT_LT(worst, 1e-4);
        EXPECT_NEAR(out.back().Y, 1.0, 1e-4);

        // Back from the PCS: colours inside the gamut come back to their device values.
        cmsHTRANSFORM back = e.fromPcs();
        ASSERT_NE(back, nullptr);
        for (double v : {0.2, 0.45, 0.7}) {
            const double dev[3] = {v, 1.0 - v, 0.5};
            const cmsCIEXYZ pcs = expectedPcs(display(dev[0] * 255, dev[1] * 255, dev[2] * 255), white);
            double got[3];
            cmsDoTransform(back, &pcs, got, 1);
            // Patch levels are whole numbers: node 1 is measured at 8 / 255 = 0.0314 but sits at 1
            // / 32 = 0.03125 in the table. That shift is at most 0.5 / 255, about 0.002, and must
            // fit in the tolerance along with the inverse table's interpolation.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], dev[c], 0.005) << v << " " << c;
        }
        cmsDeleteTransform(back);

        // The matrix model: colorants making up D50, tone curves from the ramps.
        int32_t r = 0;
        ASSERT_EQ(IccProfOpen(path.c_str(), &r), IccProfErrNone);
        double sum[3] = {0, 0, 0};
        using Getter = IccProfError (*)(int32_t, double*, double*, double*);
        // The casts give the three functions one common type, which the braced list needs to be
        // deduced.
        for (Getter get : {Getter(IccProfGetRedXYZtag), Getter(IccProfGetGreenXYZtag), Getter(IccProfGetBlueXYZtag)}) {
            double X, Y, Z;
            ASSERT_EQ(get(r, &X, &Y, &Z), IccProfErrNone);
            sum[0] += X;
            sum[1] += Y;
            sum[2] += Z;
        }
        // These are the D50 white's X, Y and Z: full red, green and blue together must give the
        // PCS white.
        EXPECT_NEAR(sum[0], 0.9642, 2e-4);
        EXPECT_NEAR(sum[1], 1.0, 2e-4);
        EXPECT_NEAR(sum[2], 0.8249, 2e-4);
        int32_t count = 0;
        uint32_t type = 0;
        ASSERT_EQ(IccProfGetGreenTRCtagInfo(r, &count, &type), IccProfErrNone);
        // The curve has 256 entries although the grid has only 33 nodes on the green axis, so most
        // entries lie between measured levels.
        ASSERT_EQ(count, 256);
        std::vector<double> curve(256);
        ASSERT_EQ(IccProfGetGreenTRCtagEntries(r, curve.data()), IccProfErrNone);
        // The display's black is above zero, yet the curve must start at exactly 0: the black is
        // taken out and the ramp scaled to its own top.
        EXPECT_EQ(curve.front(), 0.0);
        EXPECT_EQ(curve.back(), 1.0);
        for (size_t i = 1; i < curve.size(); ++i)
            ASSERT_GE(curve[i], curve[i - 1]);
        // Level 128 is a measured one, node 16 at 127.5 rounded up, and the power law gives about
        // 0.22 there.
        EXPECT_NEAR(curve[128], std::pow(128 / 255.0, 2.2), 0.01);
        IccProfClose(r);

        // The external dump tool is an extra check, run only on the version 2 profile and only
        // where the shell finds it.
        if (version < 4.0 && std::system("command -v iccdump >/dev/null 2>&1") == 0) {
            const std::string cmd = "iccdump -v 1 '" + path + "' >/dev/null 2>&1";
            EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
    }
}

TEST(VemuLutTag, SmallerTagGridIsSampledFromTheMeasuredGrid)
{
    const std::vector<XYZColour> xyz = measureGrid(kGrid);
    const int a[3] = {17, 17, 17}, b[3] = {9, 9, 9};
    twqz_test::TempDir dir;
    const std::string path = dir.file("small.icc");
    const int32_t h = displayProfile(4.2);
    ASSERT_EQ(LIBVEMU_DevEmu_AppendLUTBaseTag(h, a, b, nullptr, kGrid, xyz.data(), 35937), LIBVEMU_OK);
    ASSERT_EQ(IccProfSave(h, path.c_str()), IccProfErrNone);
    IccProfClose(h);
    Engine e(path);
    ASSERT_NE(e.profile(), nullptr);
    cmsHTRANSFORM t = e.toPcs();
    ASSERT_NE(t, nullptr);
    // Node i of the 17-point tag sits on node 2i of the measured grid.
    for (int i : {0, 5, 11, 16}) {
        const double in[3] = {i / 16.0, (16 - i) / 16.0, 0.5};
        cmsCIEXYZ out;
        cmsDoTransform(t, in, &out, 1);
        // For i = 5 the input is (0.3125, 0.6875, 0.5), which is measured node (10, 22, 16), at
        // index (10 * 33 + 22) * 33 + 16 = 11632.
        const cmsCIEXYZ want = expectedPcs(xyz[(size_t(2 * i) * 33 + size_t(32 - 2 * i)) * 33 + 16], xyz.back());
        EXPECT_NEAR(out.X, want.X, 1e-4) << i;
        EXPECT_NEAR(out.Y, want.Y, 1e-4) << i;
        EXPECT_NEAR(out.Z, want.Z, 1e-4) << i;
    }
    cmsDeleteTransform(t);
}

TEST(VemuLutTag, BadArgumentsAreRefusedAndLeaveTheProfileAlone)
{
    const std::vector<XYZColour> xyz = measureGrid(kGrid);
    std::vector<XYZColour> dark = xyz;
    // The readings are divided by the white's luminance, so a white with Y = 0 has no relative
    // values.
    dark.back().Y = 0;
    const int32_t h = displayProfile(2.2);
    int32_t closed = 0;
    // Creating and closing a profile yields a handle number that was once valid, a different case
    // from handle 0.
    ASSERT_EQ(IccProfCreate(&closed), IccProfErrNone);
    ASSERT_EQ(IccProfClose(closed), IccProfErrNone);
    const int unequal[3] = {33, 33, 17}, tooBig[3] = {66, 66, 66}, one[3] = {1, 1, 1};
    int reserved = 0;
    struct Case {
        const char* name;
        int32_t result;
    };
    // The calls run here, in order, while the array is being filled; the loop below only compares
    // their results. Nearly all share the one open profile, so a tag left behind by a refused
    // matrix call would still be there for the checks at the end.
    const Case cases[] = {
        {"closed handle", LIBVEMU_DevEmu_AppendLUTBaseTag(closed, kGrid, kGrid, nullptr, kGrid, xyz.data(), 35937)},
        {"handle 0", LIBVEMU_DevEmu_AppendLUTBaseTag(0, kGrid, kGrid, nullptr, kGrid, xyz.data(), 35937)},
        {"reserved set", LIBVEMU_DevEmu_AppendLUTBaseTag(h, kGrid, kGrid, &reserved, kGrid, xyz.data(), 35937)},
        {"unequal tag grid", LIBVEMU_DevEmu_AppendLUTBaseTag(h, unequal, kGrid, nullptr, kGrid, xyz.data(), 35937)},
        {"tag grid too big", LIBVEMU_DevEmu_AppendLUTBaseTag(h, kGrid, tooBig, nullptr, kGrid, xyz.data(), 35937)},
        {"grid of one", LIBVEMU_DevEmu_AppendLUTBaseTag(h, one, kGrid, nullptr, kGrid, xyz.data(), 35937)},
        {"null grid", LIBVEMU_DevEmu_AppendLUTBaseTag(h, nullptr, kGrid, nullptr, kGrid, xyz.data(), 35937)},
        {"count mismatch", LIBVEMU_DevEmu_AppendLUTBaseTag(h, kGrid, kGrid, nullptr, kGrid, xyz.data(), 35936)},
        {"no measurements", LIBVEMU_DevEmu_AppendLUTBaseTag(h, kGrid, kGrid, nullptr, kGrid, nullptr, 35937)},
        {"white without luminance",
         LIBVEMU_DevEmu_AppendLUTBaseTag(h, kGrid, kGrid, nullptr, kGrid, dark.data(), 35937)},
        {"matrix closed handle",
         LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(closed, 0, kGrid, xyz.data(), 35937, nullptr, 0)},
        {"matrix type 4", LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(h, 4, nullptr, xyz.data(), 35937, nullptr, 0)},
        {"matrix null grid",
         LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(h, 0, nullptr, xyz.data(), 35937, nullptr, 0)},
        {"matrix count mismatch",
         LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(h, 0, kGrid, xyz.data(), 100, nullptr, 0)},
        {"matrix dark primaries", LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(
                                      h, 0, kGrid, std::vector<XYZColour>(35937).data(), 35937, nullptr, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, LIBVEMU_ERR_BAD_ARGUMENT) << c.name;
    int32_t n = 0;
    uint32_t type = 0;
    // Tag not found, and not a handle error, also shows that the profile is still open and usable
    // after the refusals.
    EXPECT_EQ(IccProfGetRedTRCtagInfo(h, &n, &type), IccProfErrTagNotFound);
    double X, Y, Z;
    EXPECT_EQ(IccProfGetRedXYZtag(h, &X, &Y, &Z), IccProfErrTagNotFound);
    IccProfClose(h);
}
