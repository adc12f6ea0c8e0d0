// The colour-patch window and the test-pattern chart, checked on the pixels of the simulated displays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "patch/TWPatchWindows.h"
#include "patch/TWTestPatternView.h"
#include "patch/libtwutilPatch.h"
#include "patch/tests/PatchWorld.h"

using twqz::appkit::DisplayPixels;
using twqz::appkit::RGB;

namespace {

RGB grey(double level) { return {level, level, level}; }

// Allows a tiny error in the level but none between the channels, so even a slight tint fails.
void expectLevel(const DisplayPixels& px, long x, long y, double level, const std::string& what)
{
    const RGB& c = px.at(x, y);
    EXPECT_NEAR(c[0], level, 1e-12) << what << " at " << x << "," << y;
    EXPECT_EQ(c[0], c[1]) << what;
    EXPECT_EQ(c[1], c[2]) << what;
}

} // namespace

// Both windows have ids global to the process. Releasing them here, before the base class ends the
// simulated displays, keeps a failed test from disturbing the next one.
class PatchWindows : public PatchWorld {
protected:
    ~PatchWindows() override
    {
        TW_ReleaseTestPattern();
        TW_ReleaseNativeColorPatch();
    }
};

// Walks the window through its life: show without a window, create, show, move to another screen,
// release. Creating and showing are separate steps, and nothing is drawn until the first show.
TEST_F(PatchWindows, ColourPatchIsACentredSquareOfTheScreen)
{
    colour c{};
    c.red = 0.25;
    c.green = 0.5;
    c.blue = 0.75;
    EXPECT_FALSE(TW_ShowNativeColorPatch(c)) << "no window yet";
    EXPECT_TRUE(world_->display(2)->patches().empty());

    EXPECT_FALSE(TW_CreateNativeColorPatch(99));
    ASSERT_TRUE(TW_CreateNativeColorPatch(2)); // 2560 x 1440
    EXPECT_TRUE(world_->display(2)->patches().empty()) << "created, not yet shown";
    ASSERT_TRUE(TW_ShowNativeColorPatch(c));

    // Side 1440 / 2.5 = 576, centred: columns 992..1567, rows 432..1007.
    auto px = windows_->readDisplay(2);
    const RGB shown{0.25, 0.5, 0.75};
    // Opposite corners of the square, followed by one pixel beyond each side. The left edge is
    // (2560 - 576) / 2 = 992 and the top edge (1440 - 576) / 2 = 432.
    EXPECT_EQ(px.at(992, 432), shown);
    EXPECT_EQ(px.at(1567, 1007), shown);
    EXPECT_EQ(px.at(991, 700), (RGB{0, 0, 0}));
    EXPECT_EQ(px.at(1568, 700), (RGB{0, 0, 0}));
    EXPECT_EQ(px.at(1280, 431), (RGB{0, 0, 0}));
    EXPECT_EQ(px.at(1280, 1008), (RGB{0, 0, 0}));
    // The same level as a topmost test pattern.
    EXPECT_EQ(windows_->level(g_PatchWindow), windows_->windowLevelForKey(13));

    // A second create moves the one window to the other screen.
    ASSERT_TRUE(TW_CreateNativeColorPatch(1));
    EXPECT_EQ(windows_->windows().size(), 1u);
    EXPECT_TRUE(world_->display(2)->patches().empty());
    // No show was called after the move, so the window has kept its last colour.
    EXPECT_EQ(windows_->readDisplay(1).at(960, 600), shown);

    EXPECT_TRUE(TW_ReleaseNativeColorPatch());
    EXPECT_TRUE(world_->display(1)->patches().empty());
    EXPECT_TRUE(windows_->windows().empty());
    EXPECT_TRUE(TW_ReleaseNativeColorPatch()) << "also without a window";
    EXPECT_FALSE(TW_ShowNativeColorPatch(c));
}

// The limit lies exactly at 0x1080: 0x107F is one below it and goes to the front end. The variable
// is set anew in every round and put back at its end.
TEST_F(PatchWindows, NativePatchDependsOnTheSystemVersion)
{
    const struct {
        const char* version;
        bool native;
    } cases[] = {{"0x1080", true}, {"0x107F", false}, {"0x1075", false}, {"0x10D0", true}};
    for (const auto& c : cases) {
        twqz_test::ScopedEnv version("TWQZ_SYSTEM_VERSION", c.version);
        EXPECT_EQ(TW_ShouldUseNativeColorPatch(), c.native) << c.version;
    }
}

// Checks the chart band by band at 1920 x 1200. The bands share the height as 200 + 650 + 200 +
// 150 = 1200 rows, which gives display rows 0 to 199, 200 to 849, 850 to 1049 and 1050 to 1199.
TEST_F(PatchWindows, TestPatternBandsAndSteps)
{
    ASSERT_TRUE(TW_CreateTestPattern(1, false)); // 1920 x 1200: t = 150, s = 200
    auto px = windows_->readDisplay(1);
    // Display rows count from the top; view row y is display row 1199 - y.
    // Top band (view 1000..1199): 12 steps 0, 4, ..., 44 of 160 columns each.
    for (int i = 0; i < 12; ++i) {
        // First and last column of each step: step 1 covers columns 160 to 319 at level 4 / 255.
        expectLevel(px, 160 * i, 0, 4.0 * i / 255, "dark steps");
        expectLevel(px, 160 * i + 159, 199, 4.0 * i / 255, "dark steps");
    }
    // Ramp (view 350..999): step i is level i, left edge int(7.5 i + 0.5).
    for (int i = 0; i < 256; ++i) {
        // A step is 1920 / 256 = 7.5 columns wide, so widths alternate: step 1 starts at int(8.0)
        // = 8, step 2 at int(15.5) = 15 and step 3 at 23.
        long left = static_cast<long>(7.5 * i + 0.5);
        expectLevel(px, left, 200, i / 255.0, "ramp");
        expectLevel(px, left, 849, i / 255.0, "ramp");
    }
    // View 150..349: 12 steps 211, 215, ..., 255.
    for (int i = 0; i < 12; ++i) {
        // Samples the middle of each step, on the first and last rows of the band.
        expectLevel(px, 160 * i + 80, 850, (211.0 + 4 * i) / 255, "light steps");
        expectLevel(px, 160 * i + 80, 1049, (211.0 + 4 * i) / 255, "light steps");
    }

    // Bottom band (view 0..149): logo panels in 128 grey around the gamma chart.
    expectLevel(px, 5, 1050, 128.0 / 255, "maker panel");
    expectLevel(px, 1915, 1199, 128.0 / 255, "product panel");
    // The chart's rows alternate from a white top row.
    expectLevel(px, 500, 1050, 1, "chart top row");
    // Even display rows are white and odd ones black; later checks beside the label bar rely on
    // this.
    expectLevel(px, 500, 1051, 0, "chart second row");
    expectLevel(px, 500, 1198, 1, "chart");
    expectLevel(px, 500, 1199, 0, "chart bottom row");

    // Gamma patches: F = 1920, v = 96, m = 48, g = 57, l = 26; column k starts at 480 + 48 + 19.5 + 96 k.
    for (int k = 0; k <= 8; ++k) {
        // Nine patches, from gamma 1.6 to 2.4 in steps of 0.1.
        double gamma = 1.6 + 0.1 * k;
        // Half of the 57 columns added to the left edge: for k = 0, 548 + 28 = 576, and for k = 8,
        // 1316 + 28 = 1344.
        long centre = std::lround(547.5 + 96 * k) + 28;
        // Alternating white and black rows give half of full light on average. A display of this
        // gamma gives the same light at level 0.5^(1 / gamma), about 0.73 for 2.2, so the matching
        // patch blends into the rows.
        expectLevel(px, centre, 1104, std::pow(0.5, 1 / gamma), "gamma square");
        expectLevel(px, centre, 1075, std::pow(0.125, 1 / gamma), "gamma edge above");
        expectLevel(px, centre, 1133, std::pow(0.125, 1 / gamma), "gamma edge below");
        // Rows 1076 to 1132 are the 57 rows of the square; the edge rows checked above lie
        // directly outside it.
        expectLevel(px, centre, 1076, std::pow(0.625, 1 / gamma), "gamma inner top");
        expectLevel(px, centre, 1132, std::pow(0.625, 1 / gamma), "gamma inner bottom");
    }
    // Label bar (528, 15, 864, 26) in 92 grey: rows 1159..1184.
    expectLevel(px, 528, 1159, 92.0 / 255, "label bar");
    // The last column is 528 + 864 - 1 = 1391. View rows 15 to 40 become display rows 1184 down to
    // 1159.
    expectLevel(px, 1391, 1184, 92.0 / 255, "label bar");
    expectLevel(px, 527, 1171, 0, "left of the label bar");
    expectLevel(px, 527, 1170, 1, "left of the label bar");

    auto texts = windows_->drawnTexts(g_TestPatternWindow);
    // One label for each gamma patch, in the same order.
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts.front().text, "1.6");
    EXPECT_EQ(texts.back().text, "2.4");
    for (const auto& t : texts) {
        EXPECT_EQ(t.colour, grey(1));
        // The limit below allows at most 20 / 1.25 = 16, so this bound shows that the font nearly
        // fills the space it has.
        EXPECT_GT(t.fontSize, 15.8);
        EXPECT_LE(t.fontSize * 1.25, 20.0 + 1e-9) << "ascender and x-height within 8 h2 / 5";
        EXPECT_DOUBLE_EQ(t.rect.width, 96);
    }
}

// A display number and the two logo images expected for its size.
struct LogoCase {
    unsigned display;
    const char* maker;
    const char* product;
};

// Takes the parameter through the interface class because PatchWindows already brings in the gtest
// base.
class TestPatternLogos : public PatchWindows, public ::testing::WithParamInterface<LogoCase> {};

// One screen size each: a chart is a few hundred rectangles on the display.
TEST_P(TestPatternLogos, FollowTheScreenSize)
{
    const LogoCase& c = GetParam();
    ASSERT_TRUE(TW_CreateTestPattern(c.display, false));
    auto px = windows_->readDisplay(c.display);
    long W = px.width, H = px.height;
    // Cut to an integer as the band height: 768 rows give 96.
    int t = static_cast<int>(H * 0.125);
    const struct {
        const char* name;
        double left;
    } panels[] = {{c.maker, 0}, {c.product, W * 0.75}};
    // Each panel is a quarter of the screen wide, the maker's at the left edge and the product's
    // from three quarters on.
    for (const auto& panel : panels) {
        auto logo = windows_->loadImage(windows_->imageResourcePath(panel.name));
        ASSERT_TRUE(logo.has_value()) << panel.name;
        // Centres the logo in its panel and cuts the result. On a 1920 screen the panel is 480
        // wide, so a logo 301 wide would leave 179 and start at int(89.5) = 89.
        long x = static_cast<long>(panel.left + static_cast<int>(W * 0.25 - logo->width) * 0.5);
        long y = static_cast<long>(static_cast<int>(t - logo->height) * 0.5);
        // The logo's corners, and the grey panel just outside them.
        long topRow = H - y - logo->height, bottomRow = H - 1 - y;
        // The image's pixels run from the top left to the bottom right, so a logo drawn upside
        // down would fail here.
        EXPECT_EQ(px.at(x, topRow), logo->pixels.front()) << panel.name;
        EXPECT_EQ(px.at(x + logo->width - 1, bottomRow), logo->pixels.back()) << panel.name;
        expectLevel(px, x - 1, bottomRow, 128.0 / 255, panel.name);
        expectLevel(px, x, bottomRow + 1, 128.0 / 255, panel.name);
    }
    ASSERT_TRUE(TW_ReleaseTestPattern());
    EXPECT_TRUE(world_->display(static_cast<int>(c.display))->patches().empty());
}

INSTANTIATE_TEST_SUITE_P(Screens, TestPatternLogos,
                         ::testing::Values(LogoCase{1, "VORA_WUXGA", "TW_WUXGA"}, // 1920 x 1200
                                           LogoCase{3, "VORA_UXGA", "TW_UXGA"},   // 1600 x 1200
                                           LogoCase{4, "VORA_SXGA", "TW_SXGA"},   // 1280 x 1024
                                           LogoCase{5, "VORA_UXGAp", "TW_UXGAp"}, // 1024 x 768
                                           LogoCase{6, "VORA_UXGAp", "TW_UXGAp"}  // 1200 x 1920
                                           ),
                         // Named by display: the default name prints the case's bytes,
                         // pointers included, which differ between runs.
                         [](const ::testing::TestParamInfo<LogoCase>& info) {
                             // Gives names such as Display3, which stay the same from run to run.
                             return "Display" + std::to_string(info.param.display);
                         });

// The width sets the type, with lower limits at 1920, 1600 and 1280. The last case is barely wider
// than high and still gets 3, as if both sides had been cut to 1920, so a square counts with the
// upright screens.
TEST(TestPatternView, ResolutionTypeEdges)
{
    const struct {
        double w, h;
        int type;
    } cases[] = {{1920, 1080, 4}, {1919, 1200, 2}, {1600, 900, 2},  {1599, 1200, 0},    {1280, 1024, 0},
                 {1279, 1024, 3}, {1200, 1200, 3}, {1080, 1920, 3}, {1920.9, 1920.5, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(TWTestPatternView::resolutionType(c.w, c.h), c.type) << c.w << " x " << c.h;
}

TEST_F(PatchWindows, MissingLogosLeaveGreyPanels)
{
    // Points the image lookup at the test's own directory, where the logos are not found. Creating
    // the chart must succeed all the same.
    twqz_test::ScopedEnv noResources("TWQZ_APPKIT_RESOURCES", dir_.path());
    ASSERT_TRUE(TW_CreateTestPattern(1, false));
    auto px = windows_->readDisplay(1);
    // The middle of the panel, (0 + 480) / 2 across, where a logo would otherwise cover the grey.
    expectLevel(px, 240, 1125, 128.0 / 255, "maker panel without logo");
    expectLevel(px, 1680, 1125, 128.0 / 255, "product panel without logo");
}

TEST_F(PatchWindows, OneTestPatternWindowMovedAndClosedByClickOnlyWhenTopmost)
{
    EXPECT_TRUE(TW_ReleaseTestPattern()) << "nothing to release";
    EXPECT_FALSE(TW_CreateTestPattern(42, true));
    EXPECT_TRUE(windows_->windows().empty());

    ASSERT_TRUE(TW_CreateTestPattern(4, false));
    // Creating again on another screen replaces the chart: one window remains and display 4 is
    // empty.
    ASSERT_TRUE(TW_CreateTestPattern(3, false));
    EXPECT_EQ(windows_->windows().size(), 1u);
    EXPECT_TRUE(world_->display(4)->patches().empty());
    EXPECT_FALSE(world_->display(3)->patches().empty());

    // Not topmost: a click does nothing.
    auto frame = windows_->frame(g_TestPatternWindow);
    // The click does land on the window, so the unchanged id below proves that the window ignored
    // it.
    ASSERT_TRUE(windows_->click(frame.x + 10, frame.y + 10));
    EXPECT_NE(g_TestPatternWindow, 0);

    // Given in top-left display coordinates: the rectangle of display 2.
    ASSERT_TRUE(TW_CreateTestPatternPbyP(OVFrameScreenBounds{1920, 0, 2560, 1440}, true));
    frame = windows_->frame(g_TestPatternWindow);
    EXPECT_DOUBLE_EQ(frame.x, 1920);
    // Window coordinates count upwards from the bottom of the main screen, which is 1200 high:
    // 1200 - (0 + 1440) = -240.
    EXPECT_DOUBLE_EQ(frame.y, 1200 - 1440);
    EXPECT_DOUBLE_EQ(frame.height, 1440);
    EXPECT_EQ(windows_->level(g_TestPatternWindow), windows_->windowLevelForKey(13));
    expectLevel(windows_->readDisplay(2), 0, 0, 0, "dark steps on display 2");

    ASSERT_TRUE(windows_->click(frame.x + 10, frame.y + 10));
    // Closing by click must clear the global id as well, or later calls would use a window that is
    // gone.
    EXPECT_EQ(g_TestPatternWindow, 0);
    EXPECT_TRUE(windows_->windows().empty());
    EXPECT_TRUE(world_->display(2)->patches().empty());
}

TEST_F(PatchWindows, NumbersInTheUsersLocale)
{
    // Fixes the locale, since the separators would otherwise depend on the machine running the
    // test.
    twqz_test::ScopedEnv locale("LC_ALL", "C");
    EXPECT_EQ(GetLocalizedStringFromNumber(1.6, "#,##0.0"), "1.6");
    EXPECT_EQ(GetLocalizedStringFromNumber(2.0000001, "#,##0.0"), "2.0");
    EXPECT_EQ(GetLocalizedStringFromNumber(1234.56, "#,##0.0"), "1,234.6");
    // Rounds to zero, and the minus sign is dropped with it.
    EXPECT_EQ(GetLocalizedStringFromNumber(-0.04, "#,##0.0"), "0.0");
}
