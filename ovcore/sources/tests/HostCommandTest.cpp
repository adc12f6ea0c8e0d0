// Commands through the real core host and its procs plug-in, judged by their replies and the call journal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "caljob/tests/CalMessages.h"
#include "sim/Hooks.h"
#include "sim/World.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

using vora_test::FlexTestPeer;

namespace {

// The key is the file name the plug-in gets under plugins/; the value is the built module that is
// copied there.
const std::map<std::string, std::string> kProcsOnly = {{"20-procs.so", TW_PROCS_MODULE}};
const char* const kSerial = "20000001";
const char* const kProduct = "RK111";

// Reads the answer to "Authorize" here, so the next frame a caller reads belongs to its own first
// request.
std::unique_ptr<FlexTestPeer> connect(unsigned short port)
{
    auto peer = std::make_unique<FlexTestPeer>(port);
    peer->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    EXPECT_TRUE(peer->nextFrame().isBytes());
    return peer;
}

// A journal line's function and result code, the columns a test judges by.
struct Call {
    std::string function;
    std::string code;
};

// Reads the journal afresh on each call, through a World opened on the core's sim folder while the
// core may still be running.
std::vector<Call> calls(const CoreProcess& core)
{
    twqz::sim::World world(core.simFolder());
    std::vector<Call> out;
    for (const std::string& line : world.hooks().journal()) {
        std::vector<std::string> cols;
        std::size_t at = 0;
        // Each pass takes the text up to the next tab and moves past it. For "a\tbc" the tab is at
        // 1, so "a" is stored and the search resumes at 2; no tab follows, and "bc" is added after
        // the loop.
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            cols.push_back(line.substr(at, tab - at));
        cols.push_back(line.substr(at));
        // Lines with fewer than five columns are skipped. The function is the third column and the
        // code the last, however many columns stand between them.
        if (cols.size() >= 5)
            out.push_back({cols[2], cols.back()});
    }
    return out;
}

// Compares codes as text, in the form hexCode gives them. The whole journal is searched, so a
// match from earlier in the same test counts too.
bool journalled(const CoreProcess& core, const std::string& function, std::int64_t code)
{
    for (const Call& c : calls(core))
        if (c.function == function && c.code == twqz_test::hexCode(code))
            return true;
    return false;
}

// A bytes-form command: its name, then the arguments.
void sendBytes(FlexTestPeer& peer, const std::string& name, const vora::FlexByteArray& args)
{
    vora::FlexByteArray message;
    message.writeString(name);
    message.writeBytes(args.data(), args.size());
    peer.sendBytes(message);
}

// The first int32 of the next bytes frame named `name`, skipping other frames.
std::int32_t resultOf(FlexTestPeer& peer, const std::string& name)
{
    for (;;) {
        vora::FlexFrame f = peer.nextFrame();
        // Ends the loop once the test has a failure, which would otherwise let it read on without
        // end. The 0 returned equals a success result, so the recorded failure is what fails the
        // test.
        if (::testing::Test::HasFailure())
            return 0;
        if (!f.isBytes())
            continue;
        vora::FlexByteArray b(f.payload.data(), static_cast<unsigned>(f.payload.size()));
        // Reading the name moves the position past it, so readInt takes the four bytes that
        // follow.
        if (b.readString() == name)
            return b.readInt();
    }
}

vora::FlexByteArray monitorArgs()
{
    vora::FlexByteArray args;
    args.writeString(kSerial);
    args.writeString(kProduct);
    return args;
}

// A core host on a private world with the journal on.
class HostCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The journal is switched on before the core starts, so no command can run ahead of it.
        twqz::sim::World(core_.simFolder()).setJournal(true);
        port_ = core_.start();
        // A failure here skips the test body, but TearDown still runs, with peer_ still null.
        ASSERT_NE(port_, 0) << core_.output();
        peer_ = connect(port_);
    }
    void TearDown() override
    {
        // The front end leaves first, so the core is stopped without this connection open.
        peer_.reset();
        EXPECT_EQ(core_.stop(), 0);
    }
    // Works on a running core, through its world folder. The fault hits a single call: of two
    // equal requests after it, the first fails and the second succeeds.
    void addFault(const char* function, std::int64_t code)
    {
        twqz::sim::World(core_.simFolder()).addFault({function, 1, static_cast<std::int32_t>(code)});
    }
    // Takes the very next frame as the reply, so no earlier answer may still be waiting unread on
    // this connection.
    std::vector<std::string> ask(const std::vector<std::string>& request)
    {
        peer_->sendStrings(request);
        return peer_->nextFrame().strings();
    }

    // Built before SetUp runs, so the sim folder is there when the journal is switched on.
    CoreProcess core_{kProcsOnly};
    unsigned short port_ = 0;
    std::unique_ptr<FlexTestPeer> peer_;
};

} // namespace

TEST_F(HostCommandTest, AFrameworkMonitorCommandWhoseCallFailsAnswersError)
{
    const std::vector<std::string> head = {"Return", "FlexDxSetBrightness", kSerial, kProduct};
    std::vector<std::string> refused = head;
    refused.push_back("Error");
    // Past the default monitor's last brightness step (1000), so the monitor refuses it.
    EXPECT_EQ(ask({"FlexDxSetBrightness", kSerial, kProduct, "1001"}), refused);
    // The journal shows that the refusal came from the device call itself, not from a check made
    // ahead of it.
    EXPECT_TRUE(journalled(core_, "DxCtrlSetBrightnessForStep", vora::kErrorInvalidArgument));

    std::vector<std::string> echoed = head;
    echoed.push_back("40");
    EXPECT_EQ(ask({"FlexDxSetBrightness", kSerial, kProduct, "40"}), echoed);

    addFault("DxCtrlGetBrightnessForStep", vora::kErrorInvalidArgument);
    EXPECT_EQ(ask({"FlexDxGetBrightness", kSerial, kProduct}),
              (std::vector<std::string>{"Return", "FlexDxGetBrightness", kSerial, kProduct, "Error"}));
    EXPECT_TRUE(journalled(core_, "DxCtrlGetBrightnessForStep", vora::kErrorInvalidArgument));
    // The fault is used up, and the 40 set earlier is still there: neither the failed read nor the
    // refused 1001 changed it.
    EXPECT_EQ(ask({"FlexDxGetBrightness", kSerial, kProduct}),
              (std::vector<std::string>{"Return", "FlexDxGetBrightness", kSerial, kProduct, "40"}));
}

TEST_F(HostCommandTest, ASessionLockGoesBackWhenItsConnectionEndsToTheOneThatWasRefused)
{
    for (bool abrupt : {false, true}) {
        SCOPED_TRACE(abrupt ? "reset" : "close");
        auto a = connect(port_);
        sendBytes(*a, "FlexTWSetupMain", monitorArgs());
        ASSERT_EQ(resultOf(*a, "ReturnFlexTWSetupMain"), 0);
        auto b = connect(port_);
        sendBytes(*b, "FlexTWSetupMain", monitorArgs());
        EXPECT_NE(resultOf(*b, "ReturnFlexTWSetupMain"), 0) << "the lock is A's while A is connected";
        if (abrupt)
            a->abort();
        else
            a->close();
        a.reset();

        // No other front end comes: B, refused before, asks again on its own connection and gets it.
        const auto gone = std::chrono::steady_clock::now();
        // Any value but 0 would do; it makes the loop ask at least once.
        std::int32_t result = -1;
        // The core learns of A's end on its own time, so B polls, pausing 20 ms after each
        // refusal, which allows about 50 attempts in the second. The limit is checked between
        // attempts only.
        while (result != 0 && std::chrono::steady_clock::now() - gone < std::chrono::seconds(1)) {
            sendBytes(*b, "FlexTWSetupMain", monitorArgs());
            result = resultOf(*b, "ReturnFlexTWSetupMain");
            if (result != 0)
                ::usleep(20000);
        }
        ASSERT_EQ(result, 0) << "the lock of a connection that ended was not given to the one refused";
        // Both rounds share one core, so B gives the lock back; otherwise A would be refused in
        // the second round.
        sendBytes(*b, "FlexTWCleanupMain", monitorArgs());
        EXPECT_EQ(resultOf(*b, "ReturnFlexTWCleanupMain"), 0);
    }
}

TEST(HostCalibrationTest, ACalibrationRightAfterAFrontEndDropsIsNeverRefusedAsBusy)
{
    CoreProcess core(kProcsOnly);
    twqz::sim::World world(core.simFolder());
    // Sensor and measurement time are set before the core starts. The 200 ms count as real time
    // only while the time scale is 1.
    world.placeSensor("SIM000001", 2, -1, -1);
    world.setMeasurementMs(200);
    const unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    // Each front end starts its calibration as soon as it is connected, sees it under way in real time and
    // drops without a word; the run it leaves ends in virtual time, as fast as its cancel lets it.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        FlexTestPeer peer(port);
        const std::string sensor = OpenFirstSensor(peer);
        ASSERT_FALSE(sensor.empty());
        SendCommand(peer, "FlexTWDoCalibration", CalibrationOfTheRK122(sensor).bytes());
        const CoreMessage result = CoreMessage::until(peer, "FlexTWDoCalibrationResult");
        vora::FlexByteArray b(result.bytes.data(), static_cast<unsigned>(result.bytes.size()));
        ASSERT_EQ(b.readInt(), 0) << "refused while the last front end's run was still being ended";
        // Real time starts only after the calibration is accepted, so connecting and opening the
        // sensor stay fast. Waiting for a progress message makes sure the run is under way when
        // the connection drops.
        world.setTimeScale(1);
        CoreMessage::until(peer, "FlexTWCalibrationProgress");
        world.setTimeScale(0);
        // Even rounds close and odd rounds abort, six of each, so both kinds of ending are
        // followed at once by a new calibration.
        if (round % 2)
            peer.abort();
        else
            peer.close();
    }
    // Nothing waits for the run left by the last round, so the core may have to end it while
    // stopping and must still exit with 0.
    EXPECT_EQ(core.stop(), 0);
}
