/*
 * Tests the matrices between RGB and XYZ that are built from the chromaticities of three primaries
 * and a white. A matrix is known only by an opaque handle: a look-up creates it, other calls read
 * its elements or apply it, and a release ends its life. The tests follow that order, checking the
 * numbers first, then that unusable primaries create no handle and that a handle is refused once
 * released. A test that obtains a handle also releases it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "TestColours.h"
#include "huecalc/huecalc.h"

namespace {

// Reads the whole matrix of a handle.
void readMatrix(void* m, double out[3][3])
{
    // Rows are X, Y, Z and columns are red, green, blue for a matrix of direction 0. ASSERT_EQ
    // needs a function returning void, and on failure it leaves this helper only, not the calling
    // test.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(Colour_GetMatrixValue(&out[r][c], m, r, c), COLOUR_OK);
}

// The sRGB primaries and the D65 white. Y stays 0 because the matrix is worked out from x and y
// alone; the luminances are a result, not an input.
const colour kRed = xyYColour(0.64, 0.33, 0), kGreen = xyYColour(0.30, 0.60, 0), kBlue = xyYColour(0.15, 0.06, 0),
             kWhite = xyYColour(0.3127, 0.3290, 0);

} // namespace

TEST(PrimaryMatrix, SrgbPrimariesGiveTheTextbookMatrix)
{
    void* m = nullptr;
    ASSERT_EQ(Colour_GetMatrix(&m, 0, kRed, kGreen, kBlue, kWhite), COLOUR_OK);
    ASSERT_NE(m, nullptr);
    double v[3][3];
    readMatrix(m, v);
    // These values are rounded to four decimals, so they get a wider tolerance than the white
    // below, which the matrix must reproduce by construction.
    const double expected[3][3] = {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(v[r][c], expected[r][c], 1e-3) << r << "," << c;
    // R = G = B = 1 is the white with Y = 1.
    double X = 0, Y = 0, Z = 0;
    // Full drive on all channels sums each row. The Y row gives 0.2126 + 0.7152 + 0.0722 = 1, and
    // dividing by X + Y + Z brings back the chromaticity of the white.
    ASSERT_EQ(COLOUR_ConvUsingMatrix(&X, &Y, &Z, m, 1, 1, 1), COLOUR_OK);
    EXPECT_NEAR(Y, 1.0, 1e-12);
    EXPECT_NEAR(X / (X + Y + Z), 0.3127, 1e-12);
    EXPECT_NEAR(Y / (X + Y + Z), 0.3290, 1e-12);
    EXPECT_EQ(Colour_ReleaseMatrix(m), COLOUR_OK);
}

// One look-up takes colour records and the other bare x, y pairs. Given the same P3 primaries they
// must agree bit for bit, hence EXPECT_EQ on doubles.
TEST(PrimaryMatrix, BothLookUpsAgreeAndDirectionOneInverts)
{
    void* byColour = nullptr;
    void* byPairs = nullptr;
    void* inverse = nullptr;
    const colour p3r = xyYColour(0.68, 0.32, 0), p3g = xyYColour(0.265, 0.69, 0), p3b = xyYColour(0.15, 0.06, 0);
    ASSERT_EQ(Colour_GetMatrix(&byColour, 0, p3r, p3g, p3b, kWhite), COLOUR_OK);
    ASSERT_EQ(COLOUR_Get_hMatrix(&byPairs, 0, 0.68, 0.32, 0.265, 0.69, 0.15, 0.06, 0.3127, 0.3290), COLOUR_OK);
    ASSERT_EQ(COLOUR_Get_hMatrix(&inverse, 1, 0.68, 0.32, 0.265, 0.69, 0.15, 0.06, 0.3127, 0.3290), COLOUR_OK);
    double a[3][3], b[3][3];
    readMatrix(byColour, a);
    readMatrix(byPairs, b);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(a[r][c], b[r][c]);

    double X = 0, Y = 0, Z = 0, R = 0, G = 0, B = 0;
    // Three different channel values make a swapped channel or a transposed matrix visible; equal
    // values could hide it.
    ASSERT_EQ(COLOUR_ConvUsingMatrix(&X, &Y, &Z, byPairs, 0.2, 0.5, 0.9), COLOUR_OK);
    ASSERT_EQ(COLOUR_ConvUsingMatrix(&R, &G, &B, inverse, X, Y, Z), COLOUR_OK);
    EXPECT_NEAR(R, 0.2, 1e-12);
    EXPECT_NEAR(G, 0.5, 1e-12);
    EXPECT_NEAR(B, 0.9, 1e-12);
    // Each successful look-up needs its own release, even where two handles hold equal matrices.
    for (void* m : {byColour, byPairs, inverse})
        EXPECT_EQ(Colour_ReleaseMatrix(m), COLOUR_OK);
}

TEST(PrimaryMatrix, GamutFromChromaticitiesFillsLuminances)
{
    // What the EDID gamut completion does: Y of each primary from the Y row, white Y = 1.
    PrimaryColours p{};
    p.red = kRed;
    p.green = kGreen;
    p.blue = kBlue;
    p.white = kWhite;
    void* m = nullptr;
    ASSERT_EQ(Colour_GetMatrix(&m, 0, p.red, p.green, p.blue, p.white), COLOUR_OK);
    // Row 1 is the Y row, so its three elements are the luminances of the primaries, about 0.2126,
    // 0.7152 and 0.0722 here. They go straight into the records.
    ASSERT_EQ(Colour_GetMatrixValue(&p.red.Y, m, 1, 0), COLOUR_OK);
    ASSERT_EQ(Colour_GetMatrixValue(&p.green.Y, m, 1, 1), COLOUR_OK);
    ASSERT_EQ(Colour_GetMatrixValue(&p.blue.Y, m, 1, 2), COLOUR_OK);
    p.white.Y = 1.0;
    // Y has to be in place first, because X = x * Y / y and Z follows from it in the same way. For
    // red, X = 0.64 * 0.2126 / 0.33 = 0.412.
    for (colour* c : {&p.red, &p.green, &p.blue, &p.white})
        ASSERT_EQ(Colour_Yxy2XZ(c), COLOUR_OK);
    ASSERT_EQ(Colour_ReleaseMatrix(m), COLOUR_OK);
    // Light adds up, so the primaries together must give the white: 0.4124 + 0.3576 + 0.1805 =
    // 0.9505 = 0.3127 / 0.3290.
    EXPECT_NEAR(p.red.X + p.green.X + p.blue.X, p.white.X, 1e-12);
    EXPECT_NEAR(p.red.Z + p.green.Z + p.blue.Z, p.white.Z, 1e-12);
    const colour zero{};
    EXPECT_EQ(std::memcmp(&p.black, &zero, sizeof zero), 0);
}

TEST(PrimaryMatrix, UnusablePrimariesFailAndLeaveTheHandleAlone)
{
    // The eight numbers are x, y of red, green, blue and white, in the argument order of
    // COLOUR_Get_hMatrix.
    struct Case {
        const char* what;
        int direction;
        double v[8];
    };
    // A y of 0 would be a divisor, and primaries on one line, such as x = y, span no gamut and
    // make the system singular. The edge case is subtler: (0.47, 0.465) is the midpoint of red and
    // green, so blue gets no luminance. Its column is then zero and the matrix has no inverse.
    const Case cases[] = {
        {"red y 0", 0, {0.64, 0.0, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290}},
        {"green y 0", 0, {0.64, 0.33, 0.30, 0.0, 0.15, 0.06, 0.3127, 0.3290}},
        {"blue y 0", 0, {0.64, 0.33, 0.30, 0.60, 0.15, 0.0, 0.3127, 0.3290}},
        {"white y 0", 0, {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.0}},
        {"collinear primaries", 0, {0.2, 0.2, 0.3, 0.3, 0.4, 0.4, 0.3127, 0.3290}},
        {"two equal primaries", 0, {0.64, 0.33, 0.64, 0.33, 0.15, 0.06, 0.3127, 0.3290}},
        {"all zero", 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"not a number", 0, {NAN, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290}},
        {"white on an edge, inverse", 1, {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.47, 0.465}},
        {"unknown direction", 2, {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290}},
        {"negative direction", -1, {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290}},
    };
    for (const Case& c : cases) {
        // A non-null marker that is only compared, not dereferenced. It shows a handle set to null
        // on failure as well as one that was wrongly filled in.
        void* sentinel = reinterpret_cast<void*>(0x1);
        void* m = sentinel;
        const double* v = c.v;
        EXPECT_EQ(COLOUR_Get_hMatrix(&m, c.direction, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]),
                  COLOUR_ERR_BAD_ARGUMENT)
            << c.what;
        EXPECT_EQ(m, sentinel) << c.what;
        EXPECT_EQ(Colour_GetMatrix(&m, c.direction, xyYColour(v[0], v[1], 0), xyYColour(v[2], v[3], 0),
                                   xyYColour(v[4], v[5], 0), xyYColour(v[6], v[7], 0)),
                  COLOUR_ERR_BAD_ARGUMENT)
            << c.what;
        EXPECT_EQ(m, sentinel) << c.what;
    }
    EXPECT_EQ(Colour_GetMatrix(nullptr, 0, kRed, kGreen, kBlue, kWhite), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(COLOUR_Get_hMatrix(nullptr, 0, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290),
              COLOUR_ERR_BAD_ARGUMENT);
}

TEST(PrimaryMatrix, HandlesAreCheckedOnEveryUse)
{
    void* m = nullptr;
    ASSERT_EQ(Colour_GetMatrix(&m, 0, kRed, kGreen, kBlue, kWhite), COLOUR_OK);
    double v = -1, X = -1, Y = -1, Z = -1;
    // The indices tried lie just outside the valid range of 0 to 2, one on each side.
    EXPECT_EQ(Colour_GetMatrixValue(&v, m, 3, 0), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_GetMatrixValue(&v, m, 0, -1), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_GetMatrixValue(nullptr, m, 0, 0), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(COLOUR_ConvUsingMatrix(nullptr, &Y, &Z, m, 1, 1, 1), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(COLOUR_ConvUsingMatrix(&X, nullptr, &Z, m, 1, 1, 1), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(COLOUR_ConvUsingMatrix(&X, &Y, nullptr, m, 1, 1, 1), COLOUR_ERR_BAD_ARGUMENT);
    ASSERT_EQ(Colour_ReleaseMatrix(m), COLOUR_OK);

    // A released, null or foreign handle is refused, not read.
    int notAMatrix = 0;
    // After the release m still holds the old address. The int is smaller than a matrix, so a
    // handle has to be recognised by its address before anything behind it is read. Releasing m
    // again must fail as well.
    for (void* stale : {m, static_cast<void*>(nullptr), static_cast<void*>(&notAMatrix)}) {
        EXPECT_EQ(Colour_GetMatrixValue(&v, stale, 0, 0), COLOUR_ERR_BAD_ARGUMENT);
        EXPECT_EQ(COLOUR_ConvUsingMatrix(&X, &Y, &Z, stale, 1, 1, 1), COLOUR_ERR_BAD_ARGUMENT);
        EXPECT_EQ(Colour_ReleaseMatrix(stale), COLOUR_ERR_BAD_ARGUMENT);
    }
    // Still at the preset value after the bad indices and the bad handles alike.
    EXPECT_EQ(v, -1);
    EXPECT_EQ(X, -1);
}
