// The tuner over the driver library and a simulated box on USB, with readings the test gives or the box's own light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BoothDriver/LightBox.h"
#include "BoothTuner/BoothTuner.h"
#include "JUSTBoothLink2/JUSTBoothLink2.h"
#include "JUSTBoothLink2/SerialPortList.h"
#include "clock/Clock.h"
#include "clock/SimClockBackend.h"
#include "sim/LightBox.h"
#include "sim/World.h"
#include "testworld/SimJournal.h"
#include "testworld/TestWorld.h"

using twqz_test::Attributes;
using twqz_test::WorldBuilder;

namespace {

constexpr int32_t kFailed = static_cast<int32_t>(kBoothTunerFailed);
constexpr int32_t kNotFollowing = static_cast<int32_t>(kBoothTunerNotFollowing);
constexpr int32_t kEnded = static_cast<int32_t>(kBoothTunerEnded);

// What the plain callbacks reach: the reading for the n-th call (0-based), and what they saw.
std::function<double(int n)> g_reading;
// Counts the calls of measure, failed ones too, and is the index handed to g_reading.
int g_readings = 0;
// Each code passed to done, in order, so a test sees how often it was called as well as with what.
std::vector<int32_t> g_done;

// A test makes a measurement fail by letting g_reading give NaN. The tuner decides on Y alone, so
// the chromaticity can be fixed.
unsigned char measure(colour* c)
{
    const double Y = g_reading(g_readings++);
    if (std::isnan(Y))
        return 0;
    *c = colour{};
    c->Y = Y;
    c->x = 0.3457;
    c->y = 0.3585;
    return 1;
}

void done(int32_t result) { g_done.push_back(result); }

// The world's clock, which at world time `at` does `action` once (as a cancel arriving then would).
class ClockWithEvent : public twqz::clock::SimClockBackend {
public:
    ClockWithEvent(double at, std::function<void()> action) : at_(at), action_(std::move(action)) {}
    void wait(double ms) override
    {
        const double now = nowMs();
        // Splits the one wait that reaches the moment, keeping its total length: a 500 ms wait
        // begun 200 ms before it becomes 200 ms, the action, then 300 ms.
        if (action_ && now + ms >= at_) {
            SimClockBackend::wait(at_ - now);
            // Emptied before it is called, so a wait made inside the action cannot start it again.
            std::exchange(action_, nullptr)();
            SimClockBackend::wait(now + ms - at_);
            return;
        }
        SimClockBackend::wait(ms);
    }

private:
    double at_;
    std::function<void()> action_;
};

// One method called without Start, which would clear the end flag first.
using Method = int32_t (*)(double, double, BoothTunerMeasureCallback, BoothTunerDoneCallback);
int32_t direct(Method method, double target, double tolerance, BoothTunerMeasureCallback m, BoothTunerDoneCallback d)
{
    // With the flag still at 1 either method would return kEnded before its first reading.
    g_terminated = 0;
    const int32_t result = method(target, tolerance, m, d);
    g_terminated = 1;
    return result;
}

// The tuner keeps its settings in globals, so SetUp puts them back to known values and no test
// depends on the one before it.
class BoothTunerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty list, not nullopt: nullopt would bring the machine's own serial ports into the
        // search.
        jbl::SerialPortList::setOverride(std::vector<std::string>{});
        g_readings = 0;
        g_done.clear();
        BoothTunerSetTolerance(10.0);
        BoothTunerSetWaitingTime(5000);
        BoothTunerSetGTIFineAdjustment(0);
    }

    void TearDown() override
    {
        twqz::clock::ClockBackend::install(nullptr);
        LightBoxReleaseDevice();
        jbl::SerialPortList::setOverride(std::nullopt);
        // The function set by select captures the fixture, and others capture a test's locals, so
        // it must not outlive the test.
        g_reading = nullptr;
    }

    // The box LIGHT on USB (0 to 2000 cd/m2 over 0 to 100 %), listed and selected; readings are its light.
    void select(const Attributes& box = {})
    {
        WorldBuilder b;
        b.journal();
        b.lightBox("LIGHT", "d2xx", box);
        world_ = tw_.install(b);
        int32_t n = 0;
        ASSERT_EQ(LightBoxGetNumDevice(&n), 0);
        ASSERT_EQ(LightBoxSetDevice(0), 0);
        journal_ = twqz_test::SimJournal(world_);
        // Started after the box is selected, so that settings() sees just what the run itself
        // sends.
        journal_.start();
        // Throws away the waits made while listing and selecting, which would otherwise count in
        // settleWaits().
        tw_.takeWaits();
        g_readings = 0;
        g_reading = [this](int) { return twqz::sim::LightBox(*world_, "LIGHT").luminance(); };
    }

    int brightness() { return world_->config()->lightBox("LIGHT")->brightness1; }
    // Turns the box without the driver, as a hand on its knob would; the copy keeps its other
    // properties as they were.
    void setBrightness(int percent)
    {
        auto b = *world_->config()->lightBox("LIGHT");
        b.brightness1 = percent;
        world_->setLightBox(b);
    }
    // The brightness settings sent, as their texts.
    std::vector<std::string> settings()
    {
        std::vector<std::string> out;
        // The prefix picks out brightness commands from status, mode and connection ones.
        // "<H050001>" sets the first brightness to 50 and the second to 1.
        for (const std::string& w : journal_.argsOf("FT_Write"))
            if (w.rfind("<H", 0) == 0)
                out.push_back(w);
        return out;
    }
    // The settle waits made, in whole waiting times: each goes by in short slices.
    long settleWaits()
    {
        double total = 0;
        for (double w : tw_.takeWaits())
            total += w;
        // Rounding absorbs the short waits before writes: 30200 ms gives 6.04, so 6. The divisor
        // must match the waiting time set in SetUp.
        return std::lround(total / 5000.0);
    }

    twqz_test::TestWorld tw_;
    std::shared_ptr<twqz::sim::World> world_;
    twqz_test::SimJournal journal_;
};

} // namespace

TEST_F(BoothTunerTest, KeepsItsSettings)
{
    EXPECT_EQ(BoothTunerVersion(), 0x01000203);
    BoothTunerSetTolerance(-5.0);
    EXPECT_EQ(BoothTunerGetTolerance(), 5.0);
    BoothTunerSetTolerance(std::nan(""));
    EXPECT_EQ(BoothTunerGetTolerance(), 5.0);
    // A negative time is refused, so the answer is the 5000 from SetUp.
    EXPECT_EQ(BoothTunerSetWaitingTime(-1), 5000);
    EXPECT_EQ(BoothTunerSetWaitingTime(200), 200);
    EXPECT_EQ(BoothTunerGetWaitingTime(), 200);
    EXPECT_EQ(BoothTunerSetGTIFineAdjustment(-2), -2);
    EXPECT_EQ(BoothTunerGetGTIFineAdjustment(), -2);
    EXPECT_EQ(BoothTunerEnd(), 0);
    EXPECT_EQ(g_terminated.load(), 1);
    colour last{};
    EXPECT_EQ(BoothTunerGetLastXYZ(&last), 0);
    EXPECT_EQ(BoothTunerGetLastXYZ(nullptr), 1);
}

TEST_F(BoothTunerTest, ATargetOutOfRangeIsRefusedWithoutAReading)
{
    g_reading = [](int) { return 100.0; };
    // One value above 2500, one below -0.0001, and NaN, which fails both comparisons.
    for (double target : {2600.0, -0.01, std::nan("")}) {
        g_done.clear();
        EXPECT_EQ(BoothTunerStart(target, measure, done), -2) << target;
        EXPECT_EQ(g_done, std::vector<int32_t>{kFailed}) << target;
    }
    EXPECT_EQ(g_readings, 0);
    EXPECT_EQ(g_terminated.load(), 1);

    // 0 is a target; with no box selected the stepping method fails at its first brightness read.
    g_done.clear();
    EXPECT_EQ(BoothTunerStart(0.0, measure, done), -1);
    EXPECT_EQ(g_done, std::vector<int32_t>{kFailed});
    // The callback runs before the brightness is asked for, so one reading is made even without a
    // box.
    EXPECT_EQ(g_readings, 1);
}

TEST_F(BoothTunerTest, BisectionHalvesTheBrightnessBracketUntilTheLightIsWithinTolerance)
{
    select({{"brightness1", "100"}});
    ASSERT_EQ(BoothTunerStart(120.0, measure, done), 0);
    EXPECT_EQ(g_done, std::vector<int32_t>{0});
    // At 20 cd/m2 per percent: 100 % gives 2000, so 50, 25, 12.5 sent as 13, 6.5 as 7 (140 cd/m2)
    // and 3.5 as 4 (80, too dark). The middle of 4 and 7 is 5.5, sent as 6, which gives 120.
    EXPECT_EQ(settings(),
              (std::vector<std::string>{"<H050001>", "<H025001>", "<H013001>", "<H007001>", "<H004001>", "<H006001>"}));
    EXPECT_EQ(settleWaits(), 6);
    EXPECT_EQ(g_readings, 7);
    colour last{};
    EXPECT_EQ(BoothTunerGetLastXYZ(&last), 0);
    EXPECT_DOUBLE_EQ(last.Y, 120.0);
    EXPECT_EQ(brightness(), 6);
}

TEST_F(BoothTunerTest, BisectionStopsForABoxThatDoesNotFollow)
{
    struct Case {
        const char* what;
        Attributes box;
        double target;
        int32_t result;
    } cases[] = {
        {"the light cannot go below half", {{"response", "stuck"}, {"stuckLow", "50"}}, 120.0, kNotFollowing},
        {"it reaches full brightness", {{"brightness1", "50"}}, 2100.0, kNotFollowing},
    };
    for (const Case& c : cases) {
        g_done.clear();
        select(c.box);
        // Start answers 0 for a box that does not follow, so the code itself has to be checked
        // through done.
        EXPECT_EQ(BoothTunerStart(c.target, measure, done), c.result == kFailed ? -1 : 0) << c.what;
        EXPECT_EQ(g_done, std::vector<int32_t>{c.result}) << c.what;
        LightBoxReleaseDevice();
    }
}

TEST_F(BoothTunerTest, AFailedReadingFailsTheRun)
{
    select();
    g_reading = [](int n) { return n == 0 ? 2000.0 : std::nan(""); };
    EXPECT_EQ(BoothTunerStart(120.0, measure, done), -1);
    EXPECT_EQ(g_done, std::vector<int32_t>{kFailed});
    EXPECT_EQ(g_readings, 2);
    // The first reading of 2000 led to one setting; the second failed before another could be
    // sent.
    EXPECT_EQ(settings().size(), 1u);
}

TEST_F(BoothTunerTest, BisectionMeasuresAfterItsTenthSetting)
{
    // Someone keeps turning the box to a new brightness, so each reading finds a fresh one, and the readings
    // close in on the target from both sides without reaching it.
    for (bool reachesTarget : {false, true}) {
        select({{"brightness1", "100"}});
        g_readings = 0;
        g_done.clear();
        BoothTunerSetTolerance(1.0);
        g_reading = [&](int n) {
            // The brightness is read right after the callback, so the run sees 20, 25 and so on up
            // to 70 %: never a repeat and never an end of the range, either of which would stop it
            // early.
            setBrightness(20 + 5 * n);
            if (n == 10 && reachesTarget)
                return 500.0;
            // Gives 600, 450, 533.3, 475 and so on, each inside the bracket left by those before.
            // The eleventh is 509.1, still outside the tolerance of 1.
            return 500.0 + (n % 2 ? -100.0 : 100.0) / (n + 1);
        };
        EXPECT_EQ(direct(BoothTunerByBisection, 500.0, 1.0, measure, done), reachesTarget ? 0 : kNotFollowing);
        EXPECT_EQ(g_readings, 11) << "the tenth setting is measured";
        EXPECT_EQ(settings().size(), 10u);
        LightBoxReleaseDevice();
    }
}

TEST_F(BoothTunerTest, BisectionNeedsBothCallbacks)
{
    select();
    EXPECT_EQ(direct(BoothTunerByBisection, 120.0, 10.0, measure, nullptr), kFailed);
    EXPECT_EQ(direct(BoothTunerByBisection, 120.0, 10.0, nullptr, done), kFailed);
    EXPECT_EQ(BoothTunerStart(120.0, nullptr, done), -1);
    // One entry, from Start: the method returns its code without calling done, so the two direct
    // calls added none.
    EXPECT_EQ(g_done, std::vector<int32_t>{kFailed});
    EXPECT_EQ(g_readings, 0);
}

TEST_F(BoothTunerTest, SteppingShrinksItsStepAtEachReversalAndEndsWithTheFinePoints)
{
    select({{"brightness1", "50"}});
    BoothTunerSetGTIFineAdjustment(2);
    // One percent is 20 cd/m2, so no setting falls within 1233 to 1235. The light goes 1000, 1200,
    // 1400, 1340, 1280, 1220, 1240, and the last reversal ends the run at 62 %, to which the 2
    // fine points are added.
    EXPECT_EQ(direct(BoothTunerBySequential, 1234.0, 1.0, measure, nullptr), 0);
    // Up 10 twice, past the target: down 3 three times, under it: up 1, past it at the smallest step: done.
    EXPECT_EQ(settings(), (std::vector<std::string>{"<H060001>", "<H070001>", "<H067001>", "<H064001>", "<H061001>",
                                                    "<H062001>", "<H064001>"}));
    EXPECT_EQ(settleWaits(), 6) << "no wait after the fine points";
    EXPECT_EQ(g_readings, 7);
}

TEST_F(BoothTunerTest, SteppingFromWithinToleranceMovesNothing)
{
    select({{"brightness1", "6"}});
    BoothTunerSetGTIFineAdjustment(5);
    // 6 % gives 120 cd/m2, inside 115 to 135 at the first reading, and a run without moves returns
    // before the fine points.
    EXPECT_EQ(direct(BoothTunerBySequential, 125.0, 10.0, measure, nullptr), 0);
    EXPECT_EQ(g_readings, 1);
    EXPECT_TRUE(settings().empty()) << "no moves and no fine points";
}

TEST_F(BoothTunerTest, SteppingGivesUpOnABoxThatDoesNotFollow)
{
    // Raised at 100 %: it reads the same after the move.
    select({{"brightness1", "95"}});
    g_reading = [](int) { return 1000.0; };
    EXPECT_EQ(direct(BoothTunerBySequential, 2400.0, 1.0, measure, nullptr), kNotFollowing);
    // The first move goes from 95 to 100 %, a change, so a second is tried; only then do two
    // successive fractions match.
    EXPECT_EQ(settings(), (std::vector<std::string>{"<H100001>", "<H100001>"}));
    LightBoxReleaseDevice();

    // Twenty moves (up 10 five times, down 3 five times, up 1 ten times) and still short of the target.
    select({{"brightness1", "10"}});
    // Too dark for five readings, too bright for five, then too dark again: two reversals, which
    // bring the step from 10 to 3 to 1.
    g_reading = [](int n) { return n >= 5 && n < 10 ? 900.0 : 100.0; };
    BoothTunerSetGTIFineAdjustment(4);
    EXPECT_EQ(direct(BoothTunerBySequential, 500.0, 1.0, measure, nullptr), kNotFollowing);
    EXPECT_EQ(g_readings, 21) << "the twentieth move is measured";
    EXPECT_EQ(settings().size(), 20u) << "no fine points";
    // 10 + 5 x 10 - 5 x 3 + 10 x 1 = 55.
    EXPECT_EQ(brightness(), 55);
}

TEST_F(BoothTunerTest, EndFromAnotherThreadEndsTheRunAtItsNextRound)
{
    select({{"brightness1", "100"}});
    int32_t whileRunning = -1;
    double lastY = -1;
    g_reading = [&](int n) {
        if (n == 1) {
            colour last{};
            // Asked inside the callback, before this reading is stored, so it gets the first one,
            // 2000, along with the answer 2 for a run under way.
            whileRunning = BoothTunerGetLastXYZ(&last);
            lastY = last.Y;
            std::thread([] { BoothTunerEnd(); }).join();
        }
        return twqz::sim::LightBox(*world_, "LIGHT").luminance();
    };
    EXPECT_EQ(BoothTunerStart(120.0, measure, done), 0);
    EXPECT_EQ(g_done, std::vector<int32_t>{kEnded});
    EXPECT_EQ(g_readings, 2);
    EXPECT_EQ(whileRunning, 2);
    EXPECT_DOUBLE_EQ(lastY, 2000.0) << "the reading before";
    // The round in which the end arrives still finishes and sends its setting; the flag is seen in
    // the settle wait and at the top of the loop.
    EXPECT_EQ(settings().size(), 2u);
}

TEST_F(BoothTunerTest, AnEndDuringTheWaitEndsTheRunWithinHalfASecondOfWorldTime)
{
    select({{"brightness1", "100"}});
    const double start = twqz::clock::nowMs();
    double endAt = 0, doneAt = 0;
    // Asked from another thread two seconds into the first five-second wait.
    twqz::clock::ClockBackend::install(std::make_shared<ClockWithEvent>(start + 2000, [&] {
        endAt = twqz::clock::nowMs();
        std::thread([] { BoothTunerEnd(); }).join();
    }));
    // The callback is a plain function pointer, so its lambda cannot capture; a static pointer
    // takes it to the local.
    static double* s_doneAt;
    s_doneAt = &doneAt;
    EXPECT_EQ(BoothTunerStart(120.0, measure,
                              [](int32_t result) {
                                  *s_doneAt = twqz::clock::nowMs();
                                  done(result);
                              }),
              0);
    EXPECT_EQ(g_done, std::vector<int32_t>{kEnded});
    ASSERT_GT(endAt, 0.0) << "the end came during the wait";
    // The settle wait is cut into slices that check the flag, so the end need not wait for the
    // three seconds left.
    EXPECT_LE(doneAt - endAt, 500.0);
    EXPECT_EQ(g_readings, 1) << "not measured again";
}
