// The Flex server over TCP: port choice and publication, handshake, built-in
// commands, freeing ended connections, shut-down.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "ServerFixture.h"
#include "TestClient.h"
#include "vora/FlexHandshake.h"
#include "vora/FlexMediator.h"
#include "vora/Folders.h"
#include "vora/Socket.h"

namespace {

using server_test::bytesOf;
using server_test::ServerTest;
using server_test::TestClient;

typedef std::chrono::steady_clock Clock;

// The socket named taken stays bound until the test ends, so the manager cannot get the busy port
// and has to move upwards from it.
TEST_F(ServerTest, TakenStartPortMovesToTheNextFreePortAndPublishesIt)
{
    vora::Socket taken;
    unsigned short busy = taken.bind(0, "127.0.0.1");
    ASSERT_NE(busy, 0);
    unsigned short port = start(busy);
    EXPECT_GT(port, busy);
    EXPECT_EQ(port, manager_->getBoundPort());
    EXPECT_EQ(portFileText(), std::to_string(port));
    TestClient client(port);
    ASSERT_TRUE(client.connected());
    EXPECT_TRUE(client.authorize());
}

TEST_F(ServerTest, StartPortZeroPublishesTheSystemChosenPort)
{
    unsigned short port = start(0);
    ASSERT_NE(port, 0);
    EXPECT_EQ(port, manager_->getBoundPort());
    EXPECT_EQ(manager_->getConfigFilePath(), portFile());
    TestClient client(port);
    EXPECT_TRUE(client.authorize());
}

// A link is planted where the port file will go. If the server wrote through it, the target would
// lose its "keep" and the path would still be a link.
TEST_F(ServerTest, PortFileIsTheOwnersAloneAndReplacesALinkInsteadOfFollowingIt)
{
    const std::string target = folders_.dir().file("elsewhere");
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the server starts.
        std::ofstream(target) << "keep";
    }
    ASSERT_EQ(::symlink(target.c_str(), portFile().c_str()), 0);
    unsigned short port = start(0);
    ASSERT_NE(port, 0);
    struct stat info;
    // lstat() describes the path itself; stat() would follow a remaining link and report the
    // regular file behind it.
    ASSERT_EQ(::lstat(portFile().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream kept(target);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
}

TEST_F(ServerTest, ListensOnTheLoopbackInterfaceOnly)
{
    unsigned short port = start(0);
    ASSERT_NE(port, 0);
    char address[64];
    unsigned length = sizeof address;
    // Without a second interface there is no outside address to try, so the test is skipped rather
    // than passed.
    if (!vora::Socket::GetLocalAddress(address, &length))
        GTEST_SKIP() << "no network interface besides loopback";
    vora::Socket outside;
    // connect() returns 0 on success, so any other value means the port was not reachable through
    // that address.
    EXPECT_NE(outside.connect(address, port), 0);
}

TEST_F(ServerTest, ListenAddressCanBeSetForThoseWhoAskForIt)
{
    twqz_test::ScopedEnv all("TWQZ_LISTEN_ADDRESS", "0.0.0.0");
    unsigned short port = start(0);
    ASSERT_NE(port, 0);
    TestClient client(port);
    EXPECT_TRUE(client.authorize());
    stop();
    EXPECT_TRUE(portFileText().empty());
}

// Calls run() directly to see its own result, since start() reports a failed run and a missing
// port file alike as 0. Neither a bound port nor a port file may be left behind.
TEST_F(ServerTest, UnusableListenAddressPublishesNothing)
{
    twqz_test::ScopedEnv bad("TWQZ_LISTEN_ADDRESS", "not-an-address");
    manager_.reset(new vora::FlexMediatorManager(vora::FlexMediatorParamsFactory::DefaultFactory()));
    EXPECT_FALSE(manager_->run(false, 65000, kModule));
    EXPECT_EQ(manager_->getBoundPort(), 0);
    EXPECT_TRUE(portFileText().empty());
}

TEST_F(ServerTest, RightHandshakeIsAnsweredByPermitWithThreeStrings)
{
    TestClient client(start());
    client.sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    std::string name;
    std::vector<unsigned char> arguments;
    ASSERT_TRUE(client.nextBytes(name, arguments));
    EXPECT_EQ(name, "Permit");
    // The reads follow the order on the wire: server identifier with module name, common database
    // folder, user database folder. The common one comes from TWQZ_COMMON_DATA_DIR as set by
    // PrivateFolders. Zero bytes left at the end proves there is no fourth value.
    vora::FlexByteArray permit(arguments.data(), static_cast<unsigned int>(arguments.size()));
    EXPECT_EQ(permit.readString(), std::string(vora::kFlexServerIdentifier) + "+" + vora::GetModuleName());
    EXPECT_EQ(permit.readString(), folders_.dir().file("common-data") + "/VORA/db");
    EXPECT_EQ(permit.readString(), folders_.dir().path() + "/.local/share/VORA/db");
    EXPECT_EQ(permit.bytesAvailable(), 0u);
}

TEST_F(ServerTest, WrongHandshakesGetNothing)
{
    TestClient client(start());
    // One wrong identifier, one wrong vendor word, two messages cut short and one with the words
    // swapped. The connection has to survive all five, because authorize() then uses the same one.
    const std::vector<std::vector<std::string>> wrong = {
        {"Authorize", vora::kFlexVendorWord, "{00000000-0000-0000-0000-000000000000}"},
        {"Authorize", "XXXX", vora::kFlexClientIdentifier},
        {"Authorize", vora::kFlexVendorWord},
        {"Authorize"},
        {"Authorize", vora::kFlexClientIdentifier, vora::kFlexVendorWord},
    };
    for (const auto& message : wrong)
        client.sendStrings(message);
    // The first answer is the one to the right handshake.
    EXPECT_TRUE(client.authorize());
}

TEST_F(ServerTest, CommandsBeforeTheHandshakeGetNothing)
{
    TestClient client(start());
    client.sendStrings({"Version"});
    client.sendBytes("FlexEcho", vora::FlexByteArray());
    client.sendStrings({"FlexRegisterSystemNotification"});
    client.sendStrings({"FlexRegisterDeviceNotification"});
    // authorize() reads just the next frame and wants Permit, so an early reply to one of the four
    // commands would be read in its place and fail here.
    ASSERT_TRUE(client.authorize());
    // Nothing queued before Permit, and the subscription did not happen.
    client.sendStrings({"Version"});
    EXPECT_EQ(client.nextStrings(), (std::vector<std::string>{"Return", "Version", "ovframe", "65536"}));
}

// Uses a plain Socket because neither the request nor the answer is a Flex frame: both are bare
// text ending in a NUL.
TEST_F(ServerTest, PolicyFileRequestIsAnsweredBeforeAnyHandshake)
{
    vora::Socket client;
    const unsigned short port = start();
    ASSERT_EQ(client.connect("127.0.0.1", port), 0);
    // The explicit length keeps the NUL: 22 visible characters plus one. Built from the literal
    // alone, the string would stop before it.
    const std::string request("<policy-file-request/>\0", 23); // the request ends with its NUL
    ASSERT_EQ(client.send(request), 0);
    // Any domain, but only this server's port.
    const std::string expected = "<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"" +
                                 std::to_string(port) + "\"/></cross-domain-policy>" + std::string(1, '\0');
    std::vector<unsigned char> answer;
    // TCP may deliver the answer in pieces, so reading goes on until the expected size is reached.
    // An empty read ends the loop and leaves the comparison to fail.
    while (answer.size() < expected.size()) {
        std::vector<unsigned char> more = client.receive(10000);
        if (more.empty())
            break;
        answer.insert(answer.end(), more.begin(), more.end());
    }
    EXPECT_EQ(std::string(answer.begin(), answer.end()), expected);
}

TEST_F(ServerTest, VersionAnswersWithTheFrameNameAndNumber)
{
    TestClient client(start());
    ASSERT_TRUE(client.authorize());
    client.sendStrings({"Version", "ignored"});
    EXPECT_EQ(client.nextStrings(), (std::vector<std::string>{"Return", "Version", "ovframe", "65536"}));
    // The next reply read belongs to Version, so Exit from a client is not answered and ends
    // neither the connection nor the server.
    client.sendStrings({"Exit"});
    client.sendStrings({"Version"});
    EXPECT_EQ(client.nextStrings(), (std::vector<std::string>{"Return", "Version", "ovframe", "65536"}));
}

TEST_F(ServerTest, EchoSendsTheArgumentBytesBackUnchanged)
{
    TestClient client(start());
    ASSERT_TRUE(client.authorize());
    std::string name;
    std::vector<unsigned char> arguments;
    // With no arguments the reply still comes, carrying just its name.
    client.sendBytes("FlexEcho");
    ASSERT_TRUE(client.nextBytes(name, arguments));
    EXPECT_EQ(name, "ReturnFlexEcho");
    EXPECT_TRUE(arguments.empty());

    // Mixed types check that the arguments return as raw bytes, whatever they encode.
    vora::FlexByteArray payload;
    payload.writeInt(42);
    payload.writeString("text");
    payload.writeDouble(0.5, 2);
    payload.writeBool(true);
    client.sendBytes("FlexEcho", payload);
    ASSERT_TRUE(client.nextBytes(name, arguments));
    EXPECT_EQ(name, "ReturnFlexEcho");
    EXPECT_EQ(arguments, bytesOf(payload));
}

// Five frames are joined into one stream before sending, so the server has to find the frame
// borders itself and keep the replies in order.
TEST_F(ServerTest, EchoesOfLargeAndBackToBackArgumentsComeBackWholeAndInOrder)
{
    TestClient client(start());
    ASSERT_TRUE(client.authorize());
    // Sizes around and far beyond one read and one write, all in one write, each its own filler.
    const std::size_t sizes[] = {5, 65536, 0, 3u << 20, 7};
    std::vector<vora::FlexByteArray> payloads;
    std::vector<unsigned char> stream;
    for (std::size_t size : sizes) {
        vora::FlexByteArray payload;
        // payloads.size() is the index of the payload being built, as it is added only at the end
        // of the loop. It serves as leading number and picks the filler: the first is 0 with five
        // 'a', the last 4 with seven 'e'.
        payload.writeInt(static_cast<int>(payloads.size()));
        payload.writeString(std::string(size, static_cast<char>('a' + payloads.size())));
        vora::FlexByteArray message;
        message.writeString("FlexEcho");
        message.writeBytes(payload.data(), payload.size());
        std::vector<unsigned char> frame = vora::FlexFrame::encodeBytes(message.data(), message.size(), 1, false);
        stream.insert(stream.end(), frame.begin(), frame.end());
        payloads.push_back(payload);
    }
    client.sendRaw(stream);
    for (const vora::FlexByteArray& payload : payloads) {
        std::string name;
        std::vector<unsigned char> arguments;
        ASSERT_TRUE(client.nextBytes(name, arguments));
        EXPECT_EQ(name, "ReturnFlexEcho");
        // Compared inside EXPECT_TRUE because EXPECT_EQ would try to print the vectors on a
        // mismatch, and one payload holds over 3 MB.
        EXPECT_TRUE(arguments == bytesOf(payload)) << "reply of " << arguments.size() << " bytes";
    }
}

// The leading int is the delay in milliseconds and is echoed along with the rest. The quick echo
// is sent during the wait but must be answered second, so commands on one connection run in order.
TEST_F(ServerTest, EchoDelayHoldsTheConnectionUntilItAnswers)
{
    TestClient client(start());
    ASSERT_TRUE(client.authorize());
    vora::FlexByteArray delayed;
    delayed.writeInt(250);
    delayed.writeString("after");
    vora::FlexByteArray quick;
    quick.writeString("meanwhile");
    // Taken before sending, so the measured time includes the whole delay and a slow machine can
    // only lengthen it.
    auto sent = Clock::now();
    client.sendBytes("FlexEchoDelay", delayed);
    client.sendBytes("FlexEcho", quick);
    std::string name;
    std::vector<unsigned char> arguments;
    ASSERT_TRUE(client.nextBytes(name, arguments));
    EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(250));
    EXPECT_EQ(name, "ReturnFlexEchoDelay");
    EXPECT_EQ(arguments, bytesOf(delayed));
    ASSERT_TRUE(client.nextBytes(name, arguments));
    EXPECT_EQ(name, "ReturnFlexEcho");
    EXPECT_EQ(arguments, bytesOf(quick));
}

// Neither an absent delay nor -1 may block the answer; taken as unsigned, -1 would be a wait of
// 4294967295 ms.
TEST_F(ServerTest, EchoDelayWithoutArgumentsOrWithANegativeDelayAnswersAtOnce)
{
    TestClient client(start());
    ASSERT_TRUE(client.authorize());
    std::string name;
    std::vector<unsigned char> arguments;
    client.sendBytes("FlexEchoDelay");
    ASSERT_TRUE(client.nextBytes(name, arguments));
    EXPECT_EQ(name, "ReturnFlexEchoDelay");
    EXPECT_TRUE(arguments.empty());
    vora::FlexByteArray negative;
    negative.writeInt(-1);
    client.sendBytes("FlexEchoDelay", negative);
    ASSERT_TRUE(client.nextBytes(name, arguments));
    EXPECT_EQ(arguments, bytesOf(negative));
}

TEST_F(ServerTest, HugeEchoDelayIsCutToTenSeconds)
{
    TestClient client(start());
    ASSERT_TRUE(client.authorize());
    vora::FlexByteArray huge;
    huge.writeInt(INT_MAX);
    client.sendBytes("FlexEchoDelay", huge);
    std::string name;
    std::vector<unsigned char> arguments;
    // INT_MAX milliseconds is almost 25 days, so a reply within this 60-second limit shows that
    // the delay was cut. The limit is well above ten seconds to allow for slow machines. The
    // echoed argument keeps its uncut value.
    ASSERT_TRUE(client.nextBytes(name, arguments, 60000));
    EXPECT_EQ(name, "ReturnFlexEchoDelay");
    EXPECT_EQ(arguments, bytesOf(huge));
}

// Counts the live connections by their delegates, which each mediator frees last.
class CountingFactory : public vora::FlexMediatorParamsFactory {
public:
    // Ties one entry in live_ to one delegate: createDelegator() adds it and this destructor
    // removes it. The factory must therefore outlive every delegate it made.
    class Delegate : public vora::FlexMediatorDelegateInterface {
    public:
        Delegate(CountingFactory* factory, vora::FlexMediator* mediator) : factory_(factory), mediator_(mediator) {}
        ~Delegate() override { factory_->freed(mediator_); }

    private:
        CountingFactory* factory_;
        vora::FlexMediator* mediator_;
    };

    // The caller takes over the new delegate. The lock is needed because the test thread reads
    // live_ while the server adds and removes connections.
    vora::FlexMediatorDelegateInterface* createDelegator(vora::FlexMediator* mediator) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        live_.insert(mediator);
        return new Delegate(this, mediator);
    }
    // The pointer serves only as a key here and is not followed, as the mediator is already being
    // torn down.
    void freed(vora::FlexMediator* mediator)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        live_.erase(mediator);
        changed_.notify_all();
    }
    std::size_t live()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return live_.size();
    }
    std::size_t ended()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        std::size_t count = 0;
        for (vora::FlexMediator* mediator : live_)
            count += mediator->isConnected() ? 0 : 1;
        return count;
    }
    // The count is checked before waiting and again after each wake-up, so a change that came
    // earlier is not missed. Returns false if the count is not reached within ten seconds.
    bool waitForLive(std::size_t count)
    {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, std::chrono::seconds(10), [&] { return live_.size() == count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<vora::FlexMediator*> live_;
};

TEST_F(ServerTest, EndedConnectionsAreFreedAsTheyEndWithoutAnotherClient)
{
    CountingFactory factory;
    unsigned short port = start(0, &factory);
    TestClient first(port), second(port), third(port);
    for (TestClient* client : {&first, &second, &third})
        ASSERT_TRUE(client->authorize());
    // Permit has reached all three clients, so their delegates must already exist and no waiting
    // is needed.
    ASSERT_EQ(factory.live(), 3u);
    const auto closed = Clock::now();
    first.close();
    second.close();
    // No client comes after them: their ends alone free them, delegates and all.
    EXPECT_TRUE(factory.waitForLive(1));
    // waitForLive() would accept up to ten seconds; this holds the freeing to under one, so a slow
    // periodic clean-up would fail.
    EXPECT_LT(Clock::now() - closed, std::chrono::seconds(1));
    third.sendStrings({"Version"});
    EXPECT_EQ(third.nextStrings().size(), 4u);
    TestClient fourth(port);
    EXPECT_TRUE(fourth.authorize());
    // The third and fourth clients are left, which also shows that the server still accepts after
    // freeing others.
    EXPECT_TRUE(factory.waitForLive(2));
    // Stopped here and not left to TearDown(): the factory is local to this test, and the
    // delegates call it while they are freed.
    stop();
    EXPECT_EQ(factory.live(), 0u);
}

TEST_F(ServerTest, ExitWithoutClientsReturnsAndRemovesThePortFile)
{
    ASSERT_NE(start(), 0);
    // exit() alone must clear the bound port. The manager is then destroyed before the file is
    // checked, and TearDown() finds a null pointer.
    manager_->exit();
    EXPECT_EQ(manager_->getBoundPort(), 0);
    manager_.reset();
    EXPECT_TRUE(portFileText().empty());
}

// The second client never authorizes, so exit() has to end connections on both sides of the
// handshake. The manager is kept, so TearDown() calls exit() on it again, which must do no harm.
TEST_F(ServerTest, ExitWithConnectedClientsEndsTheirConnections)
{
    unsigned short port = start();
    TestClient first(port), second(port);
    ASSERT_TRUE(first.authorize());
    second.sendStrings({"Version"});
    manager_->exit();
    EXPECT_TRUE(first.waitForClose());
    EXPECT_TRUE(second.waitForClose());
}

} // namespace
