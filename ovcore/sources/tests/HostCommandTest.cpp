// Commands through the real core host and its procs plug-in, judged by their replies and the call journal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "sim/Hooks.h"
#include "sim/World.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

using vora_test::FlexTestPeer;

namespace {

const std::map<std::string, std::string> kProcsOnly = {{"20-procs.so", TW_PROCS_MODULE}};
const char* const kSerial = "20000001";
const char* const kProduct = "RK111";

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

std::vector<Call> calls(const CoreProcess& core)
{
    twqz::sim::World world(core.simFolder());
    std::vector<Call> out;
    for (const std::string& line : world.hooks().journal()) {
        std::vector<std::string> cols;
        std::size_t at = 0;
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            cols.push_back(line.substr(at, tab - at));
        cols.push_back(line.substr(at));
        if (cols.size() >= 5)
            out.push_back({cols[2], cols.back()});
    }
    return out;
}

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
        if (::testing::Test::HasFailure())
            return 0;
        if (!f.isBytes())
            continue;
        vora::FlexByteArray b(f.payload.data(), static_cast<unsigned>(f.payload.size()));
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
        twqz::sim::World(core_.simFolder()).setJournal(true);
        port_ = core_.start();
        ASSERT_NE(port_, 0) << core_.output();
        peer_ = connect(port_);
    }
    void TearDown() override
    {
        peer_.reset();
        EXPECT_EQ(core_.stop(), 0);
    }
    void addFault(const char* function, std::int64_t code)
    {
        twqz::sim::World(core_.simFolder()).addFault({function, 1, static_cast<std::int32_t>(code)});
    }
    std::vector<std::string> ask(const std::vector<std::string>& request)
    {
        peer_->sendStrings(request);
        return peer_->nextFrame().strings();
    }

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
    EXPECT_TRUE(journalled(core_, "DxCtrlSetBrightnessForStep", vora::kErrorInvalidArgument));

    std::vector<std::string> echoed = head;
    echoed.push_back("40");
    EXPECT_EQ(ask({"FlexDxSetBrightness", kSerial, kProduct, "40"}), echoed);

    addFault("DxCtrlGetBrightnessForStep", vora::kErrorInvalidArgument);
    EXPECT_EQ(ask({"FlexDxGetBrightness", kSerial, kProduct}),
              (std::vector<std::string>{"Return", "FlexDxGetBrightness", kSerial, kProduct, "Error"}));
    EXPECT_TRUE(journalled(core_, "DxCtrlGetBrightnessForStep", vora::kErrorInvalidArgument));
    EXPECT_EQ(ask({"FlexDxGetBrightness", kSerial, kProduct}),
              (std::vector<std::string>{"Return", "FlexDxGetBrightness", kSerial, kProduct, "40"}));
}

TEST_F(HostCommandTest, ASessionLockGoesBackWhenItsConnectionEnds)
{
    auto a = connect(port_);
    sendBytes(*a, "FlexTWSetupMain", monitorArgs());
    ASSERT_EQ(resultOf(*a, "ReturnFlexTWSetupMain"), 0);
    auto b = connect(port_);
    sendBytes(*b, "FlexTWSetupMain", monitorArgs());
    EXPECT_NE(resultOf(*b, "ReturnFlexTWSetupMain"), 0) << "the lock is A's while A is connected";
    a->close();
    a.reset();

    // A's end gave its lock back: C takes it, and gives it back itself.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto c = connect(port_);
        sendBytes(*c, "FlexTWSetupMain", monitorArgs());
        const std::int32_t result = resultOf(*c, "ReturnFlexTWSetupMain");
        if (result == 0) {
            sendBytes(*c, "FlexTWCleanupMain", monitorArgs());
            EXPECT_EQ(resultOf(*c, "ReturnFlexTWCleanupMain"), 0);
            return;
        }
        ::usleep(20000); // the core sees A's end on its own receive thread
    }
    ADD_FAILURE() << "the lock of a connection that ended was never given back";
}
