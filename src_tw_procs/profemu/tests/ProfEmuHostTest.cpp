// The profile-emulation commands through the real core host and its procs plug-in, as a front end sees them.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "emu3d/tests/Emu3DWorldFile.h"
#include "sim/MonitorState.h"
#include "sim/World.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

namespace {

// Held as the signed 32-bit value that readInt returns, so a reply's result can be compared with
// it directly.
const int32_t kFailed = static_cast<int32_t>(vora::kErrorGeneral);

std::string world() { return Emu3DWorldFile().xml(); }

// Runs each test against a core process of its own, with its own simulated world and one
// authorised connection. Requests go out through send, and next takes the following frame, so a
// test reads its replies strictly in the order they arrive.
class ProfEmuHost : public ::testing::Test {
protected:
    ProfEmuHost() : core_(std::map<std::string, std::string>{{"20-procs.so", TW_PROCS_MODULE}})
    {
        // The world goes into the core's folder before start, so the monitors are in place when
        // the first command arrives.
        twqz::sim::World::install(core_.simFolder(), world());
        const unsigned short port = core_.start();
        EXPECT_NE(port, 0) << core_.output();
        peer_ = std::make_unique<vora_test::FlexTestPeer>(port);
        peer_->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        // Takes the handshake's answer off the connection. Left there, it would be the first frame
        // next() returns and every later reply would be off by one.
        EXPECT_TRUE(peer_->nextFrame().isBytes());
    }
    ~ProfEmuHost() override
    {
        // The client leaves before the core is told to stop, and the exit result is then checked
        // as part of every test.
        peer_->close();
        EXPECT_EQ(core_.stop(), 0);
    }

    void send(const char* name, const vora::FlexByteArray& args) { SendCommand(*peer_, name, args); }
    CoreMessage next() { return CoreMessage::next(*peer_); }
    static vora::FlexByteArray body(const CoreMessage& f)
    {
        // Each call gives a new reader that starts at the first byte, so a frame can be read
        // several times.
        return vora::FlexByteArray(f.bytes.data(), static_cast<unsigned>(f.bytes.size()));
    }
    static vora::FlexByteArray handleArgs(int32_t handle)
    {
        vora::FlexByteArray a;
        a.writeInt(handle);
        return a;
    }
    static vora::FlexByteArray monitorArgs(const char* serial, const char* product)
    {
        vora::FlexByteArray a;
        a.writeString(serial);
        a.writeString(product);
        return a;
    }
    std::string srgb()
    {
        // lcms2 builds the profile and it is saved under the core's root, where the other process
        // opens it by path.
        const std::string path = core_.root() + "/srgb.icc";
        cmsHPROFILE h = cmsCreate_sRGBProfile();
        EXPECT_TRUE(cmsSaveProfileToFile(h, path.c_str()));
        cmsCloseProfile(h);
        return path;
    }
    // The BeginCreation answer's handle.
    int32_t handleOf(const CoreMessage& f)
    {
        EXPECT_EQ(f.name, "ReturnFlexTWProfEmu3DBeginCreation");
        EXPECT_EQ(f.bytes.size(), 4u);
        vora::FlexByteArray b = body(f);
        const int32_t handle = b.readInt();
        EXPECT_NE(handle, 0);
        return handle;
    }

    // Declared before peer_ because members are destroyed in reverse order, so the connection goes
    // before the process it talks to.
    CoreProcess core_;
    std::unique_ptr<vora_test::FlexTestPeer> peer_;
};

} // namespace

TEST_F(ProfEmuHost, ARequestWithoutArgumentsAnswersItsHandleThenTheFailureAlone)
{
    // Even an empty body gets a handle first. The failure follows as a completion of four bytes,
    // the result alone, with no count or table behind it.
    send("FlexTWProfEmu3DBeginCreation", vora::FlexByteArray());
    const int32_t handle = handleOf(next());
    const CoreMessage done = next();
    ASSERT_EQ(done.name, "FlexTWProfEmu3DComplete");
    ASSERT_EQ(done.bytes.size(), 4u);
    EXPECT_CODE(kFailed, body(done).readInt());
    // Cleanup has no reply to wait for. The next frame must be the Reset answer, which also shows
    // that nothing else was sent in between.
    send("FlexTWProfEmu3DCleanupCreation", handleArgs(handle));
    // The connection still answers.
    send("FlexTWProfEmu3DReset", monitorArgs("12345678", "RK119"));
    const CoreMessage reset = next();
    EXPECT_EQ(reset.name, "ReturnFlexTWProfEmu3DReset");
    EXPECT_EQ(body(reset).readInt(), 0);
}

TEST_F(ProfEmuHost, ACreationReportsEveryRowAndTheTableWhichApplyThenLoads)
{
    const std::string profile = srgb();
    vora::FlexByteArray args = monitorArgs("10000001", "RK122");
    args.writeString(profile);
    args.writeString(profile);
    args.writeInt(1);
    args.writeInt(0);
    send("FlexTWProfEmu3DBeginCreation", args);
    const int32_t handle = handleOf(next());
    int steps = 0;
    CoreMessage f = next();
    // Ends at the first frame that is not progress, which is then checked as the completion.
    // HasFailure ends it early once a check has failed. The steps must run 1, 2, 3 up to 289
    // without gaps: 289 rows of 17 entries make the 4913 of the table.
    for (; f.name == "FlexTWProfEmu3DProgress" && !HasFailure(); f = next()) {
        vora::FlexByteArray b = body(f);
        EXPECT_EQ(b.readInt(), ++steps);
        EXPECT_EQ(b.readInt(), 289);
    }
    EXPECT_EQ(steps, 289);
    ASSERT_EQ(f.name, "FlexTWProfEmu3DComplete");
    // Four bytes of result, four of count, then three 16-bit values per entry: 8 + 4913 * 6 =
    // 29486.
    ASSERT_EQ(f.bytes.size(), 8u + 4913u * 6u);
    vora::FlexByteArray done = body(f);
    EXPECT_EQ(done.readInt(), 0);
    ASSERT_EQ(done.readInt(), 4913);

    // Cancel of the finished worker returns at once: the next command's answer follows.
    send("FlexTWProfEmu3DCancelCreation", handleArgs(handle));
    send("FlexTWProfEmu3DCleanupCreation", handleArgs(handle));

    // The table as received, loaded into the other monitor, with two values beyond the last entry.
    vora::FlexByteArray apply = monitorArgs("12345678", "RK119");
    // Announces 14741 values while the bytes of 14739 follow. Divided by three that is 4913 whole
    // entries and two values over, and the result 0 below shows that the remainder does not make
    // the load fail.
    apply.writeInt(3 * 4913 + 2);
    apply.writeBytes(f.bytes.data() + 8, 4913u * 6u);
    send("FlexTWProfEmu3DApply", apply);
    const CoreMessage loaded = next();
    ASSERT_EQ(loaded.name, "ReturnFlexTWProfEmu3DApply12345678RK119");
    vora::FlexByteArray r = body(loaded);
    EXPECT_EQ(r.readString(), "12345678");
    EXPECT_EQ(r.readString(), "RK119");
    EXPECT_EQ(r.readInt(), 0);
    EXPECT_EQ(r.bytesAvailable(), 0u);

    // No values: refused.
    vora::FlexByteArray none = monitorArgs("12345678", "RK119");
    none.writeInt(0);
    send("FlexTWProfEmu3DApply", none);
    const CoreMessage refused = next();
    ASSERT_EQ(refused.name, "ReturnFlexTWProfEmu3DApply12345678RK119");
    vora::FlexByteArray rr = body(refused);
    // The serial and product come first in the refusal too and must be read past to reach the
    // result.
    rr.readString();
    rr.readString();
    EXPECT_CODE(kFailed, rr.readInt());

    // The loaded table is the monitor's now.
    twqz::sim::World sim(core_.simFolder());
    // Opens the same folder the core process works on, so this reads the state the command left
    // there and not a copy held by the test.
    const std::vector<double> table = sim.monitor("12345678")->get("3DLUTDirect");
    ASSERT_EQ(table.size(), 3u * 4913u);
    vora::FlexByteArray sent(f.bytes.data() + 8, 4913u * 6u);
    // readShort is signed: a value of 65535 arrives as -1, and the cast restores it before the
    // comparison.
    for (std::size_t i = 0; i < table.size(); ++i)
        ASSERT_EQ(table[i], static_cast<uint16_t>(sent.readShort())) << i;
}
