// The light-booth commands through the real core host and its procs plug-in, as a front end sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "lightbooth/tests/LightBoothList.h"
#include "sim/Hooks.h"
#include "sim/LightBox.h"
#include "sim/World.h"
#include "testworld/SimJournal.h"
#include "testworld/WorldBuilder.h"
#include "vora/FlexByteArray.h"

using twqz_test::Attributes;

namespace {

// What a run sent: its readings with their targets, and its completion.
struct Adjustment {
    // Each pair is the measured luminance and the target sent with it.
    std::vector<std::pair<double, double>> progress;
    // The starting values are ones no successful run gives, so a run without a Complete does not
    // pass for a success.
    uint32_t code = 1;
    double Y = -1, x = -1, y = -1;
    std::vector<unsigned char> complete;
};

// The box BOOTH on USB with the reference colorimeter lying on its light, in virtual time, the journal on.
twqz_test::WorldBuilder boothWorld(const Attributes& box = {})
{
    twqz_test::WorldBuilder b;
    b.journal();
    b.lightBox("BOOTH", "d2xx", box);
    // The attribute ties the sensor to the box's light, so its readings change as the tuner drives
    // the box.
    Attributes sensor = twqz_test::kExactSensor;
    sensor.push_back({"lightbox", "BOOTH"});
    b.sensor("SIM000001", "Reference Colorimeter", 1, 0, sensor);
    return b;
}

} // namespace

// Each test calls start first, which brings up a world, a core process, a peer connection and a
// sensor. The destructor closes the peer before stopping the core and expects a clean exit.
class LightBoothHost : public ::testing::Test {
protected:
    LightBoothHost() : core_(std::map<std::string, std::string>{{"20-procs.so", TW_PROCS_MODULE}}) {}
    ~LightBoothHost() override
    {
        // Null when start did not get as far as connecting.
        if (peer_)
            peer_->close();
        EXPECT_EQ(core_.stop(), 0);
    }

    void start(const twqz_test::WorldBuilder& world)
    {
        // The world is installed before the core starts, so the core finds its devices there from
        // the beginning.
        twqz::sim::World::install(core_.simFolder(), world.xml());
        const unsigned short port = core_.start();
        ASSERT_NE(port, 0) << core_.output();
        peer_ = std::make_unique<vora_test::FlexTestPeer>(port);
        sensor_ = OpenFirstSensor(*peer_);
    }

    void send(const char* name, const vora::FlexByteArray& args) { SendCommand(*peer_, name, args); }

    LightBoothList list()
    {
        send("FlexTWLightBoothGetDeviceList", vora::FlexByteArray());
        // The flag tells the parser whether a job handle precedes the list: false here, true for
        // the setup answer.
        return LightBoothList::parse(CoreMessage::until(*peer_, "ReturnFlexTWLightBoothGetDeviceList").bytes, false);
    }
    LightBoothList setup()
    {
        send("FlexTWLightBoothSetup", vora::FlexByteArray());
        return LightBoothList::parse(CoreMessage::until(*peer_, "ReturnFlexTWLightBoothSetup").bytes, true);
    }
    void handleCommand(const char* name, int32_t handle)
    {
        vora::FlexByteArray a;
        a.writeInt(handle);
        send(name, a);
    }

    // Runs one adjustment as a front end would: sends Begin, gathers Progress messages until the
    // Complete, then sends End. Messages of other names are passed over.
    Adjustment adjust(int32_t handle, int32_t booth, double target)
    {
        vora::FlexByteArray a;
        a.writeInt(handle);
        a.writeString(sensor_);
        a.writeInt(booth);
        // The spare value, which the job keeps but does not use.
        a.writeInt(-1);
        a.writeDouble(target, 6);
        send("FlexTWLightBoothBeginAdjustment", a);
        Adjustment run;
        for (;;) {
            const CoreMessage m = CoreMessage::next(*peer_);
            // After a failure the Complete may never come, so the loop gives up instead of waiting
            // on.
            if (::testing::Test::HasFailure())
                return run;
            vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
            if (m.name == "FlexTWLightBoothAdjustmentProgress") {
                // Read in a statement of its own: two reads inside one call's arguments could run
                // in either order and swap reading and target.
                const double Y = b.readDouble();
                run.progress.emplace_back(Y, b.readDouble());
            } else if (m.name == "FlexTWLightBoothAdjustmentComplete") {
                run.code = static_cast<uint32_t>(b.readInt());
                run.Y = b.readDouble();
                run.x = b.readDouble();
                run.y = b.readDouble();
                // The raw bytes are kept so that a test can compare the message exactly.
                run.complete = m.bytes;
                break;
            }
        }
        // The Complete is sent while the worker is still finishing; End joins it before the job is
        // used again or cleaned up.
        handleCommand("FlexTWLightBoothEndAdjustment", handle);
        return run;
    }

    // The world clock's times of the box's writes of that command.
    std::vector<double> writeTimes(const std::string& command)
    {
        // A journal line has the time in field 0, the call in field 2 and the written text in
        // field 3; shorter lines are skipped.
        std::vector<double> out;
        for (const std::string& line : twqz::sim::World(core_.simFolder()).hooks().journal()) {
            const std::vector<std::string> f = twqz_test::SimJournal::fields(line);
            if (f.size() >= 4 && f[2] == "FT_Write" && f[3] == command)
                out.push_back(std::stod(f[0]));
        }
        return out;
    }

    double boxLight()
    {
        // Asks the simulated box itself, so the result depends on neither the sensor nor the
        // messages.
        twqz::sim::World world(core_.simFolder());
        return twqz::sim::LightBox(world, "BOOTH").luminance();
    }

    CoreProcess core_;
    std::unique_ptr<vora_test::FlexTestPeer> peer_;
    std::string sensor_;
};

TEST_F(LightBoothHost, ListsTheBoxAndAdjustsItToTheTarget)
{
    start(boothWorld());
    ASSERT_FALSE(sensor_.empty());
    const std::vector<std::pair<int32_t, std::string>> expected = {{1, "BOOTH"}};
    const LightBoothList listed = list();
    EXPECT_EQ(listed.boxes, expected);
    EXPECT_EQ(listed.left, 0u);
    const LightBoothList job = setup();
    EXPECT_NE(job.handle, 0);
    EXPECT_EQ(job.boxes, expected);
    // Each list held the box in remote operation for about 500 ms of the world's time.
    const std::vector<double> remote = writeTimes("<R>"), normal = writeTimes("<N>");
    // One write from list() and one from setup(). The journal is read before the adjustment, whose
    // own selection of the box would add another.
    ASSERT_EQ(remote.size(), 2u);
    for (double r : remote) {
        // The scan's own release sends "<N>" too, before the box is selected.
        const auto back = std::lower_bound(normal.begin(), normal.end(), r);
        ASSERT_NE(back, normal.end());
        EXPECT_NEAR(*back - r, 500.0, 50.0);
    }

    const Adjustment run = adjust(job.handle, 0, 120.0);
    EXPECT_EQ(run.code, 0u);
    // The tuner stops near the target, not on it: 110 to 130 passes for 120.
    EXPECT_NEAR(run.Y, 120.0, 10.0);
    // The chromaticity of D50 white, compared to the six decimals the message carries.
    EXPECT_NEAR(run.x, 0.3457, 1e-6);
    EXPECT_NEAR(run.y, 0.3585, 1e-6);
    ASSERT_GE(run.progress.size(), 2u);
    for (const auto& p : run.progress)
        EXPECT_DOUBLE_EQ(p.second, 120.0);
    // The Complete repeats the tuner's last reading, which was also the last one sent as progress.
    EXPECT_DOUBLE_EQ(run.progress.back().first, run.Y);
    EXPECT_NEAR(boxLight(), 120.0, 10.0) << "a fresh reading of the box";
    handleCommand("FlexTWLightBoothCleanup", job.handle);
}

// The sensor works and only the box ignores its settings. Progress must therefore arrive, and the
// code must differ from the general error that a failed selection gives.
TEST_F(LightBoothHost, ABoxThatDoesNotFollowIsReportedSo)
{
    start(boothWorld({{"response", "stuck"}, {"stuckLow", "50"}}));
    const LightBoothList job = setup();
    const Adjustment run = adjust(job.handle, 0, 120.0);
    EXPECT_EQ(run.code, 0x80000009u); // the wire value of TWCode::kNotFollowing the front end reads
    EXPECT_FALSE(run.progress.empty());
    handleCommand("FlexTWLightBoothCleanup", job.handle);
}

TEST_F(LightBoothHost, WithoutABoxNothingIsListedAndAnAdjustmentFailsAtOnce)
{
    twqz_test::WorldBuilder empty;
    empty.journal();
    start(empty);
    EXPECT_TRUE(list().boxes.empty());
    const LightBoothList job = setup();
    EXPECT_NE(job.handle, 0);
    EXPECT_TRUE(job.boxes.empty());
    EXPECT_EQ(job.left, 0u);
    // No box has index 5 in an empty world, so the selection fails and the job skips both the
    // settle time and the tuner.
    const Adjustment run = adjust(job.handle, 5, 120.0);
    // The general error code, then Y, x and y with 6 decimals each. All three are zero because no
    // reading was accepted.
    const std::vector<unsigned char> expected = {0x00, 0x00, 0x00, 0x80, 6, 0, 0, 0, 0, 0, 0, 0, 6, 0,
                                                 0,    0,    0,    0,    0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(run.complete, expected);
    EXPECT_TRUE(run.progress.empty());
    handleCommand("FlexTWLightBoothCleanup", job.handle);
}
