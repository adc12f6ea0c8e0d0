#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCToneCurve.h"
#include "sim/MonitorState.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

namespace {

// One preset-mode monitor in virtual time, reached through the monitor-control library.
const char* kWorld = R"(<?xml version="1.0" encoding="UTF-8"?>
<world version="1">
  <time scale="0" measurementMs="0"/>
  <noise seed="1"/>
  <hooks journal="0"/>
  <models>
    <model product="RK120" modes="preset" presets="7 10 28 29 30 32"
           width="3840" height="2160" lut8="256" lut10="1024" frontLUT="1024" matrices="3" grid="9">
      <primaries red="0.6800 0.3150" green="0.2650 0.6900" blue="0.1500 0.0550" white="0.3130 0.3290"/>
      <luminance steps="0 50 100" cd="30 230 520"/>
      <features>Brightness Contrast Candela Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT MediaEmu
        Flavor LuminanceWarning</features>
    </model>
  </models>
  <displays>
    <display id="1" x="0" y="0" width="3840" height="2160" gammaSize="1024" main="1"/>
  </displays>
  <monitors>
    <monitor serial="40000001" product="RK120" display="1" plugged="1"/>
  </monitors>
  <sensors>
  </sensors>
</world>
)";

const char* const S = "40000001";
const char* const P = "RK120";

class MonitorUtilLibraryTest : public ::testing::Test {
protected:
    MonitorUtilLibraryTest()
    {
        const std::string folder = dir_.path() + "/sim";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/world.xml") << kWorld;
        twqz::sim::MonitorState::create(folder + "/monitor-" + S + ".xml", S, P);
        env_ = std::make_unique<twqz_test::ScopedEnv>("TWQZ_SIM_DIR", folder);
        world_ = twqz::sim::World::current();
        DxCtrlRelease();
        DxCtrlFind(nullptr, 0);
        world_->clock().clearWaits();
    }
    ~MonitorUtilLibraryTest() override { DxCtrlRelease(); }

    twqz_test::TempDir dir_;
    std::unique_ptr<twqz_test::ScopedEnv> env_;
    std::shared_ptr<twqz::sim::World> world_;
};

TEST_F(MonitorUtilLibraryTest, LUTsGoToTheMonitorAndComeBack)
{
    std::vector<double> lut(1024);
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
    EXPECT_FALSE(MCSupportsCandelaForCurrentMode("99999999", "RK120"));
}

} // namespace
