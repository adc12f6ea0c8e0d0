// The network agent bridge through the real core host and its procs plug-in, as a front end sees it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "config/Connection.h"
#include "config/Proxy.h"
#include "sim/World.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/TestManagementServer.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

namespace fs = std::filesystem;

namespace {

// Drives the agent's commands over real connections to a core process and judges them by the
// replies, the events, the files left behind and the agent's log. The fixture starts a core for
// each test and authorizes one connection; tests then send commands through ask and look under the
// core's own root. One agent serves all connections, so any of them can stop it, while its events
// go to the one that started it. Counting "Run." and "Exit." lines in the log shows how many
// agents there were. Replies are read as int32, hence the signed form of the error code here.
const int32_t kFailed = static_cast<int32_t>(vora::kErrorGeneral);

// Fixture with a running core and an authorized connection before the test body starts. The
// constructor installs the simulated world and makes the folders first, because the core is
// started at its end.
class NetAgentHost : public ::testing::Test {
protected:
    // Without makeFolders the agent's folders are left to whoever makes them, as on a fresh machine.
    explicit NetAgentHost(bool makeFolders = true)
        : core_(std::map<std::string, std::string>{{"20-procs.so", TW_PROCS_MODULE}})
    {
        twqz::sim::World::install(core_.simFolder(), twqz_test::WorldBuilder::standard().xml());
        if (makeFolders) {
            fs::create_directories(data());
            fs::create_directories(icc());
        }
        const unsigned short port = core_.start();
        // ASSERT can't be used in a constructor, so a failed start is recorded with the core's
        // output and the constructor goes on.
        EXPECT_NE(port, 0) << core_.output();
        peer_ = connect(port);
        port_ = port;
    }
    ~NetAgentHost() override
    {
        // A test may have emptied peer_ itself, hence the check. Closing it before the stop means
        // that only a test which stops the core on its own meets the case of an open connection.
        if (peer_)
            peer_->close();
        if (core_.pid() > 0) {
            EXPECT_EQ(core_.stop(), 0);
        }
    }

    // Opens one more authorized connection. The handshake's answer is read here, so the first
    // message a test reads with CoreMessage::next is the core's answer to a command or an event.
    static std::unique_ptr<vora_test::FlexTestPeer> connect(unsigned short port)
    {
        auto peer = std::make_unique<vora_test::FlexTestPeer>(port);
        peer->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        EXPECT_TRUE(peer->nextFrame().isBytes());
        return peer;
    }

    // The agent's data folder in the core's private tree, and the user's ICC folder.
    std::string data() const { return core_.root() + "/common/VORA/Tintwise RizAzoru"; }
    std::string icc() const { return core_.root() + "/icc"; }

    // Writes the texts one after the other with no names, so their order and number are the
    // command's whole argument list.
    static vora::FlexByteArray texts(const std::vector<std::string>& values)
    {
        vora::FlexByteArray a;
        for (const std::string& v : values)
            a.writeString(v);
        return a;
    }
    // The one int32 of the reply `name` to the command.
    int32_t ask(vora_test::FlexTestPeer& peer, const char* command, const vora::FlexByteArray& args,
                const std::string& name)
    {
        // Reads on to the named reply, which lets events from a running agent pass. Tests that
        // must prove no event came use CoreMessage::next instead.
        SendCommand(peer, command, args);
        const CoreMessage reply = CoreMessage::until(peer, name);
        EXPECT_EQ(reply.bytes.size(), 4u) << name;
        vora::FlexByteArray body(reply.bytes.data(), static_cast<unsigned>(reply.bytes.size()));
        return body.readInt();
    }
    // Short form for the fixture's own connection. The empty default suits commands without
    // arguments, such as pause, resume and the two locks.
    int32_t ask(const char* command, const vora::FlexByteArray& args = vora::FlexByteArray())
    {
        return ask(*peer_, command, args, std::string("Return") + command);
    }

    // Positions matter to the tests that replace single entries: 0 to 3 are files, 4 is the
    // version text, 5 and 6 are folders.
    std::vector<std::string> runArgs(const std::string& connectionFile) const
    {
        return {data() + "/config.xml", connectionFile, data() + "/Proxy.xml", logPath(), "3.1.0", icc(), data()};
    }
    std::string logPath() const { return data() + "/agent.log"; }
    std::string log() const
    {
        // A log that was never written gives an empty text, so occurrences returns 0 for it.
        std::ifstream in(logPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // For effects that come after a reply, such as the flag file. The condition is checked first
    // and then about every 10 ms, so a true one returns at once and a false one gives up after
    // five seconds.
    template <typename Condition>
    static bool eventually(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Counts matches, moving on by one character after each. The full stop in a searched text
    // matters: "<Application> Run." doesn't match the line "<Application> Run without Connection
    // file."
    static int occurrences(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // The core is declared first and so destroyed last, after the connection to it.
    CoreProcess core_;
    std::unique_ptr<vora_test::FlexTestPeer> peer_;
    unsigned short port_ = 0;
};

// A core on a machine where the agent has never run: the base is told not to make the data and ICC
// folders, so accepting a path depends on the bridge making them.
class FreshNetAgentHost : public NetAgentHost {
protected:
    FreshNetAgentHost() : NetAgentHost(false) {}
    // The paths a front end names on first use: the agent's own defaults.
    std::vector<std::string> defaultRunArgs() const
    {
        // Unlike runArgs, the log lies in the "log" subfolder and the last folder is
        // "Adjustmentdata", so both subfolders have to exist before the agent can use them.
        return {data() + "/config.xml",
                data() + "/Connection.xml",
                data() + "/Proxy.xml",
                data() + "/log/tw_rizazoru.log",
                "3.1.0",
                icc(),
                data() + "/Adjustmentdata"};
    }
};

} // namespace

// Every path named here lies in a folder that doesn't exist yet. The run must still accept them,
// which works only if the folders are made before the paths are checked.
TEST_F(FreshNetAgentHost, RunAndExitWorkBeforeTheAgentsFolderExists)
{
    ASSERT_FALSE(fs::exists(data()));
    EXPECT_EQ(ask("FlexTWDIRunRizAzoru", texts(defaultRunArgs())), 0);
    // Waiting for this event makes sure the agent has got through its start before it is told to
    // exit.
    CoreMessage::until(*peer_, "FlexTWApplicationDidFinishInitialProcess");
    EXPECT_EQ(ask("FlexTWDIExitRizAzoru", texts({data()})), 0);
    // The flag is written after the reply, so it is polled for.
    EXPECT_TRUE(eventually([&] { return fs::exists(data() + "/flag"); }));
    EXPECT_TRUE(fs::exists(data() + "/log/tw_rizazoru.log"));
}

// The save has to make the folder just as the run does. Proxy.xml is written even though both
// proxy texts are empty.
TEST_F(FreshNetAgentHost, SaveWorksBeforeTheAgentsFolderExists)
{
    ASSERT_FALSE(fs::exists(data()));
    EXPECT_EQ(ask("FlexTWSaveNetworkSettingFiles", texts({data() + "/Connection.xml", data() + "/Proxy.xml",
                                                          "https://server.example/api", "CODE-1", "1", "G", "", ""})),
              0);
    tw::netagent::config::Connection connection;
    EXPECT_TRUE(connection.load(data() + "/Connection.xml"));
    EXPECT_EQ(connection.URL.value, "https://server.example/api");
    EXPECT_TRUE(fs::exists(data() + "/Proxy.xml"));
}

// The reply and the flag are separate results: no agent to stop gives the failure, yet the
// accepted folder still gets its flag.
TEST_F(FreshNetAgentHost, ExitWithoutAnAgentLeavesTheFlagBeforeTheAgentsFolderExists)
{
    ASSERT_FALSE(fs::exists(data()));
    EXPECT_CODE(kFailed, ask("FlexTWDIExitRizAzoru", texts({data()})));
    EXPECT_TRUE(eventually([&] { return fs::exists(data() + "/flag"); }));
}

// The folder argument decides only about the flag. Each round starts an agent, exits with an
// unusable folder and expects 0, because an agent was stopped.
TEST_F(NetAgentHost, ExitWithARefusedOrMissingFolderStillStopsTheAgentButLeavesNoFlag)
{
    const std::string outside = core_.root() + "/elsewhere";
    fs::create_directories(outside);
    vora::FlexByteArray cut;
    // A length of 40 with no characters after it, so reading the folder text fails.
    cut.writeInt(40);
    for (const vora::FlexByteArray& args : {texts({outside}), texts({data() + "/missing"}), cut}) {
        EXPECT_EQ(ask("FlexTWDIRunRizAzoru", texts(runArgs(data() + "/Connection.xml"))), 0);
        // The reply tells that an agent ran and was stopped; the next exit finds none.
        EXPECT_EQ(ask("FlexTWDIExitRizAzoru", args), 0);
        // Pause fails when no agent runs, which makes it a check that the exit before it really
        // stopped the agent.
        EXPECT_CODE(kFailed, ask("FlexTWDIPauseRizAzoru"));
    }
    EXPECT_FALSE(fs::exists(outside + "/flag"));
    EXPECT_FALSE(fs::exists(data() + "/missing"));
    // One line for each of the three rounds: every run had started a new agent.
    EXPECT_EQ(occurrences(log(), "<Application> Exit."), 3) << log();
}

TEST_F(NetAgentHost, WithoutAnAgentExitPauseAndResumeFailTheLocksAnswerZeroAndTheStringFormIsNotAnswered)
{
    const std::string flag = data() + "/flag";
    // The failure means only that no agent was there; the folder is accepted, so the flag follows.
    EXPECT_CODE(kFailed, ask("FlexTWDIExitRizAzoru", texts({data()})));
    // The file follows the reply.
    ASSERT_TRUE(eventually([&] { return fs::exists(flag); }));
    EXPECT_EQ(fs::file_size(flag), 0u);
    EXPECT_CODE(kFailed, ask("FlexTWDIPauseRizAzoru"));
    EXPECT_CODE(kFailed, ask("FlexTWDIResumeRizAzoru"));
    // The locks answer 0 even with no agent, unlike exit, pause and resume.
    EXPECT_EQ(ask("FlexTWDILockMonotintPro"), 0);
    EXPECT_EQ(ask("FlexTWDIUnlockMonotintPro"), 0);

    // The string form of each is dropped: the next answer is the one to the bytes command after them.
    for (const char* name :
         {"FlexTWDIRunRizAzoru", "FlexTWDIPauseRizAzoru", "FlexTWDIResumeRizAzoru", "FlexTWDIExitRizAzoru",
          "FlexTWSaveNetworkSettingFiles", "FlexTWDILockMonotintPro", "FlexTWDIUnlockMonotintPro"})
        peer_->sendStrings({name, data()});
    // Read with next, so an answer to an earlier string command, for example run, would turn up
    // here first under its own name.
    SendCommand(*peer_, "FlexTWDIUnlockMonotintPro", vora::FlexByteArray());
    EXPECT_EQ(CoreMessage::next(*peer_).name, "ReturnFlexTWDIUnlockMonotintPro");
}

TEST_F(NetAgentHost, AFlagFileAlreadyThereKeepsItsBytesAndFoldersOutsideTheAgentsAreRefused)
{
    {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the exit command is sent.
        std::ofstream(data() + "/flag") << "kept";
    }
    EXPECT_CODE(kFailed, ask("FlexTWDIExitRizAzoru", texts({data()})));
    std::ifstream in(data() + "/flag");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "kept");

    const std::string outside = core_.root() + "/elsewhere";
    fs::create_directories(outside);
    // The link's name lies inside the data folder but leads out of it, so a check of the name
    // alone would accept it.
    fs::create_symlink(outside, data() + "/link");
    // Each folder fails for its own reason. For example data() + "/../.." begins with the accepted
    // folder but leads up to "common", which exists and lies outside it.
    for (const std::string& folder :
         {outside, data() + "/link", data() + "/missing", std::string("relative"), data() + "/../..", std::string()}) {
        // With no agent running the reply is the failure for a good folder too. The missing flag
        // is what shows the refusal.
        EXPECT_CODE(kFailed, ask("FlexTWDIExitRizAzoru", texts({folder}))) << folder;
        EXPECT_FALSE(fs::exists(folder + "/flag")) << folder;
    }
    // A truncated folder text: refused, nothing created.
    vora::FlexByteArray cut;
    cut.writeInt(40);
    EXPECT_CODE(kFailed, ask("FlexTWDIExitRizAzoru", cut));
}

// Saves through the core and loads the files in this process with the agent's own configuration
// classes, so writer and reader are checked against each other.
TEST_F(NetAgentHost, SaveWritesBothFilesAsTheAgentReadsThem)
{
    const std::string connection = data() + "/Connection.xml";
    const std::string proxy = data() + "/Proxy.xml";
    EXPECT_EQ(ask("FlexTWSaveNetworkSettingFiles", texts({connection, proxy, "https://example.test/api", "CODE-1",
                                                          "42abc", "Group", "proxy.test", "8080xy"})),
              0);
    tw::netagent::config::Connection& read = tw::netagent::config::Connection::Inst();
    ASSERT_TRUE(read.load(connection));
    EXPECT_EQ(read.URL.value, "https://example.test/api");
    EXPECT_EQ(read.ConnectionCode.value, "CODE-1");
    EXPECT_EQ(read.GroupName.value, "Group");
    // Only the leading digits of a number text count: "42abc" is read as 42, and the port "8080xy"
    // below as 8080.
    EXPECT_EQ(read.GroupID.value, 42u);
    tw::netagent::config::Proxy& proxyRead = tw::netagent::config::Proxy::Inst();
    ASSERT_TRUE(proxyRead.load(proxy));
    EXPECT_EQ(proxyRead.Host.value, "proxy.test");
    EXPECT_EQ(proxyRead.Port.value, 8080u);

    // A port of 0, an empty one or one without digits: read back as no proxy at all.
    for (std::string port : {"0", "", "none"}) {
        EXPECT_EQ(ask("FlexTWSaveNetworkSettingFiles",
                      texts({connection, proxy, "https://example.test/api", "CODE-1", "1", "G", "proxy.test", port})),
                  0);
        // The same Proxy object is loaded each time. The host from the first save must be gone
        // afterwards, although "proxy.test" was passed again, because a host without a usable port
        // counts as no proxy.
        ASSERT_TRUE(proxyRead.load(proxy)) << port;
        EXPECT_EQ(proxyRead.Port.value, 0u) << port;
        EXPECT_TRUE(proxyRead.Host.value.empty()) << port;
    }
}

// The two files are written independently: the reply reports the proxy's failure, but the
// connection settings are kept.
TEST_F(NetAgentHost, AProxyPathThatCannotBeWrittenFailsButTheConnectionFileIsStillWritten)
{
    const std::string connection = data() + "/Connection.xml";
    // The first path lies inside the data folder but its parent folders don't exist; the second
    // lies in the core's root, outside the accepted folders.
    for (const std::string& proxy : {data() + "/no/such/Proxy.xml", core_.root() + "/Proxy.xml"}) {
        // Removed each time, so the file loaded below must come from this pass.
        fs::remove(connection);
        EXPECT_CODE(kFailed, ask("FlexTWSaveNetworkSettingFiles",
                                 texts({connection, proxy, "https://example.test/", "C", "1", "G", "h", "1"})))
            << proxy;
        EXPECT_TRUE(tw::netagent::config::Connection::Inst().load(connection)) << proxy;
        EXPECT_FALSE(fs::exists(proxy)) << proxy;
    }
    // Seven texts instead of eight: nothing written.
    fs::remove(connection);
    // The proxy port is missing. Unlike a bad proxy path, a short argument list stops the save
    // before the connection file is written.
    EXPECT_CODE(kFailed, ask("FlexTWSaveNetworkSettingFiles",
                             texts({connection, data() + "/Proxy.xml", "u", "c", "1", "g", "h"})));
    EXPECT_FALSE(fs::exists(connection));
}

TEST_F(NetAgentHost, RunWithoutAConnectionFileStartsOneAgentThatExitStops)
{
    EXPECT_EQ(ask("FlexTWDIRunRizAzoru", texts(runArgs(data() + "/Connection.xml"))), 0);
    const CoreMessage initial = CoreMessage::until(*peer_, "FlexTWApplicationDidFinishInitialProcess");
    EXPECT_TRUE(initial.bytes.empty());
    // A second run answers 0 as well, but leaves the running agent as it is; the counts at the end
    // show that.
    EXPECT_EQ(ask("FlexTWDIRunRizAzoru", texts(runArgs(data() + "/Connection.xml"))), 0);

    // Nothing else arrives before the exit's answer: in particular no second initial-process event.
    SendCommand(*peer_, "FlexTWDIExitRizAzoru", texts({data()}));
    // Read with next, so a second initial-process event would be found here in place of the exit's
    // answer.
    const CoreMessage exit = CoreMessage::next(*peer_);
    ASSERT_EQ(exit.name, "ReturnFlexTWDIExitRizAzoru");
    EXPECT_EQ(vora::FlexByteArray(exit.bytes.data(), 4).readInt(), 0);
    EXPECT_CODE(kFailed, ask("FlexTWDIPauseRizAzoru"));
    EXPECT_EQ(occurrences(log(), "<Application> Run without Connection file."), 1) << log();
    EXPECT_EQ(occurrences(log(), "<Application> Run."), 1) << log();
}

// Both commands are sent before either answer is read, so the core can have the two in hand
// together. Each connection gets 0, and the log must still show a single start.
TEST_F(NetAgentHost, TwoRunsAtOnceFromTwoConnectionsStartOneAgent)
{
    std::unique_ptr<vora_test::FlexTestPeer> other = connect(port_);
    const vora::FlexByteArray args = texts(runArgs(data() + "/Connection.xml"));
    SendCommand(*peer_, "FlexTWDIRunRizAzoru", args);
    SendCommand(*other, "FlexTWDIRunRizAzoru", args);
    for (vora_test::FlexTestPeer* peer : {peer_.get(), other.get()}) {
        const CoreMessage reply = CoreMessage::until(*peer, "ReturnFlexTWDIRunRizAzoru");
        ASSERT_EQ(reply.bytes.size(), 4u);
        EXPECT_EQ(vora::FlexByteArray(reply.bytes.data(), 4).readInt(), 0);
    }
    // Exit from the connection that may not have started it; a second exit finds none.
    EXPECT_EQ(ask(*other, "FlexTWDIExitRizAzoru", texts({data()}), "ReturnFlexTWDIExitRizAzoru"), 0);
    EXPECT_CODE(kFailed, ask("FlexTWDIExitRizAzoru", texts({data()})));
    other->close();
    EXPECT_EQ(occurrences(log(), "<Application> Run."), 1) << log();
}

TEST_F(NetAgentHost, RunRefusesPathsOutsideTheAgentsFolders)
{
    const std::string outside = core_.root() + "/elsewhere";
    fs::create_directories(outside);
    const std::vector<std::string> good = runArgs(data() + "/Connection.xml");
    // Index 4 is left out because it is the version text, not a path. One entry at a time is bad:
    // index 3 becomes "/elsewhere/file.xml" under the root, index 5 the folder "/elsewhere"
    // itself.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u}) {
        std::vector<std::string> args = good;
        args[i] = (i >= 5 ? outside : outside + "/file.xml");
        EXPECT_CODE(kFailed, ask("FlexTWDIRunRizAzoru", texts(args))) << i;
    }
    // None of the refused runs may have left an agent behind, so pause finds nothing to pause.
    EXPECT_CODE(kFailed, ask("FlexTWDIPauseRizAzoru"));
    EXPECT_FALSE(fs::exists(outside + "/file.xml"));
}

TEST_F(NetAgentHost, PauseDuringAHungRegistrationAnswersWithinALittleWhile)
{
    twqz_test::TestManagementServer server;
    server.hang(true);
    const std::string connection = data() + "/Connection.xml";
    EXPECT_EQ(ask("FlexTWSaveNetworkSettingFiles",
                  texts({connection, data() + "/Proxy.xml", server.url("/api"), "CODE-1", "1", "G", "", ""})),
              0);
    EXPECT_EQ(ask("FlexTWDIRunRizAzoru", texts(runArgs(connection))), 0);
    // Without this wait the pause could come before the registration has begun, and the time
    // measured below would say nothing about a hung exchange.
    ASSERT_TRUE(server.waitForRequests(1, 10000));

    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(ask("FlexTWDIPauseRizAzoru"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    EXPECT_EQ(ask("FlexTWDIResumeRizAzoru"), 0);
    EXPECT_EQ(ask("FlexTWDIExitRizAzoru", texts({data()})), 0);

    const std::string text = log();
    // The search for the pause starts at the session's line, so the test also checks the order:
    // the agent logs from the broken exchange first and "Pause." after it.
    const auto session = text.find("<ClientSession> ");
    ASSERT_NE(session, std::string::npos) << text;
    EXPECT_NE(text.find("<Application> Pause.", session), std::string::npos) << text;
}

TEST_F(NetAgentHost, PauseAndExitDuringAStalledTlsHandshakeAnswerWithinASecond)
{
    twqz_test::TestManagementServer server(twqz_test::TestManagementServer::Stall::Handshake);
    const std::string connection = data() + "/Connection.xml";
    EXPECT_EQ(ask("FlexTWSaveNetworkSettingFiles",
                  texts({connection, data() + "/Proxy.xml", server.url("/api"), "CODE-1", "1", "G", "", ""})),
              0);
    EXPECT_EQ(ask("FlexTWDIRunRizAzoru", texts(runArgs(connection))), 0);
    // Waits for a connection, not a request: while the TLS handshake is stalled no request can
    // reach the server.
    ASSERT_TRUE(server.waitForConnections(1, 10000));

    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(ask("FlexTWDIPauseRizAzoru"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_EQ(ask("FlexTWDIResumeRizAzoru"), 0);
    // The registration is tried again on the next polling tick; exit while it hangs again.
    ASSERT_TRUE(server.waitForConnections(2, 10000));
    // The clock is started again after the wait for the second connection, so only the exit is
    // measured and not the time to the next polling tick.
    before = std::chrono::steady_clock::now();
    EXPECT_EQ(ask("FlexTWDIExitRizAzoru", texts({data()})), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_NE(log().find("<ClientSession> The exchange was aborted."), std::string::npos) << log();
}

TEST_F(NetAgentHost, EventsStayWithTheConnectionThatRanTheAgentAndStopWhenItCloses)
{
    EXPECT_EQ(ask("FlexTWDIRunRizAzoru", texts(runArgs(data() + "/Connection.xml"))), 0);
    CoreMessage::until(*peer_, "FlexTWApplicationDidFinishInitialProcess");
    // Closed with the agent still running. Its events have lost their receiver, but the agent
    // itself goes on.
    peer_->close();

    // A second connection finds the agent running: its run changes nothing and brings no events.
    peer_ = connect(port_);
    EXPECT_EQ(ask("FlexTWDIRunRizAzoru", texts(runArgs(data() + "/Connection.xml"))), 0);
    SendCommand(*peer_, "FlexTWDIExitRizAzoru", texts({data()}));
    // An event passed on to the new connection would be read here before the exit's answer.
    EXPECT_EQ(CoreMessage::next(*peer_).name, "ReturnFlexTWDIExitRizAzoru");
    EXPECT_EQ(occurrences(log(), "<Application> Run."), 1) << log();
}

TEST_F(NetAgentHost, StoppingTheCoreStopsARunningAgent)
{
    EXPECT_EQ(ask("FlexTWDIRunRizAzoru", texts(runArgs(data() + "/Connection.xml"))), 0);
    CoreMessage::until(*peer_, "FlexTWApplicationDidFinishInitialProcess");
    // The connection still open: the core ends it itself, with the agent still running.
    EXPECT_EQ(core_.stop(), 0);
    // With the peer gone, the destructor has no connection left to close.
    peer_.reset();
    // The agent wrote its exit line, so it was shut down in order and not just cut off with the
    // process.
    EXPECT_EQ(occurrences(log(), "<Application> Exit."), 1) << log();
}
