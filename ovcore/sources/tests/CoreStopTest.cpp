// SIGTERM whatever the core host is doing: a calibration or a measurement under way, a request held by a
// front end that never answers, a command stuck in a device call. Each time the core leaves within a few
// seconds, takes its port file with it and leaves the world whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "StopDeadline.h"
#include "caljob/tests/CalMessages.h"
#include "sim/World.h"
#include "testworld/WorldFiles.h"
#include "twqz_test/ScopedEnv.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

using vora_test::FlexTestPeer;

namespace {

typedef std::chrono::steady_clock Clock;

const std::map<std::string, std::string> kProcsOnly = {{"20-procs.so", TW_PROCS_MODULE}};
// What a stop may take, SIGTERM to exit.
const auto kStopBound = std::chrono::seconds(5);

std::int32_t firstInt(const CoreMessage& m)
{
    vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    return b.readInt();
}

// SIGTERM: the core is gone within the bound with `status`, without its port file, its world whole.
void expectStopped(CoreProcess& core, int status)
{
    auto began = Clock::now();
    EXPECT_EQ(core.stop(), status);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began);
    EXPECT_LT(took, kStopBound) << took.count() << " ms";
    EXPECT_FALSE(std::filesystem::exists(core.portFilePath())) << "port file left behind";
    EXPECT_EQ(twqz_test::WorldFiles::damaged(core.simFolder()), std::vector<std::string>());
}

class CoreStopTest : public ::testing::Test {
protected:
    twqz::sim::World world() { return twqz::sim::World(core_.simFolder()); }

    void start()
    {
        port_ = core_.start();
        ASSERT_NE(port_, 0) << core_.output();
        peer_ = std::make_unique<FlexTestPeer>(port_);
    }

    // Readings that take real time: a calibration or a measurement then runs for half a minute or more.
    void slowReadings()
    {
        world().setTimeScale(1);
        world().setMeasurementMs(1000);
    }

    CoreProcess core_{kProcsOnly};
    unsigned short port_ = 0;
    std::unique_ptr<FlexTestPeer> peer_;
};

} // namespace

TEST_F(CoreStopTest, ARunningCalibrationIsCutShort)
{
    world().placeSensor("SIM000001", 2, -1, -1);
    slowReadings();
    start();
    const std::string sensor = OpenFirstSensor(*peer_);
    ASSERT_FALSE(sensor.empty());
    SendCommand(*peer_, "FlexTWDoCalibration", CalibrationOfTheRK122(sensor).bytes());
    ASSERT_EQ(firstInt(CoreMessage::until(*peer_, "FlexTWDoCalibrationResult")), 0);
    CoreMessage::until(*peer_, "FlexTWCalibrationProgress");
    expectStopped(core_, 0);
}

TEST_F(CoreStopTest, ARunningMeasurementIsCutShort)
{
    slowReadings();
    start();
    const std::string sensor = OpenFirstSensor(*peer_);
    ASSERT_FALSE(sensor.empty());
    // The edition that measures colour-mode monitors such as the RK111.
    vora::FlexByteArray setup;
    setup.writeBool(true);
    SendCommand(*peer_, "FlexTWSetup", setup);
    CoreMessage::until(*peer_, "ReturnFlexTWSetup");
    SendCommand(*peer_, "FlexTWDoMeasurement", MeasurementRequest(sensor, "20000001", "RK111"));
    CoreMessage::until(*peer_, "FlexTWMeasurementProgress");
    expectStopped(core_, 0);
}

TEST_F(CoreStopTest, APatchRequestTheFrontEndNeverAnswersIsLetGo)
{
    // Patches drawn by the front end: the job asks for each one and waits for the answer.
    struct Case {
        const char* what;
        bool endWhileHeld; // the connection's receive thread then waits for the job, which waits for the answer
    };
    for (const Case& c : {Case{"held request", false}, Case{"end sent while the request is held", true}}) {
        SCOPED_TRACE(c.what);
        CoreProcess core(kProcsOnly);
        const std::string settings = core.root() + "/common/VORA/Tintwise 6";
        std::filesystem::create_directories(settings);
        std::ofstream(settings + "/config_twcore.xml")
            << "<config><useSoftwarePatch>true</useSoftwarePatch></config>\n";
        twqz_test::ScopedEnv oldSystem("TWQZ_SYSTEM_VERSION", "0x1070");
        twqz::sim::World(core.simFolder()).placeSensor("SIM000001", 2, -1, -1);
        const unsigned short port = core.start();
        ASSERT_NE(port, 0) << core.output();
        FlexTestPeer peer(port);
        const std::string sensor = OpenFirstSensor(peer);
        ASSERT_FALSE(sensor.empty());
        SendCommand(peer, "FlexTWDoCalibration", CalibrationOfTheRK122(sensor).bytes());
        EXPECT_EQ(CoreMessage::until(peer, "", true).name, "FlexTWShowColorPatch");
        if (c.endWhileHeld)
            SendCommand(peer, "FlexTWCalibrationEnd", vora::FlexByteArray());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

        expectStopped(core, 0);
    }
}

TEST_F(CoreStopTest, ACommandStuckInADeviceCallDoesNotHoldTheStop)
{
    // The stuck thread cannot be joined: the stop leaves it behind and says so in its status.
    for (auto action : {twqz::sim::FaultSpec::Action::Hang, twqz::sim::FaultSpec::Action::Spin}) {
        SCOPED_TRACE(twqz::sim::FaultSpec::actionName(action));
        CoreProcess core(kProcsOnly);
        const unsigned short port = core.start();
        ASSERT_NE(port, 0) << core.output();
        FlexTestPeer peer(port);
        peer.sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        ASSERT_TRUE(peer.nextFrame().isBytes());
        twqz::sim::FaultSpec fault{"DxCtrlGetBrightnessForStep", 1, 0, action};
        twqz::sim::World(core.simFolder()).addFault(fault);
        peer.sendStrings({"FlexDxGetBrightness", "20000001", "RK111"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        expectStopped(core, StopDeadline::kForcedStatus);
    }
}
