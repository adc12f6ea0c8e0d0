// The simulated light box: its protocol, its faults, its light and the world-file checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "sim/LightBox.h"
#include "sim/Sensor.h"
#include "sim/SimClock.h"
#include "sim/SimError.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"

using twqz::sim::LightBox;
using twqz::sim::LightBoxSpec;
using twqz::sim::SimError;
using twqz_test::Attributes;
using twqz_test::WorldBuilder;

namespace {

// Builds a world with one display, one exact sensor and one light box. The caller's attributes are
// applied last, so a case can replace a single default and leave the rest valid.
WorldBuilder boxWorld(const Attributes& box = {})
{
    WorldBuilder b;
    b.display(1, 0, 1920, 1200, true);
    b.sensor("SIM000001", "Reference Colorimeter", 1, 1, twqz_test::kExactSensor);
    b.lightBox("ABCD", "d2xx",
               {{"brightness1", "40"}, {"brightness2", "7"}, {"counter1", "123"}, {"counter2", "4567"}});
    b.lightBoxOf("ABCD").set(box);
    return b;
}

} // namespace

TEST(SimLightBoxTest, AnswersTheProtocolAndKeepsItsStateInTheWorld)
{
    twqz_test::TestWorld tw;
    auto world = tw.install(boxWorld());
    LightBox box(*world, "ABCD");
    EXPECT_EQ(box.exchange("<T>"), "<!>");
    const std::string status = box.exchange("<S>");
    // Three digits for each brightness (040, 007), three zeros, then five digits for each counter
    // (00123, 04567). With "<S" and ">" that makes 22 characters.
    EXPECT_EQ(status, "<S0400070000012304567>");
    EXPECT_EQ(status.size(), 22u);

    // The rows run in order on one box, each starting from the state the last one left.
    // "<H100000>" sets 100 and 0. The 999 in the next row leaves channel one at 100 while channel
    // two becomes 50. A command with a digit missing or with a letter among them changes nothing,
    // and "<N>" ends remote mode but keeps the brightness.
    struct Case {
        const char* command;
        int b1, b2;
        bool remote;
    } cases[] = {
        {"<R>", 40, 7, true},        {"<H100000>", 100, 0, true},  {"<H999050>", 100, 50, true},
        {"<H05002>", 100, 50, true}, {"<Hx50020>", 100, 50, true}, {"<N>", 100, 50, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.exchange(c.command), "") << c.command;
        // If the box were missing, the default spec would stand in, so that the checks fail with
        // the command's name instead of following a null pointer.
        LightBoxSpec s = world->config()->lightBox("ABCD") ? *world->config()->lightBox("ABCD") : LightBoxSpec{};
        EXPECT_EQ(s.brightness1, c.b1) << c.command;
        EXPECT_EQ(s.brightness2, c.b2) << c.command;
        EXPECT_EQ(s.remote, c.remote) << c.command;
    }
    // Another process sees the same box.
    twqz::sim::World other(world->folder());
    EXPECT_EQ(LightBox(other, "ABCD").exchange("<S>"), "<S1000500000012304567>");
}

TEST(SimLightBoxTest, AFaultyBoxAnswersGarbageHalfOrNothingAndAnUnpluggedOneNothingAtAll)
{
    // Lengths follow from the good replies, 22 characters for the status and 3 for "<!>". Garbage
    // keeps the length, "short" cuts it to half rounded down (11 and 1), and "silent" gives
    // nothing.
    struct Case {
        const char* reply;
        std::size_t statusLength, testLength;
        bool readable;
    } cases[] = {{"garbage", 22, 3, false}, {"short", 11, 1, true}, {"silent", 0, 0, true}};
    for (const Case& c : cases) {
        twqz_test::TestWorld tw;
        auto world = tw.install(boxWorld({{"reply", c.reply}}));
        LightBox box(*world, "ABCD");
        const std::string status = box.exchange("<S>");
        EXPECT_EQ(status.size(), c.statusLength) << c.reply;
        EXPECT_EQ(box.exchange("<T>").size(), c.testLength) << c.reply;
        if (!c.readable)
            EXPECT_NE(status.find('\0'), std::string::npos) << "garbage hides its fields behind a NUL";
        else
            EXPECT_EQ(status, std::string("<S040007000001230").substr(0, c.statusLength)) << c.reply;
    }
    twqz_test::TestWorld tw;
    auto world = tw.install(boxWorld());
    world->setPlugged("ABCD", false);
    // An unplugged box throws, whereas the plugged but silent one above returns an empty reply;
    // callers can tell the two apart.
    EXPECT_THROW(LightBox(*world, "ABCD").exchange("<T>"), SimError);
    EXPECT_TRUE(world->config()->pluggedLightBoxes(LightBoxSpec::Transport::D2xx).empty());
    world->setPlugged("ABCD", true);
    EXPECT_EQ(world->config()->pluggedLightBoxes(LightBoxSpec::Transport::D2xx).size(), 1u);
    // The box was built with the d2xx transport, so plugging it back in must not make it appear
    // among the serial ones.
    EXPECT_TRUE(world->config()->pluggedLightBoxes(LightBoxSpec::Transport::Serial).empty());
}

TEST(SimLightBoxTest, ItsLightFollowsBrightnessOneThroughTheResponseModel)
{
    // By default the light rises by 20 cd/m2 per step, so 50 gives 1000. With limits of 100 and
    // 1100, step 25 gives 100 + 0.25 * 1000 = 350. A stuck lamp treats anything below 10 as 10
    // (200) and anything above 80 as 80 (1600), and follows normally in between.
    struct Case {
        Attributes model;
        int brightness;
        double cd;
    } cases[] = {
        {{}, 0, 0.0},
        {{}, 50, 1000.0},
        {{{"minCd", "100"}, {"maxCd", "1100"}}, 25, 350.0},
        {{{"response", "stuck"}, {"stuckLow", "10"}, {"stuckHigh", "80"}}, 3, 200.0},
        {{{"response", "stuck"}, {"stuckLow", "10"}, {"stuckHigh", "80"}}, 95, 1600.0},
        {{{"response", "stuck"}, {"stuckLow", "10"}, {"stuckHigh", "80"}}, 50, 1000.0},
    };
    for (const Case& c : cases) {
        twqz_test::TestWorld tw;
        auto world = tw.install(boxWorld(c.model));
        LightBox box(*world, "ABCD");
        char cmd[16];
        // The protocol wants exactly three digits per channel, hence the zero padding: 3 becomes
        // "<H003000>".
        std::snprintf(cmd, sizeof cmd, "<H%03d000>", c.brightness);
        box.exchange(cmd);
        EXPECT_NEAR(box.luminance(), c.cd, 1e-9) << cmd;
    }

    // A lagging lamp starts from the light it gave and closes 1 - 1/e of the gap per time constant.
    twqz_test::TestWorld tw;
    auto world = tw.install(boxWorld({{"response", "lag"}, {"lagMs", "1000"}}));
    LightBox box(*world, "ABCD");
    // The stored brightness of 40 counts as settled from the start: 40 * 20 = 800.
    EXPECT_NEAR(box.luminance(), 800.0, 1e-9);
    box.exchange("<H090000>");
    // No simulated time has passed, so the lamp still gives its old light although its goal is now
    // 1800.
    EXPECT_NEAR(box.luminance(), 800.0, 1e-9);
    world->clock().advance(1000);
    // After one time constant 1/e of the gap of 1000 is left: 1800 - 367.9 = 1432.1.
    EXPECT_NEAR(box.luminance(), 1800.0 - 1000.0 / std::exp(1.0), 1e-6);
    // Now 21 time constants after the change, what is left of the gap is under a millionth of a
    // cd/m2, well within the tolerance.
    world->clock().advance(20000);
    EXPECT_NEAR(box.luminance(), 1800.0, 1e-3);
    box.exchange("<H090050>"); // channel 2 alone leaves the lamp settled
    EXPECT_NEAR(box.luminance(), 1800.0, 1e-3);
}

TEST(SimLightBoxTest, ASensorLaidOnTheBoxReadsItsLight)
{
    twqz_test::TestWorld tw;
    auto world = tw.install(boxWorld({{"x", "0.3127"}, {"y", "0.329"}}));
    // Fetched before the sensor is moved, so this same object must follow each later change of
    // place.
    auto sensor = world->sensor("SIM000001");
    world->placeSensorOnLightBox("SIM000001", "ABCD");
    auto xyz = sensor->trueXYZ();
    EXPECT_NEAR(xyz[1], 800.0, 1e-9);
    // X / (X + Y + Z) is the chromaticity x, which must come out as the value given to the box.
    EXPECT_NEAR(xyz[0] / (xyz[0] + xyz[1] + xyz[2]), 0.3127, 1e-9);
    LightBox(*world, "ABCD").exchange("<H010000>");
    // Brightness 10 gives 200 cd/m2, and the exact sensor adds no error of its own, so the reading
    // can be held to 1e-9.
    EXPECT_NEAR(sensor->measure()[1], 200.0, 1e-9);
    // Putting the sensor on a display must take it off the box, or it would go on reading 200.
    world->placeSensor("SIM000001", 1, 10, 10);
    EXPECT_EQ(sensor->trueXYZ()[1], 0.0); // the display shows black: no monitor on it
    EXPECT_THROW(world->placeSensorOnLightBox("SIM000001", "NONE"), SimError);
    EXPECT_THROW(world->placeSensorOnLightBox("NOSENSOR", "ABCD"), SimError);
}

TEST(SimLightBoxTest, ABadLightBoxEntryIsRefusedWithItsReason)
{
    // Each row spoils an otherwise valid box, and the error must contain the given word. Several
    // values lie just past a limit: 101 and -1 for a brightness of 0 to 100, and 100000 for a
    // counter of five digits. In the last row x + y is 1.1, more than chromaticities can add up
    // to.
    struct Case {
        Attributes change;
        const char* reason;
    } cases[] = {
        {{{"serial", "ABCDEFGHIJKLMNOP"}}, "serial"},
        {{{"transport", "usb"}}, "transport"},
        {{{"mode", "remote-ish"}}, "mode"},
        {{{"brightness1", "101"}}, "brightness"},
        {{{"brightness2", "-1"}}, "brightness"},
        {{{"counter1", "100000"}}, "counters"},
        {{{"reply", "maybe"}}, "reply"},
        {{{"response", "log"}}, "response"},
        {{{"minCd", "10"}, {"maxCd", "5"}}, "minCd"},
        {{{"stuckLow", "60"}, {"stuckHigh", "50"}}, "stuckLow"},
        {{{"x", "0.8"}, {"y", "0.3"}}, "chromaticity"},
    };
    for (const Case& c : cases) {
        twqz_test::TestWorld tw;
        try {
            twqz::sim::WorldConfig::parse(boxWorld(c.change).xml(), "w.xml");
            ADD_FAILURE() << c.reason << " accepted";
        } catch (const SimError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    WorldBuilder twice = boxWorld();
    // Added under another serial and renamed afterwards, because lightBoxOf() finds a box by its
    // serial. The transports differ, so the serial alone must be enough for the refusal.
    twice.lightBox("ABCE", "serial");
    twice.lightBoxOf("ABCE").set("serial", "ABCD");
    EXPECT_THROW(twqz::sim::WorldConfig::parse(twice.xml(), "w.xml"), SimError);
    WorldBuilder nowhere = boxWorld();
    // The sensor claims to lie on a box that the world does not have; parsing must notice this,
    // before anything tries to read the light.
    nowhere.sensorOf("SIM000001").set("lightbox", "NONE").set("display", "0");
    EXPECT_THROW(twqz::sim::WorldConfig::parse(nowhere.xml(), "w.xml"), SimError);
}
