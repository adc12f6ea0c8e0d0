#include "CalJobFixture.h"

#include <cmath>

#include "dxc/DxCtrl.h"
#include "sim/Hooks.h"
#include "sim/World.h"
#include "vora/ColorManagement.h"
#include "vora/OSUtilities.h"

TEST_F(CalJob, PlainMonitorRunReportsEveryItem)
{
    CalRequest r;
    const Completion c = run(r);
    EXPECT_EQ(startReplies(), std::vector<int32_t>{0});
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.left, 0u);
    EXPECT_EQ(c.product, kPlainP);
    EXPECT_EQ(c.serialPart, "001");
    EXPECT_EQ(c.brightnessText, "120.000000\n");
    EXPECT_EQ(c.deviceId, 1);
    EXPECT_NEAR(c.whiteLuminance, c.measured[3][1], 1e-6);
    EXPECT_NEAR(c.measured[3][1], 120.0, 2.0);
    EXPECT_EQ(c.lut[0].size(), 256u);
    EXPECT_EQ(c.usageLowAgain, c.usageLow);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.hue[i], r.hue[i]);
        EXPECT_EQ(c.saturation[i], r.saturation[i]);
    }
    for (double v : c.correlation)
        EXPECT_EQ(v, 0.0) << "no built-in sensor correlation for the base engine";
    EXPECT_FALSE(vora::IsSystemUIHidden());
}

TEST_F(CalJob, FrontSensorRunWithSelfCorrectionTarget)
{
    CalRequest r;
    r.sensor = "304";
    r.serial = kFrontS;
    r.product = kFrontP;
    r.display = "2";
    r.withLightness = true;
    r.selfCorrection = 1;
    const Completion c = run(r);
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.left, 0u);
    EXPECT_EQ(c.deviceId, 304);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c.lightness[i], r.lightness[i]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.selfCorrection[i], 0.0) << "the front-sensor engine measures no self-correction target";
        EXPECT_EQ(c.correlation[i], 0.0) << "nor a correlation target";
    }
}

TEST_F(CalJob, LibraryRun)
{
    CalRequest r;
    r.sensor = "158";
    r.serial = kLibS;
    r.product = kLibP;
    r.display = "1";
    const Completion c = run(r);
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.left, 0u);
    EXPECT_EQ(c.deviceId, 158);
    EXPECT_GT(c.lut[0].size(), 0u);
    EXPECT_NEAR(c.measured[3][1], 120.0, 2.0);
}
