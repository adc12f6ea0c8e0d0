/*
 * Feeds hand-made EDID blocks through DetectScreens and checks the identity, native size and gamut
 * of the resulting screen. The fixture installs a fresh FakeDisplays for each test, and detectOne
 * replaces its content with a single display, so cases do not affect one another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "EdidBlock.h"
#include "FakeDisplays.h"
#include "vora/DetectScreens.h"

namespace {

class ScreenEdid : public ::testing::Test {
protected:
    void SetUp() override { fake_ = FakeDisplays::install(); }
    void TearDown() override { FakeDisplays::uninstall(); }

    vora::Screen detectOne(const std::optional<std::vector<std::uint8_t>>& edid)
    {
        // Drops the display of the previous case, so that the list holds exactly one.
        fake_->clear();
        FakeDisplays::Display d;
        d.bounds = {0, 0, 1920, 1200};
        d.edid = edid;
        fake_->add(5, d);
        auto screens = vora::DetectScreens();
        if (screens.size() != 1)
            throw std::runtime_error("expected one screen");
        return screens.front();
    }

    std::shared_ptr<FakeDisplays> fake_;
};

// Compares raw bytes, so it also covers the fields that the tests do not name; both sides start
// from memset.
bool allZero(const PrimaryColours& p)
{
    PrimaryColours zero;
    std::memset(&zero, 0, sizeof zero);
    return std::memcmp(&p, &zero, sizeof zero) == 0;
}

} // namespace

// Each case builds its block, detects it and compares the identity. Blocks without a serial
// descriptor and with number 0 give the serial "0", whereas no EDID at all gives an empty one.
TEST_F(ScreenEdid, IdentityReadFromHandMadeBlocks)
{
    struct Case {
        const char* name;
        std::function<std::optional<std::vector<std::uint8_t>>()> edid;
        std::string serial, product;
        bool hasEDID;
        unsigned long nativeWidth, nativeHeight;
    };
    // Wraps a block edit as a function returning the bytes, so a case lists only what differs from
    // an empty block with a valid header.
    auto block = [](std::function<void(EdidBlock&)> f) {
        return [f]() -> std::optional<std::vector<std::uint8_t>> {
            EdidBlock b;
            f(b);
            return b.bytes;
        };
    };
    // The serial cases pin the cut at eight characters, with the line feed and padding kept:
    // "12345", a line feed and two spaces. The numeric cases sit on both sides of the limit,
    // 99999999 and 100000000.
    const Case cases[] = {
        {"serial descriptor of ten characters", block([](EdidBlock& b) { b.descriptor(72, 0xFF, "ABCDEFGHIJ"); }),
         "ABCDEFGH", "", true, 0, 0},
        {"serial descriptor with line feed and padding",
         block([](EdidBlock& b) { b.descriptor(72, 0xFF, "12345\n       "); }), "12345\n  ", "", true, 0, 0},
        {"numeric serial without descriptor", block([](EdidBlock& b) { b.idSerial(1234567); }), "1234567", "", true, 0,
         0},
        {"numeric serial of nine digits", block([](EdidBlock& b) { b.idSerial(100000000); }), "0", "", true, 0, 0},
        {"largest numeric serial kept", block([](EdidBlock& b) { b.idSerial(99999999); }), "99999999", "", true, 0, 0},
        {"descriptor of another tag at 72 falls back to the number",
         block([](EdidBlock& b) { b.descriptor(72, 0xFC, "NAME\n").idSerial(42); }), "42", "", true, 0, 0},
        {"product up to its line feed",
         block([](EdidBlock& b) { b.descriptor(108, 0xFC, "RK122\n       ").idSerial(7); }), "7", "RK122", true, 0, 0},
        {"product without a line feed is empty", block([](EdidBlock& b) { b.descriptor(108, 0xFC, "ABCDEFGHIJKLM"); }),
         "0", "", true, 0, 0},
        {"product whatever the fourth descriptor's tag",
         block([](EdidBlock& b) { b.descriptor(108, 0xFE, "Other\n"); }), "0", "Other", true, 0, 0},
        {"native size of the first detailed timing", block([](EdidBlock& b) { b.native(3840, 2160); }), "0", "", true,
         3840, 2160},
        {"wrong header: identity read, no EDID flag",
         block([](EdidBlock& b) { b.descriptor(72, 0xFF, "S1\n").descriptor(108, 0xFC, "P1\n").brokenHeader(); }),
         "S1\n", "P1", false, 0, 0},
        {"no EDID", [] { return std::nullopt; }, "", "", false, 0, 0},
        {"EDID shorter than a base block",
         [] {
             EdidBlock b;
             b.descriptor(72, 0xFF, "SHORT\n").descriptor(108, 0xFC, "P\n").native(1920, 1080);
             // One byte short of a base block: the text and size written above must then be
             // ignored.
             b.bytes.resize(127);
             return std::optional<std::vector<std::uint8_t>>(b.bytes);
         },
         "", "", false, 0, 0},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, since all of them share the same checks.
        SCOPED_TRACE(c.name);
        vora::Screen s = detectOne(c.edid());
        EXPECT_EQ(s.getSerial(), c.serial);
        EXPECT_EQ(s.getProduct(), c.product);
        EXPECT_EQ(s.hasEDID(), c.hasEDID);
        EXPECT_EQ(s.getNativeWidth(), c.nativeWidth);
        EXPECT_EQ(s.getNativeHeight(), c.nativeHeight);
        // Without a valid header the gamut must stay untouched, even where the identity was read.
        if (!c.hasEDID) {
            EXPECT_TRUE(allZero(s.getGamut()));
        }
    }
}

// Checks the raw chromaticities first, then the luminances and the white point computed from them.
TEST_F(ScreenEdid, TenBitChromaticitiesAndTheGamutFromThem)
{
    // sRGB primaries and D65 to 10 bits: 655/1024 = 0.6396 ...
    const unsigned v[8] = {655, 338, 307, 614, 154, 61, 320, 337};
    EdidBlock b;
    b.chroma(v);
    for (int i = 0; i < 4; ++i) {
        // The indices 27, 29, 31 and 33 select red, green, blue and white, matching pairs of
        // entries in v.
        colour c = vora::Screen::getChromaFromEDID(b.bytes.data(), 27 + 2 * i);
        // Copied to locals because the record is packed and the macros take their arguments by
        // reference.
        double x = c.x, y = c.y, Y = c.Y, red = c.red;
        // Exact equality holds, as a 10-bit value divided by 1024 has an exact double.
        EXPECT_EQ(x, v[2 * i] / 1024.0) << i;
        EXPECT_EQ(y, v[2 * i + 1] / 1024.0) << i;
        EXPECT_EQ(Y, 0.0);
        EXPECT_EQ(red, 0.0);
    }

    PrimaryColours g = detectOne(b.bytes).getGamut();
    double rY = g.red.Y, gY = g.green.Y, bY = g.blue.Y, wY = g.white.Y;
    // The expected values are the sRGB luminance weights; the tolerance covers the rounding of the
    // primaries to 10 bits.
    EXPECT_NEAR(rY, 0.2126, 0.002);
    EXPECT_NEAR(gY, 0.7152, 0.002);
    EXPECT_NEAR(bY, 0.0722, 0.002);
    // The primaries together must give the white, whose Y is 1.
    EXPECT_NEAR(rY + gY + bY, 1.0, 1e-9);
    EXPECT_EQ(wY, 1.0);
    double wX = g.white.X, wZ = g.white.Z;
    // With Y = 1, X is x / y and Z is (1 - x - y) / y; the factor 1024 cancels out, leaving 320 /
    // 337 and 367 / 337.
    EXPECT_NEAR(wX, 320.0 / 337.0, 1e-9);
    EXPECT_NEAR(wZ, (1024.0 - 320 - 337) / 337.0, 1e-9);
    // The EDID carries no black point, so it keeps the zeros from the constructor.
    double kY = g.black.Y, kx = g.black.x;
    EXPECT_EQ(kY, 0.0);
    EXPECT_EQ(kx, 0.0);
}

TEST_F(ScreenEdid, GamutTheArithmeticRefusesKeepsItsChromaticities)
{
    // Equal primaries span no area, so the matrix cannot be solved and calcXYZ returns early.
    const unsigned v[8] = {400, 400, 400, 400, 400, 400, 320, 337}; // three equal primaries
    EdidBlock b;
    b.chroma(v);
    vora::Screen s = detectOne(b.bytes);
    EXPECT_TRUE(s.hasEDID());
    PrimaryColours g = s.getGamut();
    double x = g.red.x, Y = g.red.Y, wY = g.white.Y;
    // The chromaticity is still there, while the luminances of red and white were not set.
    EXPECT_EQ(x, 400 / 1024.0);
    EXPECT_EQ(Y, 0.0);
    EXPECT_EQ(wY, 0.0);
}
