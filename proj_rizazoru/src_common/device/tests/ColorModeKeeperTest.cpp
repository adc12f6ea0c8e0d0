/*
 * Runs the scoped colour mode keeper against a simulated monitor world and checks which modes it
 * sets and which mode is left at the end. A keeper notes the current mode when built, validate
 * moves the monitor off that mode if it is flagged, and leaving the scope puts the noted mode
 * back. Injected faults refuse or fail single library calls, and the world's journal shows the
 * mode switches that were tried, in order. The checks therefore come after the inner scope has
 * closed, when the keeper's destructor has run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "device/ColorModeKeeper.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/MonitorControl.h"
#include "dxc/DxCtrl.h"
#include "tests/DeviceTestSupport.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"

using tw::netagent::device::kDeviceNotSupported;
using tw::netagent::device::MonitorControl;
using Keeper = tw::netagent::device::MonitorControl::ColorModeKeeper;
using twqz_test::ModelSpec;

namespace {

constexpr const char* kSerial = "10000001";
constexpr const char* kProduct = "RK116";

} // namespace

class ColorModeKeeperTest : public ::testing::Test {
protected:
    // A four-mode monitor in mode `current`.
    Poco::SharedPtr<MonitorControl> install(const std::string& current, const std::string& hooks = "")
    {
        const ModelSpec model = ModelSpec(kProduct, R"(modes="colour" modeCount="4")")
                                    .features("SelfCorrection")
                                    .value("Mode", {{"default", current}});
        twqz_test::WorldBuilder b = device_test::oneMonitor(model, kSerial);
        b.hooks(hooks);
        world_.install(b);
        Poco::SharedPtr<MonitorControl> control = MonitorControl::GetMonitorControl(kSerial, kProduct);
        EXPECT_FALSE(control.isNull());
        return control;
    }

    std::int32_t mode()
    {
        // Starts at -1, which is no mode index, so a read that stores nothing cannot pass for mode
        // 0.
        std::int32_t m = -1;
        EXPECT_EQ(DxCtrlGetMode(kSerial, kProduct, &m), DXC_OK);
        return m;
    }

    // Argument 2, counted from 0, is the mode as text. Refused switches are listed too, so this
    // gives the attempts and not just the successes.
    std::vector<std::string> modesSet() { return world_.journal().argsOf("DxCtrlSetMode", 2); }

    device_test::DeviceWorld world_;
};

TEST_F(ColorModeKeeperTest, ValidateMovesOffASkippedModeLaterOnesFirst)
{
    // A nonzero flag marks a mode to leave. From mode 1 the search skips flagged mode 2, tries 3,
    // then turns to the earlier mode 0.
    const std::vector<signed char> flags = {0, 1, 1, 0};
    struct Case {
        const char* what;
        std::string current;
        std::vector<signed char> flags;
        std::string hooks;
        std::vector<std::string> tried;
        std::int32_t finalMode;
    };
    const std::string refuseFirst = device_test::fault("DxCtrlSetMode", kDeviceNotSupported, 1);
    const std::string refuseSecond = device_test::fault("DxCtrlSetMode", kDeviceNotSupported, 2);
    // A mode taken by validate stays after the scope: the first row ends in 3 with a single
    // switch, so the destructor does not go back to 1. A saved index beyond the flags, such as 3
    // with three flags, counts as not flagged.
    const std::vector<Case> cases = {
        {"the later mode is taken", "1", flags, "", {"3"}, 3},
        {"refused later, earlier taken", "1", flags, refuseFirst, {"3", "0"}, 0},
        {"both refused, saved mode stays", "1", flags, refuseFirst + refuseSecond, {"3", "0"}, 1},
        {"saved mode not flagged", "0", flags, "", {}, 0},
        {"saved mode past the flags", "3", {0, 1, 1}, "", {}, 3},
        {"only earlier modes free", "2", {0, 1, 1, 1}, "", {"0"}, 0},
        {"every mode flagged", "1", {1, 1, 1, 1}, "", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poco::SharedPtr<MonitorControl> control = install(c.current, c.hooks);
        {
            Keeper keeper(control.get());
            EXPECT_EQ(keeper.savedIndex(), static_cast<unsigned>(std::stoi(c.current)));
            keeper.validate(c.flags);
        }
        EXPECT_EQ(modesSet(), c.tried);
        EXPECT_EQ(mode(), c.finalMode);
    }
}

TEST_F(ColorModeKeeperTest, TheSavedModeComesBackWhateverEndsTheScope)
{
    Poco::SharedPtr<MonitorControl> control = install("2");
    try {
        Keeper keeper(control.get());
        // Leaves the monitor in another mode, so the keeper has something to undo while the
        // exception unwinds the scope.
        ASSERT_CODE(0, control->setColorModeIndex(0));
        throw std::runtime_error("operation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(mode(), 2);
    EXPECT_EQ(modesSet(), (std::vector<std::string>{"0", "2"}));
}

TEST_F(ColorModeKeeperTest, AFailedSwitchThrowsAndTheSavedModeIsRestored)
{
    // This code is not kDeviceNotSupported, so validate throws at once and does not go on to the
    // next free mode.
    Poco::SharedPtr<MonitorControl> control = install("1", device_test::fault("DxCtrlSetMode", DXC_E_FAILURE, 1));
    {
        Keeper keeper(control.get());
        EXPECT_THROW(keeper.validate({0, 1, 0, 0}), tw::netagent::DxErrorException);
        EXPECT_TRUE(keeper.restores());
        // The failed switch left the monitor in mode 1. Without this move the last check would
        // hold even if nothing were restored.
        ASSERT_CODE(0, control->setColorModeIndex(3));
    }
    EXPECT_EQ(mode(), 1);
}

TEST_F(ColorModeKeeperTest, AnUnreadModeIsNeverRestoredAsModeZero)
{
    // The fault hits just the first read, the one made by the keeper, so mode() can still read the
    // monitor at the end.
    Poco::SharedPtr<MonitorControl> control = install("2", device_test::fault("DxCtrlGetMode", DXC_E_FAILURE, 1));
    {
        Keeper keeper(control.get());
        EXPECT_FALSE(keeper.restores());
        // Nothing is known to validate against.
        keeper.validate({1, 1, 1, 0});
        ASSERT_CODE(0, control->setColorModeIndex(3));
    }
    EXPECT_EQ(modesSet(), std::vector<std::string>{"3"});
    EXPECT_EQ(mode(), 3);
}
