// A remote self-calibration end to end through the report cycle: set B prepares and starts it, the monitor
// calibrates in world time, set A asks for the status and set B's post-process applies the outcome.
#include <gtest/gtest.h>

#include <Poco/URI.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "ProfileFiles.h"
#include "config/Config.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "config/SettingsFileWriters.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "task/ClientReportTask.h"
#include "task/tests/WatchFixture.h"
#include "tests/G5TestWorlds.h"
#include "tests/SelfCalibrationV5Commands.h"
#include "twqz_test/TestManagementServer.h"

namespace {

using tw::netagent::task::ClientReportTask;
namespace g5 = device_test::g5;

const g5::Monitor& kFlat = g5::kG5PlusFlat;

// An answer to a client report. Its Type steers the cycle: a command set makes the agent run the
// commands in `value` and report again, while PCInfo gives it nothing more to do for the monitor.
std::string report(const std::string& type, const std::string& value = "")
{
    return "<?xml version=\"1.0\"?><Report Version=\"1\" Type=\"" + type +
           "\"><Command>ClientReport</Command><Result>0</Result><Updated>2026-05-06 07:08:09</Updated><Value>" + value +
           "</Value></Report>";
}

// One command for the G5PlusFlat monitor; with the server's colour-mode settings for the pre- and post-process.
std::string commandFor(unsigned number, bool withConfiguration)
{
    // Command 5, for example, gets the id R5, which keeps the records of different commands apart.
    std::string record = "<Record><Command>" + std::to_string(number) + "</Command><RemoteIDCode>R" +
                         std::to_string(number) + "</RemoteIDCode>";
    if (withConfiguration) {
        record += "<ReflectTiming>1</ReflectTiming>";
        // Modes 0 and 1; profiles are made for the modes counted from 0.
        std::vector<tw::ColorModeSettingsObject> modes;
        for (unsigned index : {0u, 1u}) {
            modes.push_back(device_test::v5::entry("Calibration", index, 1, true));
            modes.back().ProfilePolicy = {twcommon_test::policy(), true};
        }
        // Only the MonitorConfiguration part of this ready-made command is used. Its XML goes
        // inside the record, next to the command number.
        tw::netagent::data::RemoteCommand::Response r = g5::command(modes);
        std::string xml = r.MonitorConfiguration.value.toXMLString(false, false);
        record += xml;
    }
    record += "</Record>";
    return "<RemoteCommand><MonitorSerial>" + kFlat.serial + "</MonitorSerial><MonitorProduct>" + kFlat.product +
           "</MonitorProduct>" + record + "</RemoteCommand>";
}

class RemoteSelfCalibrationTest : public watch_test::WatchFixture {
protected:
    // No Application runs in this test, so the options and the connection are put straight into
    // the shared instances that the cycle reads. The server is a member and is already up when the
    // body asks for its URL. The world holds a single monitor, so each monitor request in a cycle
    // is about kFlat.
    RemoteSelfCalibrationTest()
    {
        tw::netagent::config::DetailConfig::Inst().setOption("EnableMonitorManagement", "false");
        const std::string connection = file("Connection.xml");
        EXPECT_TRUE(
            tw::netagent::WriteConnectionFile(connection.c_str(), server_.url("/api").c_str(), "CONN-7", "Group", 3));
        EXPECT_TRUE(tw::netagent::config::Connection::Inst().load(connection));
        twqz_test::WorldBuilder world = twqz_test::WorldBuilder::standard();
        world.withoutMonitors().withoutDisplays().model(g5::g5PlusFlatModel());
        world.display(1, 0, 1920, 1200, true).monitor(kFlat.serial, kFlat.product, 1);
        install(world);
    }

    // The Type attribute of each request so far, in order of arrival. A request without one is
    // kept as "?", so that it shows up in a comparison instead of shifting the rest.
    std::vector<std::string> types() const
    {
        std::vector<std::string> out;
        static const std::regex type("<Report Version=\"1\" Type=\"([A-Za-z]*)\"");
        for (const auto& request : server_.requests()) {
            std::string body;
            Poco::URI::decode(request.body, body);
            std::smatch m;
            out.push_back(std::regex_search(body, m, type) ? m[1].str() : "?");
        }
        return out;
    }
    // Reads the CAL data through the device layer. A failed read marks the test as failed but
    // still returns, so the caller must not take the text as proof of success.
    std::string calText()
    {
        std::string text;
        EXPECT_FALSE(tw::netagent::device::IsDeviceFailure(
            tw::netagent::device::MonitorControl::GetMonitorControl(kFlat.serial, kFlat.product)
                ->getCALDataString(text)));
        return text;
    }

    twqz_test::TestManagementServer server_;
};

TEST_F(RemoteSelfCalibrationTest, PreparedStartedCalibratedAndAppliedOverTwoCycles)
{
    const g5::Slot slot{-1, 1};
    const std::string calBefore = calText();
    // One reply for each request, in order: PCInfo gets PCInfo, DetailMonitorInfo gets set B with
    // command 5, and the set B report gets PCInfo, which ends the exchange.
    server_.queueReply({200, report("PCInfo")});
    server_.queueReply({200, report("CommandSetB", commandFor(5, true))});
    server_.queueReply({200, report("PCInfo")});
    ClientReportTask cycle;
    cycle.run();
    EXPECT_EQ(types(), (std::vector<std::string>{"PCInfo", "DetailMonitorInfo", "CommandSetB"}));
    EXPECT_EQ(g5::targetAt(kFlat, slot).targetID, 61000);
    // Starts as false, so a status call that fails without setting it cannot pass for a running
    // calibration.
    bool running = false;
    tw::netagent::device::MonitorControl::GetMonitorControl(kFlat.serial, kFlat.product)
        ->getSelfCalibrationStatus(&running);
    EXPECT_TRUE(running);

    // The run takes a minute of world time.
    sim_.world()->clock().advance(60000);
    // The second cycle has one exchange more: set A with the status command 4 comes first, and the
    // report on it is answered with set B, whose command 6 brings the settings for the
    // post-process.
    server_.queueReply({200, report("PCInfo")});
    server_.queueReply({200, report("CommandSetA", commandFor(4, false))});
    server_.queueReply({200, report("CommandSetB", commandFor(6, true))});
    server_.queueReply({200, report("PCInfo")});
    // Drops what the first cycle posted, so that the single xml event expected below belongs to
    // the second.
    events_.clear();
    cycle.run();
    // The server keeps the requests of both cycles: the first three are the old ones and the last
    // four are new. The same task object runs both, which is why the second sends
    // SimpleMonitorInfo.
    EXPECT_EQ(types(), (std::vector<std::string>{"PCInfo", "DetailMonitorInfo", "CommandSetB", "PCInfo",
                                                 "SimpleMonitorInfo", "CommandSetA", "CommandSetB"}));
    EXPECT_EQ(g5::targetAt(kFlat, slot).targetID, 60000);
    EXPECT_NE(calText(), calBefore);
    EXPECT_EQ(events_.events("xml"), std::vector<std::string>{"xml " + kFlat.serial});
    bool profiles = false;
    // One file whose name begins with product(serial)_TW_ is enough. The rest of the name is left
    // open.
    for (const auto& entry : std::filesystem::directory_iterator(profiles_))
        profiles =
            profiles || entry.path().filename().string().rfind(kFlat.product + "(" + kFlat.serial + ")_TW_", 0) == 0;
    EXPECT_TRUE(profiles);
    EXPECT_TRUE(logHas("<PostProcess> " + kFlat.product + "(" + kFlat.serial + ") Command succeed."));
}

} // namespace
