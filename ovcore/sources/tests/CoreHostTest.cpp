// The real core host: port publication and precedence, the plug-in hook order on the wire, contexts per
// connection, the plug-ins folder, device and session events from the simulated world, a clean stop.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "sim/World.h"
#include "vora/FlexHandshake.h"

using vora_test::FlexTestPeer;

namespace {

// Each key is the name a module gets in the plug-ins folder and each value is the built library
// copied there. The journal checks below expect 10-a.so to be called ahead of 20-b.so.
const std::map<std::string, std::string> kTwoPlugins = {{"10-a.so", TEST_PLUGIN_A}, {"20-b.so", TEST_PLUGIN_B}};
const std::map<std::string, std::string> kProcsOnly = {{"20-procs.so", TW_PROCS_MODULE}};

// Connects and goes through the authorisation, reading the permit itself, so the caller's next
// nextFrame() belongs to the caller's first command. A refusal only marks the test as failed; the
// peer is returned all the same.
std::unique_ptr<FlexTestPeer> connect(unsigned short port)
{
    auto peer = std::make_unique<FlexTestPeer>(port);
    peer->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    vora::FlexFrame permit = peer->nextFrame();
    EXPECT_TRUE(permit.isBytes());
    return peer;
}

// The name of a frame: the first string, or the bytes form's leading string.
std::string nameOf(const vora::FlexFrame& frame)
{
    if (!frame.isBytes())
        return frame.strings().empty() ? "" : frame.strings().front();
    // A bytes-form payload begins with the command's name as a string; the arguments behind it
    // stay unread here.
    vora::FlexByteArray message(frame.payload.data(), static_cast<unsigned>(frame.payload.size()));
    return message.readString();
}

// Frames up to and including the first one named `name`.
std::vector<vora::FlexFrame> framesUntil(FlexTestPeer& peer, const std::string& name)
{
    std::vector<vora::FlexFrame> frames;
    // The failure check is what ends the loop when the awaited frame does not come: a read that
    // times out fails the test, and without the check the loop would go on reading.
    do
        frames.push_back(peer.nextFrame());
    while (nameOf(frames.back()) != name && !::testing::Test::HasFailure());
    return frames;
}

} // namespace

TEST(CoreHostTest, PublishesItsPortAndStopsCleanlyOnSigterm)
{
    CoreProcess core(kTwoPlugins);
    // FreePort() has already let go of the port it returns, so another process could take it
    // first. The checks below therefore use the port the host reports, not the one asked for.
    unsigned short port = core.start({"-p", std::to_string(FreePort())});
    ASSERT_NE(port, 0) << core.output();
    std::ifstream file(core.portFilePath());
    int published = 0;
    file >> published;
    EXPECT_EQ(published, port);
    auto peer = connect(port);
    peer->sendStrings({"Version"});
    EXPECT_EQ(peer->nextFrame().strings(), (std::vector<std::string>{"Return", "Version", "ovframe", "65536"}));
    // Zero means that main left by its own exit with nothing caught on the way. A stop cut short
    // by StopDeadline would give 3, and a death by signal -1.
    EXPECT_EQ(core.stop(), 0);
    // No wait is needed: main removes the port file before it exits, and stop() returns only once
    // the process has ended.
    EXPECT_NE(::access(core.portFilePath().c_str(), F_OK), 0) << "port file left behind";
}

TEST(CoreHostTest, SigintStopsItCleanlyToo)
{
    CoreProcess core(kTwoPlugins);
    ASSERT_NE(core.start(), 0) << core.output();
    EXPECT_EQ(core.stop(SIGINT), 0);
    EXPECT_NE(::access(core.portFilePath().c_str(), F_OK), 0) << "port file left behind";
}

TEST(CoreHostTest, ThePortFileBesideTheExecutableOverridesTheCommandLine)
{
    CoreProcess core(kTwoPlugins);
    unsigned short fromLine = FreePort(), fromFile = FreePort();
    // Must be written before start(), because the host reads it while starting. With -p 40001 on
    // the command line and 40002 in this file, the host has to report 40002.
    std::ofstream(core.binFolder() + "/port") << fromFile << "\n";
    EXPECT_EQ(core.start({"-p", std::to_string(fromLine)}), fromFile) << core.output();
    EXPECT_EQ(core.stop(), 0);
}

TEST(CoreHostTest, PluginsSeeEveryCommandFirstAndAConsumedOneNeverReachesTheFramework)
{
    CoreProcess core(kTwoPlugins);
    unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    auto peer = connect(port);
    // Declined by both: the framework's own handler answers.
    peer->sendStrings({"Version"});
    EXPECT_EQ(nameOf(peer->nextFrame()), "Return");
    // Consumed by the first (it answers through the frame's send function); the
    // framework's echo does not come.
    peer->sendStrings({"FlexEcho", "hello"});
    vora::FlexFrame consumed = peer->nextFrame();
    EXPECT_EQ(consumed.strings(), (std::vector<std::string>{"Consumed", "A"}));
    // The bytes form of the same command. Its one int leaves four bytes after the name, which is
    // the 4 in the journal's willBytes lines.
    vora::FlexByteArray echo;
    echo.writeString("FlexEcho");
    echo.writeInt(5);
    peer->sendBytes(echo);
    EXPECT_EQ(nameOf(peer->nextFrame()), "ConsumedBytes");
    // A marker: an echo from the framework would have been queued ahead of this answer and would
    // be read in its place.
    peer->sendStrings({"Version"});
    EXPECT_EQ(nameOf(peer->nextFrame()), "Return") << "no echo may come before this";
    peer->close();
    EXPECT_EQ(core.stop(), 0);
    // The number after a command counts the strings behind its name: two for Authorize, one for
    // FlexEcho, none for Version. B still gets its will hook for the commands A consumes, but
    // neither plug-in gets a did hook for them.
    std::vector<std::string> expected = {
        "A create ctx1", "B create ctx1", "A will ctx1 Authorize 2 TWQZ {84307703-3A63-4529-8665-2D5260622353}",
        "B will ctx1 Authorize 2 TWQZ {84307703-3A63-4529-8665-2D5260622353}",
        "A did ctx1 Authorize 2 TWQZ {84307703-3A63-4529-8665-2D5260622353}",
        "B did ctx1 Authorize 2 TWQZ {84307703-3A63-4529-8665-2D5260622353}", "A will ctx1 Version 0 (no array)",
        "B will ctx1 Version 0 (no array)", "A did ctx1 Version 0 (no array)", "B did ctx1 Version 0 (no array)",
        "A will ctx1 FlexEcho 1 hello", "B will ctx1 FlexEcho 1 hello", "A willBytes ctx1 FlexEcho 4",
        "B willBytes ctx1 FlexEcho 4", "A will ctx1 Version 0 (no array)", "B will ctx1 Version 0 (no array)",
        "A did ctx1 Version 0 (no array)", "B did ctx1 Version 0 (no array)",
        // When the server stops, in load order.
        "A delete ctx1", "B delete ctx1"};
    // Stopping the server gives its own wake-up connection no contexts.
    EXPECT_EQ(core.journal(), expected);
}

TEST(CoreHostTest, AnEndedConnectionsContextsGoAsItEndsWithoutAnotherClient)
{
    CoreProcess core(kTwoPlugins);
    unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    auto first = connect(port);
    first->socket.shutdown();
    EXPECT_TRUE(first->waitForClose());
    first.reset();
    // No client comes: the end alone releases both contexts, in load order, within a second.
    std::vector<std::string> lines;
    // Gives the index of a line, or lines.size() when it is absent, so "less than size" means
    // present and "equal to size" means missing. It captures by reference and so searches the
    // latest copy of the journal.
    auto position = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    do {
        lines = core.journal();
        // B's line is the one to wait for, since it is expected last; once it is there, A's must
        // be too.
        if (position("B delete ctx1") < static_cast<long>(lines.size()))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    // The loop also ends when the second is over, so the line's presence has to be checked again.
    ASSERT_LT(position("B delete ctx1"), static_cast<long>(lines.size()));
    // Also fails when A's line is missing, because its position is then the size, which lies
    // beyond B's.
    EXPECT_LT(position("A delete ctx1"), position("B delete ctx1"));
    // No second context was made, so the release cannot have been set off by a new connection.
    EXPECT_EQ(position("A create ctx2"), static_cast<long>(lines.size()));
    EXPECT_EQ(core.stop(), 0);
}

TEST(CoreHostTest, OddFilesInThePluginsFolderAreSkippedAndACreateOnlyPluginGetsContexts)
{
    // This source file is copied in twice: once with a library's suffix but no library inside,
    // once without the suffix. __FILE__ must therefore be a path that can be read from where the
    // test runs.
    CoreProcess core({{"00-text.so", __FILE__},
                      {"05-none.so", TEST_PLUGIN_NONE},
                      {"readme.txt", __FILE__},
                      {"10-create.so", TEST_PLUGIN_CREATE},
                      {"20-procs.so", TW_PROCS_MODULE}});
    unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    for (int i = 0; i < 2; ++i) {
        auto peer = connect(port);
        peer->sendStrings({"Version"});
        EXPECT_EQ(nameOf(peer->nextFrame()), "Return");
    }
    EXPECT_EQ(core.stop(), 0);
    // Two connections, one after the other, give ctx1 and ctx2. The other files add no lines, and
    // no delete line follows when the connections end.
    EXPECT_EQ(core.journal(), (std::vector<std::string>{"C create ctx1", "C create ctx2"}));
}

TEST(CoreHostTest, SurvivesClientsThatLeaveAtOnceAndAHundredConnectionsInARow)
{
    CoreProcess core(kProcsOnly);
    unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    // These clients leave without sending anything, so the host meets the end of the connection
    // where it expects the authorisation.
    for (int i = 0; i < 100; ++i) {
        vora::Socket socket;
        ASSERT_EQ(socket.connect("127.0.0.1", port), 0);
        socket.close();
    }
    // These finish the handshake first and then leave, which ends connections that are already
    // authorised.
    for (int i = 0; i < 20; ++i)
        connect(port)->close();
    auto peer = connect(port);
    peer->sendStrings({"Version"});
    EXPECT_EQ(nameOf(peer->nextFrame()), "Return");
    EXPECT_EQ(core.stop(), 0);
}

TEST(CoreHostTest, PluggingDevicesInTheWorldReachesADeviceSubscriber)
{
    CoreProcess core(kProcsOnly);
    unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    auto peer = connect(port);
    peer->sendStrings({"FlexRegisterDeviceNotification"});
    auto initial = framesUntil(*peer, "FlexRegisterDeviceNotificationComplete");
    // An ASSERT, because the indexing below relies on it. Frame 3 is the completion message that
    // ended the read, so three entries come before it.
    ASSERT_EQ(initial.size(), 4u);
    EXPECT_EQ(initial[0].strings().at(1), "20000001");
    EXPECT_EQ(nameOf(initial[2]), "AddedColorSensor");

    // Opened on the folder the running host uses as its world, so a change made here in the test
    // process reaches the host from outside.
    twqz::sim::World world(core.simFolder());
    // Each later change waits for the message of the one before, so every notification can be tied
    // to its cause. framesUntil passes over messages with other names in between.
    world.setPlugged("20000001", false);
    auto removed = framesUntil(*peer, "RemovedMonitor");
    EXPECT_EQ(removed.back().strings(), (std::vector<std::string>{"RemovedMonitor", "20000001", "RK111"}));
    world.setPlugged("SIM000001", false);
    EXPECT_EQ(nameOf(framesUntil(*peer, "RemovedColorSensor").back()), "RemovedColorSensor");
    world.setPlugged("20000001", true);
    auto added = framesUntil(*peer, "AddedMonitor").back().strings();
    // Only the first three strings are compared, so the message may carry more; the removal above
    // has to match as a whole.
    EXPECT_EQ(std::vector<std::string>(added.begin(), added.begin() + 3),
              (std::vector<std::string>{"AddedMonitor", "20000001", "RK111"}));
    world.setPlugged("SIM000001", true);
    EXPECT_EQ(nameOf(framesUntil(*peer, "AddedColorSensor").back()), "AddedColorSensor");
    peer->close();
    EXPECT_EQ(core.stop(), 0);
}

TEST(CoreHostTest, SessionAndClockEventsPostedToTheWorldReachASystemSubscriber)
{
    CoreProcess core(kProcsOnly);
    unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    auto peer = connect(port);
    peer->sendStrings({"FlexRegisterSystemNotification"});
    // The answer to this command shows that the registration sent before it has been handled.
    // Events written earlier could pass before there was a subscriber.
    peer->sendStrings({"Version"});
    framesUntil(*peer, "Return");
    // The stream is a temporary, so the lines are flushed and the file closed at the end of the
    // statement. Each line gives a notification centre and then a name; the last one names a
    // centre that is neither of the two used above it.
    std::ofstream(core.simFolder() + "/events", std::ios::app)
        << "workspace SessionDidResignActive\n"
        << "workspace SessionDidBecomeActive\n"
        << "distributed com.apple.MenuBarClock.ClockNotification\n"
        << "nowhere Ignored\n";
    // Read frame by frame rather than with framesUntil, so the order must match the file and
    // nothing may come in between.
    EXPECT_EQ(peer->nextFrame().strings(), std::vector<std::string>{"SessionDeactivate"});
    EXPECT_EQ(peer->nextFrame().strings(), std::vector<std::string>{"SessionActivate"});
    EXPECT_EQ(peer->nextFrame().strings(), std::vector<std::string>{"SystemTimeChange"});
    peer->close();
    EXPECT_EQ(core.stop(), 0);
}
