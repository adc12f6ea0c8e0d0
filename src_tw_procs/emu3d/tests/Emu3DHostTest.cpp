// The emulation 3D-LUT commands through the real core host and its procs plug-in, as a front end sees them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "emu3d/tests/Emu3DWorldFile.h"
#include "sim/Hooks.h"
#include "sim/Pipeline.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "testworld/WorldBuilder.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

namespace {

// One message from the core, split into its leading name and the payload behind it.
struct Frame {
    std::string name;
    std::vector<unsigned char> bytes; // after the name
};

std::string world() { return Emu3DWorldFile().xml(); }

// Each test runs a core process of its own on a simulated world and talks to it through one
// connected peer.
class Emu3DHost : public ::testing::Test {
protected:
    Emu3DHost() : core_(std::map<std::string, std::string>{{"20-procs.so", TW_PROCS_MODULE}})
    {
        // The world must be in the simulation folder before the core starts and its commands look
        // for a monitor.
        twqz::sim::World::install(core_.simFolder(), world());
        const unsigned short port = core_.start();
        EXPECT_NE(port, 0) << core_.output();
        peer_ = std::make_unique<vora_test::FlexTestPeer>(port);
        // The peer authorises itself first, and the answer is consumed here so that next() begins
        // with the replies to the test's own commands.
        peer_->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        EXPECT_TRUE(peer_->nextFrame().isBytes());
    }
    ~Emu3DHost() override
    {
        // The peer disconnects before the core is told to stop; an exit code other than 0 fails
        // the test.
        peer_->close();
        EXPECT_EQ(core_.stop(), 0);
    }

    void send(const char* name, const vora::FlexByteArray& args)
    {
        // The name and the arguments travel in a single byte message, the arguments directly
        // behind the name with no length of their own.
        vora::FlexByteArray message;
        message.writeString(name);
        message.writeBytes(args.data(), args.size());
        peer_->sendBytes(message);
    }
    Frame next()
    {
        vora::FlexFrame f = peer_->nextFrame();
        Frame out;
        vora::FlexByteArray b(f.payload.data(), static_cast<unsigned>(f.payload.size()));
        out.name = b.readString();
        // What remains after the name is counted from the end of the payload: for a handle reply 4
        // bytes are left, so the last 4 are copied.
        const unsigned long rest = b.bytesAvailable();
        out.bytes.assign(f.payload.end() - static_cast<long>(rest), f.payload.end());
        return out;
    }
    static int32_t firstInt(const Frame& f)
    {
        vora::FlexByteArray b(f.bytes.data(), static_cast<unsigned>(f.bytes.size()));
        return b.readInt();
    }
    static vora::FlexByteArray profileArgs(const char* serial, const char* product, const std::string& profile)
    {
        vora::FlexByteArray a;
        a.writeString(serial);
        a.writeString(product);
        a.writeString(profile);
        // The same path serves as both texts; the two numbers after it are the last arguments the
        // profile kind reads.
        a.writeString(profile);
        a.writeInt(1);
        a.writeInt(0);
        return a;
    }
    static vora::FlexByteArray handleArgs(int32_t handle)
    {
        vora::FlexByteArray a;
        a.writeInt(handle);
        return a;
    }
    static vora::FlexByteArray pathArgs(const std::string& path)
    {
        vora::FlexByteArray a;
        a.writeString(path);
        return a;
    }
    // The library calls happen in the core process, so their journal is read from the simulation
    // folder rather than from memory.
    std::vector<std::string> journal() { return twqz::sim::World(core_.simFolder()).hooks().journal(); }

    // Declared before the peer, so the peer is destroyed first.
    CoreProcess core_;
    std::unique_ptr<vora_test::FlexTestPeer> peer_;
};

} // namespace

TEST_F(Emu3DHost, ACreationAnswersItsHandleThenTheWholeTable)
{
    // No profile: the library's failure still comes as a whole message.
    send("FlexTWEmu3DProfileBeginCreation", profileArgs("10000001", "RK122", core_.root() + "/none.icc"));
    const Frame reply = next();
    ASSERT_EQ(reply.name, "ReturnFlexTWEmu3DBeginCreation");
    ASSERT_EQ(reply.bytes.size(), 4u);
    const int32_t handle = firstInt(reply);
    EXPECT_NE(handle, 0);
    const Frame done = next();
    ASSERT_EQ(done.name, "FlexTWEmu3DComplete");
    // Result 4 bytes, entry count 4, 4913 entries of 6 bytes = 29478 and 768 doubles of 8 bytes =
    // 6144, together 35630.
    EXPECT_EQ(done.bytes.size(), 35630u);
    vora::FlexByteArray b(done.bytes.data(), static_cast<unsigned>(done.bytes.size()));
    EXPECT_EQ(static_cast<uint32_t>(b.readInt()), 0x80000001u); // the wire value of LIBVEMU_ERR_BAD_ARGUMENT
    // The count is that of the full grid even though the library failed, because the worker sizes
    // the entries before it makes the call.
    EXPECT_EQ(b.readInt(), 4913);
    send("FlexTWEmu3DProfileCleanupCreation", handleArgs(handle));
}

// One job runs and one never starts. Both must answer a handle, and only the first may send a
// completion.
TEST_F(Emu3DHost, CreationsOfTwoKindsAnswerInOrderAndACleanupWaitsForTheComplete)
{
    send("FlexTWEmu3DProfileBeginCreation", profileArgs("12345678", "RK119", "/nonexistent.icc"));
    send("FlexTWEmu3DFilmBeginCreation", vora::FlexByteArray()); // cut short: never runs
    std::vector<int32_t> handles;
    int completes = 0;
    // The first job's worker runs beside the command thread, so its completion may arrive before
    // the second handle and is counted here too.
    while (handles.size() < 2 && !HasFailure()) {
        const Frame f = next();
        if (f.name == "ReturnFlexTWEmu3DBeginCreation")
            handles.push_back(firstInt(f));
        else if (f.name == "FlexTWEmu3DComplete")
            ++completes;
    }
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_NE(handles[0], 0);
    EXPECT_NE(handles[1], 0);
    EXPECT_NE(handles[0], handles[1]);
    // The cleanups hold the connection until the job has reported; the check's answer comes after.
    send("FlexTWEmu3DProfileCleanupCreation", handleArgs(handles[0]));
    send("FlexTWEmu3DFilmCleanupCreation", handleArgs(handles[1]));
    send("FlexTWEmu3DFilmCheck3DLUTFile", pathArgs(core_.root() + "/missing.lut"));
    // A completion not yet seen must come before the check's answer, since the cleanup joins the
    // worker first. The loop therefore ends at that answer.
    for (Frame f = next(); !HasFailure(); f = next()) {
        if (f.name == "FlexTWEmu3DComplete") {
            ++completes;
            continue;
        }
        ASSERT_EQ(f.name, "ReturnFlexTWEmu3DFilmCheck3DLUTFile");
        EXPECT_EQ(f.bytes, (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
        break;
    }
    EXPECT_EQ(completes, 1) << "the unstarted job sends nothing";

    // Without emulation slots the 3D LUT was reset, on the worker before the computation.
    const std::vector<std::string> lines = journal();
    // The names are matched with the tabs around them, so DxCtrlGetColorMatrixCount is not taken
    // for DxCtrlGetColorMatrix. The film job adds no line, because a short request ends before the
    // monitor is read.
    std::vector<std::string> order;
    for (const std::string& line : lines)
        for (const char* f : {"\tDxCtrlGetColorMatrix\t", "\tDxCtrlReset\t", "\tLIBVEMU_ProfEmu_CreateEmulationData\t"})
            if (line.find(f) != std::string::npos)
                order.push_back(f);
    EXPECT_EQ(order, (std::vector<std::string>{"\tDxCtrlGetColorMatrix\t", "\tDxCtrlReset\t",
                                               "\tLIBVEMU_ProfEmu_CreateEmulationData\t"}));
}

TEST_F(Emu3DHost, AnAppliedTableIsWhatTheMonitorThenShows)
{
    // 3 * 4913 = 14739 values, the count the command expects for a grid of 17.
    const long values = 3L * 17 * 17 * 17;
    vora::FlexByteArray a;
    a.writeString("12345678");
    a.writeString("RK119");
    a.writeInt(static_cast<int>(values));
    // Every node drives the panel at (1/4, 1/2, 3/4), whatever the signal.
    for (long i = 0; i < values; ++i)
        a.writeShort(static_cast<short>(i % 3 == 0 ? 16384 : i % 3 == 1 ? 32768 : 49151));
    // Each table is a straight ramp from 0 to 1, so the tables leave the 3D LUT's values as they
    // are.
    for (int i = 0; i < 768; ++i)
        a.writeDouble((i % 256) / 255.0, 6);
    send("FlexTWEmu3DApply", a);
    const Frame f = next();
    ASSERT_EQ(f.name, "ReturnFlexTWEmu3DApply12345678RK119");
    vora::FlexByteArray b(f.bytes.data(), static_cast<unsigned>(f.bytes.size()));
    EXPECT_EQ(b.readString(), "12345678");
    EXPECT_EQ(b.readString(), "RK119");
    EXPECT_EQ(b.readInt(), 0);
    bool askedGrid = false;
    // The line must carry the serial and product too, which shows that the grid was asked of this
    // very monitor.
    for (const std::string& line : journal())
        askedGrid = askedGrid || line.find("\tLIBVEMU_GetNum3DLUTPoints\t12345678 RK119") != std::string::npos;
    EXPECT_TRUE(askedGrid);

    // A fresh look at the world, as a measurement makes it.
    twqz::sim::World world(core_.simFolder());
    const auto pipeline = world.pipeline("12345678");
    const twqz::sim::Vec3 expected = pipeline->panel({16384 / 65535.0, 32768 / 65535.0, 49151 / 65535.0});
    // All nodes are equal, so two quite different signals must both give the panel's colour for
    // those node values. The tolerance grows with the expected value.
    for (const twqz::sim::Vec3& signal : {twqz::sim::Vec3{1, 1, 1}, twqz::sim::Vec3{0.2, 0.7, 0.1}}) {
        const twqz::sim::Vec3 xyz = pipeline->evaluate(signal);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(xyz[c], expected[c], 1e-6 * (1 + expected[c]));
    }
    // Guards against a pass without effect: the bare panel's white must have more than 1.5 times
    // the luminance, component 1, of white through the loaded table.
    const twqz::sim::Vec3 bare = twqz::sim::Pipeline::bare(*world.config()->model("RK119"), 1000).evaluate({1, 1, 1});
    EXPECT_GT(bare[1], 1.5 * pipeline->evaluate({1, 1, 1})[1]) << "white is no longer the panel's white";
}
