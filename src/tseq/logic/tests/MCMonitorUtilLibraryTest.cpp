/*
 * Runs the MC monitor functions through the real control library against a simulated monitor, so a
 * value written in a test is read back from simulated device state and not from a scripted answer.
 * The fixture installs the world first and then makes the library search again, because a monitor
 * can only be found in a world that is already in place. Waits are taken from the world's clock,
 * which lets a test compare exact settle times.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCToneCurve.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

namespace {

// One preset-mode monitor in virtual time, reached through the monitor-control library.
twqz_test::WorldBuilder world()
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::libraryMonitor("40000001").seed(1);
    b.modelOf("RK120")
        .primaries("0.6800 0.3150", "0.2650 0.6900", "0.1500 0.0550", "0.3130 0.3290")
        .luminance("0 50 100", "30 230 520")
        .removeFeatures("6ColorsHue 6ColorsSaturation MaxCandela SystemChromaticity ColorPatch");
    return b;
}

const char* const S = "40000001";
const char* const P = "RK120";

class MonitorUtilLibraryTest : public ::testing::Test {
protected:
    MonitorUtilLibraryTest()
    {
        world_ = sim_.install(world());
        // Releasing first drops what an earlier test left in the library.
        DxCtrlRelease();
        DxCtrlFind(nullptr, 0);
        // The waits are cleared last, so a test's exact comparison sees only its own.
        world_->clock().clearWaits();
    }
    ~MonitorUtilLibraryTest() override { DxCtrlRelease(); }

    twqz_test::TestWorld sim_;
    std::shared_ptr<twqz::sim::World> world_;
};

TEST_F(MonitorUtilLibraryTest, LUTsGoToTheMonitorAndComeBack)
{
    std::vector<double> lut(1024);
    // Entry 500 is 500 / 1000 = 0.5, and entries 1000 to 1023 are clipped to 1.0.
    for (size_t i = 0; i < lut.size(); ++i)
        lut[i] = std::min(1.0, static_cast<double>(i) / 1000.0);
    MCSetLUT(S, P, lut);

    std::vector<double> r(1024), g(1024), b(1024);
    MCGetLUT(S, P, r, g, b, true);
    ASSERT_EQ(r.size(), 1024u);
    EXPECT_NEAR(r[500], 0.5, 1e-3);
    EXPECT_NEAR(b[1023], 1.0, 1e-9); // the clipping marker reads back as 1

    EXPECT_THROW(MCSetLUT(S, P, std::vector<double>(512, 0.5)), dxerror_exception);
}

TEST_F(MonitorUtilLibraryTest, ColourMatrixAtTheMiddleIndex)
{
    EXPECT_EQ(MCGetColorMatrixIndex(S, P), 1);
    const double values[9] = {0.9, 0.05, 0.05, 0.0, 1.0, 0.0, 0.02, 0.0, 0.98};
    MCSetColorMatrix(S, P, matrixtmp<double>(values, 3, 3));
    double back[9] = {};
    MCGetColorMatrix(S, P).copyToArray(back, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(back[i], values[i], 1e-3) << i;
    MCResetColorMatrix(S, P);
    MCGetColorMatrix(S, P).copyToArray(back, 9);
    EXPECT_NEAR(back[0], 1.0, 1e-9);
    EXPECT_NEAR(back[1], 0.0, 1e-9);
}

TEST_F(MonitorUtilLibraryTest, BrightnessStepsAndTheSettleWaitsOfThe3DLUTReset)
{
    const long max = MCGetMaxBrightnessRaw(S, P);
    const long min = MCGetMinBrightnessRaw(S, P);
    ASSERT_GT(max, min);
    // The check above guarantees that min + 1 is still within range.
    MCSetBrightnessRaw(S, P, min + 1);
    EXPECT_EQ(MCGetBrightnessRaw(S, P), min + 1);

    MCReset3DLUT(S, P);
    EXPECT_EQ(world_->clock().waits(), (std::vector<double>{200.0, 1000.0}));
}

TEST_F(MonitorUtilLibraryTest, AnUnknownMonitorFailsAsMonitorControl)
{
    try {
        MCGetBrightnessRaw("99999999", "RK120");
        FAIL() << "no throw";
    } catch (const dxerror_exception& e) {
        EXPECT_EQ(MCErrorCode(e), MCCode::MonitorFailed);
    }
    // The support query answers false where the read above throws.
    EXPECT_FALSE(MCSupportsCandelaForCurrentMode("99999999", "RK120"));
}

} // namespace
