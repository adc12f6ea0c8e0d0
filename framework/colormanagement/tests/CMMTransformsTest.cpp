/*
 * Checks colour transforms built from profile files: a two-profile chain, a proofing chain, and
 * chains that must be refused with a null handle. A handle from either create function goes to
 * CMMTransformColors and is released with CMMDeleteTransform. The expected numbers follow the sRGB
 * curve into linear light.
 */
#include "CMMFixture.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ColorManagement.h"

using CMMTransforms = CMMFixture;

namespace {

colour rgb(double r, double g, double b)
{
    colour c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

} // namespace

TEST_F(CMMTransforms, SRGBToLinearLightGivesTheTextbookValues)
{
    std::string s = srgb("srgb.icc"), l = linear("linear.icc");
    const char* paths[2] = {s.c_str(), l.c_str()};
    vora::CMMRenderingIntent intents[2] = {1, 1};
    void* t = vora::CMMCreateTransform(0, paths, intents, 2);
    ASSERT_NE(t, nullptr);

    // sRGB 0.5 is 0.2140 in linear light, 0.04045 sits at the end of the straight segment (0.00313).
    colour in[3] = {rgb(0.5, 1.0, 0.0), rgb(0.04045, 0.2, 0.8), rgb(1, 1, 1)};
    colour out[3];
    for (auto& o : out) {
        // The other fields get distinct values so that the last loop can show the transform leaves
        // them alone.
        o = colour{};
        o.X = 7;
        o.Y = 8;
        o.Z = 9;
        o.x = 0.25;
        o.L = 50;
        o.colourTemperature = 6500;
    }
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMTransformColors(t, in, out, 3));
    EXPECT_NEAR(out[0].red, 0.2140, 0.002);
    EXPECT_NEAR(out[0].green, 1.0, 0.002);
    EXPECT_NEAR(out[0].blue, 0.0, 0.002);
    EXPECT_NEAR(out[1].red, 0.00313, 0.002);
    // Above the straight segment the curve is ((v + 0.055) / 1.055) ^ 2.4, so 0.2 gives 0.0331 and
    // 0.8 gives 0.6038.
    EXPECT_NEAR(out[1].green, 0.0331, 0.002);
    EXPECT_NEAR(out[1].blue, 0.6038, 0.002);
    EXPECT_NEAR(out[2].red, 1.0, 0.002);
    for (const auto& o : out) {
        double X = o.X, Y = o.Y, Z = o.Z, x = o.x, L = o.L; // copies of the packed fields
        EXPECT_EQ(X, 7);
        EXPECT_EQ(Y, 8);
        EXPECT_EQ(Z, 9);
        EXPECT_EQ(x, 0.25);
        EXPECT_EQ(L, 50);
        EXPECT_EQ(o.colourTemperature, 6500u);
    }
    vora::CMMDeleteTransform(t);
    vora::CMMDeleteTransform(nullptr);
}

TEST_F(CMMTransforms, ProofingChainAndRefusedChains)
{
    std::string s = srgb("srgb.icc"), l = linear("linear.icc");
    // The second path is the output profile: 0.5 must come out as 0.2140, whereas ending in the
    // third path, sRGB again, would bring back 0.5. The 'appl' signature does not stop the
    // transform from being created.
    void* proof = vora::CMMCreateProofingTransform(0x6170706Cu, s.c_str(), l.c_str(), s.c_str(), 0, 1);
    ASSERT_NE(proof, nullptr);
    colour in = rgb(0.5, 0.5, 0.5), out = colour{};
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMTransformColors(proof, &in, &out, 1));
    EXPECT_NEAR(out.red, 0.2140, 0.003);
    vora::CMMDeleteTransform(proof);

    std::string missing = dir_.file("missing.icc"), longPath = "/" + std::string(300, 'a') + ".icc";
    vora::CMMRenderingIntent intents[2] = {0, 0};
    const char* withMissing[2] = {s.c_str(), missing.c_str()};
    const char* withLong[2] = {s.c_str(), longPath.c_str()};
    const char* one[1] = {s.c_str()};
    EXPECT_EQ(vora::CMMCreateTransform(0, withMissing, intents, 2), nullptr);
    EXPECT_EQ(vora::CMMCreateTransform(0, withLong, intents, 2), nullptr);
    // One profile has no destination to convert to, so a chain needs at least two.
    EXPECT_EQ(vora::CMMCreateTransform(0, one, intents, 1), nullptr);
    EXPECT_EQ(vora::CMMCreateTransform(0, nullptr, intents, 2), nullptr);
    EXPECT_CODE(vora::kErrorGeneral, vora::CMMTransformColors(nullptr, &in, &out, 1));
}
