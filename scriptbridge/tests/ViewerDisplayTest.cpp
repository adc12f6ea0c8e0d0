// What the stand-in viewers show lands on the simulated display, where a sensor measures it.
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "sim/DisplayState.h"
#include "sim/Sensor.h"
#include "sim/World.h"
#include "twqz_test/ResultCodeAssert.h"
#include "ypl/YPL.h"

namespace {

using ViewerDisplay = BridgeFixture;

// Checks one pixel of display 1 channel by channel; the label tells several calls in one test
// apart when a channel differs.
void expectShown(twqz::sim::World& world, long x, long y, const twqz::sim::Vec3& rgb, const char* label)
{
    const twqz::sim::Vec3 shown = world.display(1)->colourAt(x, y);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(shown[k], rgb[k], 1e-9) << label << " channel " << k;
}

} // namespace

// Follows one document from creation through a fill to closing, comparing the sensor's readings
// with the dark display measured before the document exists.
TEST_F(ViewerDisplay, ACmykEditorDocumentIsMeasuredAtItsWindow)
{
    installApplication("Adobe Photoshop CC 2018", "Adobe Photoshop CC 2018");
    ASSERT_CODE(YPL_OK, YPLPhotoshopLaunchWithVersion(YPL_PHOTOSHOP_CC_2018));
    auto sensor = world_->sensor("SIM000001");
    const twqz::sim::Vec3 dark = sensor->measure();

    ASSERT_CODE(YPL_OK, YPLPhotoshopCreateDoc(400, 300, "Patch", 3));
    const twqz::sim::Vec3 paper = sensor->measure();
    expectShown(*world_, 960, 600, {1, 1, 1}, "new document");
    EXPECT_GT(paper[1], dark[1] + 50);

    ASSERT_CODE(YPL_OK, YPLPhotoshopFillColorWithCMYK(20, 40, 60, 10));
    // The expected values are (1 - ink) * (1 - black): 0.8 * 0.9 = 0.72, 0.6 * 0.9 = 0.54 and 0.4
    // * 0.9 = 0.36.
    expectShown(*world_, 960, 600, {0.72, 0.54, 0.36}, "filled");
    // The window is the document's size, centred on the main screen.
    expectShown(*world_, 761, 451, {0.72, 0.54, 0.36}, "inside corner");
    // A 400 by 300 window centred on (960, 600) starts at x = 760 and y = 450, so 761, 451 is just
    // inside and 759 just outside.
    expectShown(*world_, 759, 600, {0, 0, 0}, "left of it");
    const twqz::sim::Vec3 patch = sensor->measure();
    // The tolerance scales with the expected Y, so it stays relative to the patch's brightness.
    const twqz::sim::Vec3 expected = world_->displayXYZ(1, 960, 600);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(patch[k], expected[k], 1e-6 * expected[1]) << k;
    EXPECT_LT(patch[1], paper[1] * 0.6);

    ASSERT_CODE(YPL_OK, YPLPhotoshopCloseDoc());
    expectShown(*world_, 960, 600, {0, 0, 0}, "closed");
    EXPECT_NEAR(sensor->measure()[1], dark[1], 1e-9);
}

TEST_F(ViewerDisplay, AViewerDocumentShowsItsPageAtItsBounds)
{
    installApplication("Adobe Acrobat DC", "Adobe Acrobat");
    const std::string chart = documentFile("chart.pdf");
    // One colour stands for one page, which makes this a two-page document.
    host_->setPageColours(chart, {{1, 0, 0}, {0, 0.5, 1}});
    ASSERT_CODE(YPL_OK, YPLAcrobatLaunch("Adobe Acrobat"));
    ASSERT_CODE(YPL_OK, YPLAcrobatOpenDoc(chart.c_str()));
    ASSERT_CODE(YPL_OK, YPLAcrobatSetFrameDoc(800, 500, 300, 200));
    expectShown(*world_, 960, 600, {1, 0, 0}, "page 1");
    expectShown(*world_, 799, 600, {0, 0, 0}, "left of the window");
    // The frame is x, y, width and height: 800 + 300 = 1100 and 500 + 200 = 700, so the last pixel
    // inside is (1099, 699).
    expectShown(*world_, 1099, 699, {1, 0, 0}, "bottom right corner");

    ASSERT_CODE(YPL_OK, YPLAcrobatGotoNextPage());
    expectShown(*world_, 960, 600, {0, 0.5, 1}, "page 2");
    ASSERT_CODE(YPL_OK, YPLAcrobatGotoPage(1));
    expectShown(*world_, 960, 600, {1, 0, 0}, "page 1 again");
    // Page numbers count from 1, and the document has two pages, so page 3 is refused.
    EXPECT_CODE(YPL_E_FAILURE, YPLAcrobatGotoPage(3));

    ASSERT_CODE(YPL_OK, YPLAcrobatCloseDoc());
    expectShown(*world_, 960, 600, {0, 0, 0}, "closed");
}
