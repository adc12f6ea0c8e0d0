// The V5 self-calibration results the agent applied, as a front end reads them through the core host.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <Poco/SharedPtr.h>

#include "CoreProcess.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "tests/HostFrontEnd.h"
#include "tests/SelfCalibrationV5Commands.h"
#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/TempDir.h"
#include "vora/FlexByteArray.h"

namespace dev = tw::netagent::device;
using namespace device_test::v5;

// Runs a calibration with a controller in the test process and then asks the core host for its V5
// results. Both work on the simulated world installed in the host's folder, so the two answers
// have to agree.
TEST(SelfCalibrationSelfV5Host, FrontEndReadsTheAppliedResults)
{
    constexpr const char* kSerial = "10000001";
    constexpr const char* kProduct = "RK122";
    const std::map<std::string, std::string> plugins = {{"20-procs.so", TW_PROCS_MODULE}};
    CoreProcess core(plugins);
    twqz_test::TempDir dir;
    {
        twqz_test::SimWorld sim(dir.path());
        // The world goes into the host's folder before the host starts.
        auto world = sim.installAt(core.simFolder(), twqz_test::WorldBuilder::standard().xml());
        const unsigned short port = core.start();
        ASSERT_NE(port, 0) << core.output();
        device_test::HostFrontEnd front(port);

        Poco::SharedPtr<dev::MonitorControl> controller = dev::MonitorControl::GetMonitorControl(kSerial, kProduct);
        ASSERT_FALSE(controller.isNull());
        auto c = command({entry("Calibration", 0, 1, true), entry("Standard", 1, 1, false)});
        unsigned agentError = 0;
        ASSERT_CODE(dev::kDeviceOk, controller->executePreProcess(&c, &agentError));
        ASSERT_CODE(dev::kDeviceOk, controller->executeSelfCalibrationImmediately());
        // Moves the simulated clock past the end of the run, so that the post-process finds
        // finished results without a real wait.
        world->clock().advance(61000);
        ASSERT_CODE(dev::kDeviceOk, controller->executePostProcess(&c));
        tw::netagent::data::SelfCalibrationResult agent;
        ASSERT_CODE(dev::kDeviceOk, controller->getSelfCalibrationResultData(agent));
        const auto& first = agent.items.value.at(0);
        // The comparison needs an applied target, so the test stops here if the cycle did not get
        // that far.
        ASSERT_EQ(first.TargetID, 60000u);

        vora::FlexByteArray args;
        args.writeString(kSerial);
        args.writeString(kProduct);
        // The name of the answer carries serial and product after the function name.
        const auto answer = front.call("FlexTWAgentGetSelfCalibrationResultV5", args,
                                       std::string("ReturnFlexTWAgentGetSelfCalibrationResultV5") + kSerial + kProduct);
        vora::FlexByteArray r(answer.data(), static_cast<unsigned>(answer.size()));
        EXPECT_EQ(r.readString(), kSerial);
        EXPECT_EQ(r.readString(), kProduct);
        // The one enabled colour-mode target, with the error, time and marker the agent reads.
        ASSERT_EQ(r.readInt(), 1);
        EXPECT_EQ(static_cast<unsigned>(r.readInt()), first.ResultCode);
        char date[48];
        // Separate declarators are evaluated from left to right, which keeps the reads in stream
        // order. As arguments of one call their order would be unspecified.
        const int year = r.readShort(), month = r.readShort(), day = r.readShort();
        const int hour = r.readShort(), minute = r.readShort();
        std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:00", year, month, day, hour, minute);
        EXPECT_EQ(date, first.Date);
        // 60000 does not fit a signed 16-bit value and arrives as -5536; the cast restores it.
        EXPECT_EQ(static_cast<unsigned short>(r.readShort()), 60000);
        EXPECT_FALSE(r.shortRead());
    }
    EXPECT_EQ(core.stop(), 0);
}
