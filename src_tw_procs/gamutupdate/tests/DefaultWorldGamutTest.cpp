// The gamut update on the world a new user gets: the default RK122 with its front sensor and the reference
// colorimeter placed on it.
#include <gtest/gtest.h>

#include "dxc/DxCtrl.h"
#include "gamutupdate/tests/GamutWorld.h"
#include "meterhub/MeterHub.h"
#include "sim/DefaultWorld.h"

namespace {

class DefaultWorldGamutUpdate : public GamutWorld {
protected:
    static constexpr Monitor kDefaultRK122 = {"10000001", "RK122", 2, "D"};

    DefaultWorldGamutUpdate()
    {
        world_ = sim_.install(twqz::sim::DefaultWorld::xml());
        world_->setTimeScale(0); // the settle waits pass at once
        DxCtrlRelease();
        DxCtrlFind(nullptr, 0);
        world_->placeSensor("SIM000001", kDefaultRK122.display, -1, -1);
        void* colorimeter = nullptr;
        EXPECT_EQ(MDOpen(1, &colorimeter), MD_OK);
        sensors_.push_back(colorimeter);
        FrameRecorder::setColorSensorHandle("D", colorimeter);
    }
    ~DefaultWorldGamutUpdate() override { FrameRecorder::setColorSensorHandle("D", nullptr); }
};

} // namespace

TEST_F(DefaultWorldGamutUpdate, CompletesWithTheMonitorsOwnLuminance)
{
    // The monitor reports what its panel emits, so the measured maximum white stays what the panel gives.
    const int32_t handle = run(beginFor(kDefaultRK122));
    const auto done = completions();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].result, 0);
    double max = 0;
    ASSERT_EQ(DxCtrlGetMaxCandela(kDefaultRK122.serial, kDefaultRK122.product, &max), 0);
    EXPECT_LT(max, 600) << "no larger than the panel's full white";
    cleanup(handle, 0);
}
