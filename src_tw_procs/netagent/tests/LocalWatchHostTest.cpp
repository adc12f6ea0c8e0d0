// The agent's local watch and command sets through the real core host: the events reach the connection that ran
// the agent.
#include <gtest/gtest.h>

#include <Poco/URI.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "config/DetailConfig.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "sim/World.h"
#include "testworld/WorldBuilder.h"
#include "tw/MonitorInfo.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TestManagementServer.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

namespace fs = std::filesystem;

namespace {

// A preset-mode RK120 "12345678" with fifth-generation self-calibration alone on display 1.
std::string watchWorld()
{
    // The standard world supplies the RK122 model as the base, so only the fields set below differ
    // from it. The standard monitors and displays are dropped before display 1 is added, which
    // leaves one monitor for the agent to report on.
    twqz_test::WorldBuilder world = twqz_test::WorldBuilder::standard();
    twqz_test::ModelSpec model = world.modelOf("RK122");
    model.set("product", "RK120").set("calRecords", "11");
    world.withoutMonitors().withoutDisplays().model(model);
    world.display(1, 0, 3840, 2160, true).monitor("12345678", "RK120", 1);
    return world.xml();
}

// Percent-encodes a reply body as the tests' server sends it. Poco encodes the characters in the
// second argument along with spaces and other characters illegal in a URI, so "<Result>0" becomes
// "%3CResult%3E0" and "&" becomes "%26".
std::string encoded(const std::string& xml)
{
    std::string out;
    Poco::URI::encode(xml, "&;+<>", out);
    return out;
}

// Fixture with a core that is prepared but not yet started. A test first changes the simulated
// world or sets up a server, then calls startCore, runAgent and exitAgent in that order; the
// events in between are read from peer_.
class WatchHost : public ::testing::Test {
protected:
    explicit WatchHost(const std::string& world = watchWorld())
        : core_(std::map<std::string, std::string>{{"20-procs.so", TW_PROCS_MODULE}})
    {
        twqz::sim::World::install(core_.simFolder(), world);
        fs::create_directories(data());
        fs::create_directories(icc());
    }
    ~WatchHost() override
    {
        // The peer is null when a test ended before startCore made it. It closes first, so the
        // core is stopped without this connection still open.
        if (peer_)
            peer_->close();
        if (core_.pid() > 0) {
            EXPECT_EQ(core_.stop(), 0);
        }
    }

    // Starts the core and opens the connection that later receives the agent's events. The answer
    // to Authorize is read here; left unread, it would be the first frame a test meets.
    void startCore()
    {
        const unsigned short port = core_.start();
        ASSERT_NE(port, 0) << core_.output();
        peer_ = std::make_unique<vora_test::FlexTestPeer>(port);
        peer_->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        ASSERT_TRUE(peer_->nextFrame().isBytes());
    }

    std::string data() const { return core_.root() + "/common/VORA/Tintwise RizAzoru"; }
    std::string icc() const { return core_.root() + "/icc"; }

    static vora::FlexByteArray texts(const std::vector<std::string>& values)
    {
        vora::FlexByteArray a;
        for (const std::string& v : values)
            a.writeString(v);
        return a;
    }
    // Sends a bytes command and reads on to its "Return" message, so events arriving before the
    // answer don't disturb it. A reply that isn't exactly four bytes fails the test and gives -1,
    // which keeps readInt off a short body.
    int32_t ask(const char* command, const vora::FlexByteArray& args)
    {
        SendCommand(*peer_, command, args);
        const CoreMessage reply = CoreMessage::until(*peer_, std::string("Return") + command);
        EXPECT_EQ(reply.bytes.size(), 4u);
        return reply.bytes.size() == 4 ? vora::FlexByteArray(reply.bytes.data(), 4).readInt() : -1;
    }
    // The texts are read by position: configuration, connection and proxy files, log file,
    // version, ICC folder, data folder. Connection.xml need not exist; the agent then runs with
    // its local watch alone.
    void runAgent()
    {
        const std::string connection = data() + "/Connection.xml";
        EXPECT_EQ(ask("FlexTWDIRunRizAzoru", texts({data() + "/config.xml", connection, data() + "/Proxy.xml",
                                                    logPath(), "3.1.0", icc(), data()})),
                  0);
    }
    void exitAgent() { EXPECT_EQ(ask("FlexTWDIExitRizAzoru", texts({data()})), 0); }

    // The simulator's control tool on the core's world.
    std::string simctl(const std::string& args) const
    {
        // The variable points the tool at the same simulated world as the core. The single quotes
        // keep paths with spaces whole, and 2>&1 puts the tool's error texts into the returned
        // string.
        const std::string command = "TWQZ_SIM_DIR='" + core_.simFolder() + "' '" TWQZ_SIMCTL_PATH "' " + args + " 2>&1";
        std::string out;
        // If the pipe can't be opened the result stays empty, so a caller that searches the output
        // for a value fails there.
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            pclose(pipe);
        }
        return out;
    }

    std::string logPath() const { return data() + "/agent.log"; }
    // Reads the whole log in blocks until fread returns 0. A log that doesn't exist gives an empty
    // text.
    std::string log() const
    {
        std::FILE* f = std::fopen(logPath().c_str(), "rb");
        std::string text;
        if (f != nullptr) {
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }

    // Members are destroyed in reverse order, so the peer goes before the core process it talks
    // to.
    CoreProcess core_;
    std::unique_ptr<vora_test::FlexTestPeer> peer_;
};

// The serial and product every event starts with, then the rest of its payload.
struct Payload {
    // Reading the two texts here moves the read position past them. What a test reads next from
    // bytes is therefore the event's own part, such as the mode index.
    explicit Payload(const CoreMessage& m) : bytes(m.bytes.data(), static_cast<unsigned>(m.bytes.size()))
    {
        serial = bytes.readString();
        product = bytes.readString();
    }
    vora::FlexByteArray bytes;
    std::string serial, product;
};

TEST_F(WatchHost, AModeSwitchMadeWithTheControlToolBringsTheProfileEventThenTheModeEvent)
{
    // Index 2 of the monitor's preset list is preset 7, index 5 preset 19.
    simctl("set 12345678 PresetMode 7");
    // Preset 7 is set before the core starts, so the agent takes index 2 as its starting mode and
    // has no change to report yet.
    startCore();
    runAgent();
    // The first tick checks the signal before the initial-process event.
    bool signalSeen = false;
    // Reads every message up to the initial-process event. A mode event in here would mean that
    // the first look at the monitor was taken for a switch, so it ends the test at once.
    for (CoreMessage m = CoreMessage::next(*peer_); m.name != "FlexTWApplicationDidFinishInitialProcess";
         m = CoreMessage::next(*peer_)) {
        if (m.name == "FlexTWApplicationDidCheckSignalMatching") {
            Payload p(m);
            EXPECT_EQ(p.serial, "12345678");
            signalSeen = true;
        }
        ASSERT_NE(m.name, "FlexTWMonitorDidChangeColorMode");
    }
    EXPECT_TRUE(signalSeen);

    // The tool's output must name 19; otherwise the wait below would be for a switch that never
    // happened.
    EXPECT_NE(simctl("set 12345678 PresetMode 19").find("19"), std::string::npos);
    const CoreMessage profile = CoreMessage::until(*peer_, "FlexTWApplicationDidChangeICCProfile");
    Payload p(profile);
    EXPECT_EQ(p.serial, "12345678");
    EXPECT_EQ(p.product, "RK120");
    // The path comes before the code in the payload, so it must be read first. rfind with position
    // 0 accepts a match only at the start of the path.
    const std::string path = p.bytes.readString();
    EXPECT_EQ(path.rfind(icc() + "/RK120(12345678)_TW_", 0), 0u) << path;
    const int32_t code = p.bytes.readInt();
    EXPECT_TRUE(code == 0 || code == 1 || code == 2) << code;
    // Read with next, not until: the mode event has to follow the profile event directly.
    const CoreMessage mode = CoreMessage::next(*peer_);
    ASSERT_EQ(mode.name, "FlexTWMonitorDidChangeColorMode");
    Payload m(mode);
    // The event carries the index in the preset list, not the preset number: 5 for preset 19.
    EXPECT_EQ(m.bytes.readInt(), 5);
    // The log is read after the agent has stopped, so its lines are complete.
    exitAgent();
    EXPECT_NE(log().find("<Monitor> RK120(12345678) did change color mode: 2 > 5."), std::string::npos) << log();
}

// Same fixture on the standard world, whose RK122 with serial 10000001 is the target of the
// command set.
class CommandSetHost : public WatchHost {
protected:
    CommandSetHost() : WatchHost(twqz_test::WorldBuilder::standard().xml()) {}
};

TEST_F(CommandSetHost, AnAssetCommandThatChangesTheCalDataTellsTheConnection)
{
    // CAL data without assets in the standard world's RK122, written as another program would.
    {
        // Points this test process at the core's simulated world for the length of the block. The
        // monitors are released before it ends, ahead of the core's start, so the two processes
        // don't use them at the same time.
        twqz_test::ScopedEnv sim("TWQZ_SIM_DIR", core_.simFolder());
        tw::netagent::device::MonitorControl::GetMonitors(true);
        tw::MonitorInfo info;
        // Only the UUID is filled in, so the asset text sent later is a real change to the stored
        // data.
        info.UUID = {"uuid-host", true};
        Poco::SharedPtr<tw::netagent::device::MonitorControl> control =
            tw::netagent::device::MonitorControl::GetMonitorControl("10000001", "RK122");
        ASSERT_FALSE(control.isNull());
        ASSERT_FALSE(tw::netagent::device::IsDeviceFailure(control->setCALDataString(info.toXMLString(true, true))));
        tw::netagent::device::MonitorControl::ReleaseMonitors();
    }
    twqz_test::TestManagementServer server;
    const std::string head = "<?xml version=\"1.0\"?><Report Version=\"1\"";
    const std::string tail = "<Result>0</Result><Updated>2026-05-06 07:08:09</Updated>";
    // Queued replies answer the agent's requests in order: registration first, then a report, then
    // the report whose answer carries the command for the monitor.
    server.queueReply({200, encoded(head + "><Command>RegisterPC</Command>" + tail +
                                    "<Value><PCCode>PC-0042</PCCode></Value></Report>")});
    server.queueReply({200, encoded(head + " Type=\"PCInfo\"><Command>ClientReport</Command>" + tail + "</Report>")});
    server.queueReply(
        {200, encoded(head + " Type=\"CommandSetB\"><Command>ClientReport</Command>" + tail +
                      "<Value><RemoteCommand><MonitorSerial>10000001</MonitorSerial><MonitorProduct>RK122"
                      "</MonitorProduct><Record><Command>2</Command><RemoteIDCode>R2</RemoteIDCode><AssetInfo "
                      "Version=\"1\"><Asset1>desk 4</Asset1></AssetInfo></Record></RemoteCommand></Value></Report>")});
    // Answers whatever the agent sends after the three queued replies are used up, with no further
    // command in it.
    server.setDefaultReply(
        {200, encoded(head + " Type=\"PCInfo\"><Command>ClientReport</Command>" + tail + "</Report>")});
    startCore();
    const std::string connection = data() + "/Connection.xml";
    // The settings must be saved before the run, which is given the same connection file. The two
    // empty texts at the end are the proxy's host and port, so the agent goes to the server
    // directly.
    EXPECT_EQ(ask("FlexTWSaveNetworkSettingFiles",
                  texts({connection, data() + "/Proxy.xml", server.url("/api"), "CODE-1", "1", "G", "", ""})),
              0);
    runAgent();
    const CoreMessage changed = CoreMessage::until(*peer_, "FlexTWApplicationDidChangeMonitorInfoXML");
    Payload p(changed);
    EXPECT_EQ(p.serial, "10000001");
    EXPECT_EQ(p.product, "RK122");
    exitAgent();
    EXPECT_NE(log().find("<AssetInfo> RK122(10000001) Command succeed."), std::string::npos) << log();
}

} // namespace
