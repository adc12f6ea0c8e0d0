// The light-booth commands and job in process, over the frame double, the driver and tuner libraries and a
// simulated box on USB with the reference colorimeter lying on its light.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BoothTuner/BoothTuner.h"
#include "ConnectionJobs.h"
#include "JUSTBoothLink2/SerialPortList.h"
#include "PluginEntryPoints.h"
#include "TWResultCodes.h"
#include "caljob/ConnectionRegistry.h"
#include "clock/ClockBackend.h"
#include "clock/SimClockBackend.h"
#include "lightbooth/FlexTWLightBoothBeginAdjustment.h"
#include "lightbooth/FlexTWLightBoothCancelAdjustment.h"
#include "lightbooth/FlexTWLightBoothCleanup.h"
#include "lightbooth/FlexTWLightBoothEndAdjustment.h"
#include "lightbooth/FlexTWLightBoothGetDeviceList.h"
#include "lightbooth/FlexTWLightBoothSetup.h"
#include "lightbooth/LightBoothAdjustmentProc.h"
#include "lightbooth/tests/LightBoothList.h"
#include "meterhub/MeterHub.h"
#include "sim/LightBox.h"
#include "sim/World.h"
#include "tests/FrameRecorder.h"
#include "testworld/SimJournal.h"
#include "testworld/TestWorld.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

using twqz_test::Attributes;
using twqz_test::WorldBuilder;

namespace {

// Only the addresses matter: each stands for one connection, and the numbers themselves are not
// read.
int dummyA, dummyB;
void* const kMediator = &dummyA;
void* const kOther = &dummyB;
// install() registers the open sensor under this text and beginArgs() sends it, so the two have to
// agree for a run to find its sensor.
const char* const kSensorText = "7";

constexpr uint32_t kGeneral = vora::kErrorGeneral;
constexpr uint32_t kNotFollowing = TWCode::kNotFollowing;
constexpr uint32_t kCancelled = TWCode::kCancelled;

// What the driver tools were asked to do, in order.
std::mutex g_toolsLock;
// The tools may be called on a worker's side while the test reads the list, hence the lock, and
// hence the copy that tools() returns.
std::vector<std::string> g_tools;
bool unloadTool()
{
    std::lock_guard<std::mutex> g(g_toolsLock);
    g_tools.push_back("unload");
    return true;
}
bool loadTool()
{
    std::lock_guard<std::mutex> g(g_toolsLock);
    g_tools.push_back("load");
    return true;
}
std::vector<std::string> tools()
{
    std::lock_guard<std::mutex> g(g_toolsLock);
    return g_tools;
}

// The world's clock, which holds the wait that reaches `holdAtMs` of world time after its installation until
// released, so a test can act at that moment; waits go by in slices, so the mark is met within one.
class HeldClock : public twqz::clock::SimClockBackend {
public:
    // The mark is fixed here, at construction, so the clock has to be made right before the run
    // starts. Made at world time 200 with holdAtMs 1000, it holds at 1200.
    explicit HeldClock(double holdAtMs) : mark_(nowMs() + holdAtMs) {}
    void wait(double ms) override
    {
        const double now = nowMs();
        // Waits that end before the mark pass through, and so does each wait once the hold has
        // happened. A wait that ends exactly on the mark is held too, with nothing left to wait
        // afterwards.
        if (held_ || now + ms < mark_) {
            SimClockBackend::wait(ms);
            return;
        }
        // The wait is split at the mark. With the mark at 1000, a wait of 500 begun at 800 goes on
        // for 200, blocks, and does its remaining 300 after release().
        SimClockBackend::wait(mark_ - now);
        std::unique_lock<std::mutex> g(lock_);
        held_ = true;
        changed_.notify_all();
        // This blocks in real time while world time stands still at the mark. If release() came
        // first, released_ is already set and the wait returns at once.
        changed_.wait(g, [this] { return released_; });
        g.unlock();
        SimClockBackend::wait(now + ms - mark_);
    }
    bool awaitHeld()
    {
        std::unique_lock<std::mutex> g(lock_);
        // Counted in real seconds, so a run that ends before the mark makes the test fail instead
        // of hanging it.
        return changed_.wait_for(g, std::chrono::seconds(60), [this] { return held_; });
    }
    void release()
    {
        std::lock_guard<std::mutex> g(lock_);
        released_ = true;
        changed_.notify_all();
    }
    // World time since the held moment.
    double sinceMark() { return nowMs() - mark_; }

private:
    double mark_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

// World time after Begin: inside the worker's three-second settle into remote operation, and inside the tuner's
// first five-second wait after it.
constexpr double kInRemoteSettle = 1000.0;
// The settle takes 3000 ms and the tuner's wait 5000 ms, so that wait spans roughly 3000 to 8000
// and this moment lies well inside it.
constexpr double kInTunerWait = 5000.0;

// The defaults cannot pass for a good result: when no reply came, code stays 1 and the readings
// stay -1, which fails the checks for 0 as well.
struct Complete {
    uint32_t code = 1;
    double Y = -1, x = -1, y = -1;
    // The raw message, kept so that a test can compare the layout byte by byte.
    std::vector<unsigned char> bytes;
};

// Each test installs a simulated world, calls the commands directly with a mediator pointer as the
// connection, and reads the replies back from FrameRecorder. List and setup replies are there when
// run() returns. An adjustment goes on in a worker thread, so its Complete has to be awaited, and
// a HeldClock can stop that worker at a chosen world time.
class LightBoothProc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty list means no serial ports at all, so the ports of the machine running the
        // tests cannot add boxes. TearDown() lifts the override with nullopt.
        jbl::SerialPortList::setOverride(std::vector<std::string>{});
        LightBoothAdjustmentProc::setDriverTools({unloadTool, loadTool});
        g_tools.clear();
        FrameRecorder::clear();
        // Tests lean on both settings: the checks on the light allow a deviation of 10, and
        // kInTunerWait counts on a wait of 5000 ms.
        BoothTunerSetTolerance(10.0);
        BoothTunerSetWaitingTime(5000);
    }

    void TearDown() override
    {
        // The jobs go first, because a run still under way uses the clock, the sensor and the tool
        // functions that the following lines take away.
        ConnectionRegistry::connectionEnded(kMediator);
        ConnectionRegistry::connectionEnded(kOther);
        ConnectionJobs::instance().releaseEnded();
        twqz::clock::ClockBackend::install(nullptr);
        if (sensor_)
            MDClose(&sensor_);
        FrameRecorder::setColorSensorHandle(kSensorText, nullptr);
        LightBoothAdjustmentProc::setDriverTools({nullptr, nullptr});
        jbl::SerialPortList::setOverride(std::nullopt);
        FrameRecorder::clear();
    }

    // The box BOOTH on USB (0 to 2000 cd/m2 unless the attributes say otherwise) with the exact reference
    // colorimeter on its light, opened and known to the frame by kSensorText; the journal on.
    void install(const Attributes& box = {}, bool withBox = true)
    {
        if (sensor_)
            MDClose(&sensor_);
        WorldBuilder b;
        b.journal();
        if (withBox) {
            b.lightBox("BOOTH", "d2xx", box);
            Attributes sensor = twqz_test::kExactSensor;
            // Ties the colorimeter to the box, so that its readings follow the box's brightness.
            sensor.push_back({"lightbox", "BOOTH"});
            b.sensor("SIM000001", "Reference Colorimeter", 1, 0, sensor);
        }
        world_ = tw_.install(b);
        journal_ = twqz_test::SimJournal(world_);
        if (!withBox)
            return;
        MDDeviceID id{};
        void* device = nullptr;
        ASSERT_EQ(MDEnumConnectedDevices(0, &id, &device), 0);
        ASSERT_EQ(MDOpenWithIndividualID(device, &sensor_), 0);
        FrameRecorder::setColorSensorHandle(kSensorText, sensor_);
    }

    // The request of Cancel, End and Cleanup alike: the job handle and nothing more.
    static vora::FlexByteArray handleArgs(int32_t handle)
    {
        vora::FlexByteArray a;
        a.writeInt(handle);
        return a;
    }
    // The write order is the wire order. With the sensor text "7" the handle takes bytes 0 to 3,
    // the text's count 4 to 7, its one character 8, the two integers 9 to 16 and the target 17 to
    // 24. A double travels as its number of decimals and a scaled 32-bit integer, so 2600 with six
    // decimals would need 2600000000 and not fit, while three decimals need 2600000.
    static vora::FlexByteArray beginArgs(int32_t handle, double target, int32_t booth = 0,
                                         const std::string& sensor = kSensorText)
    {
        vora::FlexByteArray a;
        a.writeInt(handle);
        a.writeString(sensor);
        a.writeInt(booth);
        a.writeInt(-1);
        // The front end writes a large target with fewer decimals.
        a.writeDouble(target, target < 2000.0 ? 6 : 3);
        return a;
    }

    // Each call makes a new Proc, so nothing carries over in the command object; a job is found
    // again by its handle and connection. The commands are expected to return false, which leaves
    // the message unconsumed.
    template <typename Proc>
    static void run(const vora::FlexByteArray& args, void* mediator = kMediator)
    {
        EXPECT_FALSE(Proc()(mediator, args.data(), args.size())) << "consumed";
    }

    // The reply of the last command, named name.
    static FrameRecorder::Message last(const std::string& name, void* mediator = kMediator)
    {
        const auto all = FrameRecorder::messages();
        // Searched from the newest back, so an earlier reply of the same name does not hide the
        // latest.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->name == name && it->mediator == mediator)
                return *it;
        // ADD_FAILURE marks the test as failed without leaving it, so the caller goes on with an
        // empty message.
        ADD_FAILURE() << "no " << name;
        return {};
    }

    // Makes a job on the connection and returns its handle. Each call also has the driver tools
    // unload once, which the tests count in tools(). A job the test does not clean up itself is
    // left to TearDown().
    int32_t setup(void* mediator = kMediator)
    {
        run<FlexTWLightBoothSetup>(vora::FlexByteArray(), mediator);
        const LightBoothList l = LightBoothList::parse(last("ReturnFlexTWLightBoothSetup", mediator).bytes, true);
        EXPECT_NE(l.handle, 0);
        return l.handle;
    }

    static std::vector<FrameRecorder::Message> named(const std::string& name, void* mediator = kMediator)
    {
        std::vector<FrameRecorder::Message> out;
        for (const auto& m : FrameRecorder::messages())
            if (m.name == name && m.mediator == mediator)
                out.push_back(m);
        return out;
    }

    // The connection's first Complete, waiting for it (60 s at most).
    static Complete awaitComplete(void* mediator = kMediator)
    {
        // Real time, since the world's clock may be standing still or leaping ahead while the
        // worker runs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (named("FlexTWLightBoothAdjustmentComplete", mediator).empty()) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "no Complete";
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The first one counts, so a test that starts another run on the same connection has to
        // clear FrameRecorder before it, or it gets the earlier run's result again.
        return parseComplete(named("FlexTWLightBoothAdjustmentComplete", mediator).front().bytes);
    }

    static Complete parseComplete(const std::vector<unsigned char>& bytes)
    {
        vora::FlexByteArray b(bytes.data(), static_cast<unsigned>(bytes.size()));
        Complete c;
        // Codes such as 0x80000000 have the top bit set and arrive as negative integers; the cast
        // restores the unsigned value the constants use.
        c.code = static_cast<uint32_t>(b.readInt());
        c.Y = b.readDouble();
        c.x = b.readDouble();
        c.y = b.readDouble();
        c.bytes = bytes;
        return c;
    }

    // Pairs of measured luminance and target, oldest first, for kMediator's connection alone.
    std::vector<std::pair<double, double>> progress()
    {
        std::vector<std::pair<double, double>> out;
        for (const auto& m : named("FlexTWLightBoothAdjustmentProgress")) {
            vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
            // Read into a local first, because C++ does not fix the order in which two reads among
            // the arguments of one call would run.
            const double Y = b.readDouble();
            out.emplace_back(Y, b.readDouble());
        }
        return out;
    }

    // Begins a run on the job and holds its worker holdAtMs of world time later; the clock once the worker is
    // held there, else null.
    std::shared_ptr<HeldClock> beginHeld(int32_t handle, double holdAtMs, void* mediator = kMediator)
    {
        // The hold counts from this line, and the clock is installed before Begin so that the
        // worker's very first wait already goes through it.
        auto clock = std::make_shared<HeldClock>(holdAtMs);
        twqz::clock::ClockBackend::install(clock);
        run<FlexTWLightBoothBeginAdjustment>(beginArgs(handle, 120.0), mediator);
        // Whoever receives the clock has to call release(); until then the worker stays blocked
        // and its job cannot finish.
        return clock->awaitHeld() ? clock : nullptr;
    }

    // Until the tuner was asked to end (6 s at most).
    static bool awaitTunerEnd()
    {
        // Sleeps in real time, so this also works while the world's clock is held.
        for (int i = 0; i < 6000 && g_terminated.load() != 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return g_terminated.load() == 1;
    }
    // Until the driver tools were called n times (6 s at most).
    static bool awaitTools(std::size_t n)
    {
        // A job may be freed only after the cleanup command has returned, so the call that loads
        // the driver has to be awaited.
        for (int i = 0; i < 6000 && tools().size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return tools().size() >= n;
    }

    // Asks the simulated box itself, so the check does not depend on what the job reported.
    double boxLight() { return twqz::sim::LightBox(*world_, "BOOTH").luminance(); }

    twqz_test::TestWorld tw_;
    std::shared_ptr<twqz::sim::World> world_;
    twqz_test::SimJournal journal_;
    // Open from install() until the next install() or TearDown(); null while no box is installed.
    void* sensor_ = nullptr;
};

} // namespace

TEST(LightBoothCodes, TunerResultsMapToCompleteCodes)
{
    // Success, not following and ended keep codes of their own. The other results tried, negative
    // or positive, have to come out as the general error.
    const std::pair<int32_t, uint32_t> cases[] = {
        {0, 0},
        {static_cast<int32_t>(kBoothTunerNotFollowing), kNotFollowing},
        {static_cast<int32_t>(kBoothTunerEnded), kCancelled},
        {static_cast<int32_t>(kBoothTunerFailed), kGeneral},
        {static_cast<int32_t>(vora::kErrorInvalidArgument), kGeneral},
        {-1, kGeneral},
        {1, kGeneral},
    };
    for (const auto& c : cases)
        EXPECT_CODE(c.second, LightBoothAdjustmentProc::completeCode(c.first)) << c.first;

    // A reading is sent with six decimals in a signed 32-bit integer: 2147.483647 becomes
    // 2147483647, the largest that fits, and 2147.483648 is one too many. X, Y and Z each go over
    // the limit alone, and NaN has to be refused as well.
    const struct {
        double X, Y, Z;
        bool carried;
    } readings[] = {
        {1, 2147.483647, 1, true}, {1, 2147.483648, 1, false},  {2147.5, 1, 1, false},
        {1, 1, 3000, false},       {1, std::nan(""), 1, false},
    };
    for (const auto& r : readings) {
        colour c{};
        c.X = r.X;
        c.Y = r.Y;
        c.Z = r.Z;
        EXPECT_EQ(LightBoothAdjustmentProc::carried(c), r.carried) << r.X << " " << r.Y << " " << r.Z;
    }
}

TEST_F(LightBoothProc, ListsTheBoxesEachAMomentInRemoteOperation)
{
    install();
    journal_.start();
    // Throws away the waits recorded so far, so that the count below covers the list command
    // alone.
    tw_.takeWaits();
    run<FlexTWLightBoothGetDeviceList>(vora::FlexByteArray());
    const LightBoothList l = LightBoothList::parse(last("ReturnFlexTWLightBoothGetDeviceList").bytes, false);
    ASSERT_EQ(l.boxes.size(), 1u);
    EXPECT_EQ(l.boxes[0], (std::pair<int32_t, std::string>{1, "BOOTH"}));
    EXPECT_EQ(l.left, 0u);
    const std::vector<double> waits = tw_.takeWaits();
    // One box, so one wait of 500 ms; a second box in the world would change this count.
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 500.0), 1);
    EXPECT_TRUE(journal_.inOrder({"FT_Write <R>", "FT_Write <N>"}));
    EXPECT_FALSE(world_->config()->lightBox("BOOTH")->remote);
    EXPECT_TRUE(tools().empty()) << "no job, no driver tools";
}

TEST_F(LightBoothProc, AdjustsTheBoxToTheTargetAndReportsEachReading)
{
    install();
    const int32_t h = setup();
    EXPECT_EQ(tools(), std::vector<std::string>{"unload"});
    tw_.takeWaits();
    run<FlexTWLightBoothBeginAdjustment>(beginArgs(h, 120.0));
    const Complete c = awaitComplete();
    run<FlexTWLightBoothEndAdjustment>(handleArgs(h));

    EXPECT_EQ(c.code, 0u);
    EXPECT_NEAR(c.Y, 120.0, 10.0);
    // The chromaticity of D50. The tolerance of 1e-6 is the last decimal a message carries.
    EXPECT_NEAR(c.x, 0.3457, 1e-6);
    EXPECT_NEAR(c.y, 0.3585, 1e-6);
    EXPECT_NEAR(boxLight(), 120.0, 10.0) << "a fresh reading";
    const auto readings = progress();
    // The box starts at its full 2000 cd/m2, far from 120, so at least one more reading has to
    // follow the first.
    ASSERT_GE(readings.size(), 2u);
    EXPECT_DOUBLE_EQ(readings.front().first, 2000.0);
    // The Complete repeats the last reading reported as progress; it does not bring a new one.
    EXPECT_DOUBLE_EQ(readings.back().first, c.Y);
    for (const auto& r : readings)
        EXPECT_DOUBLE_EQ(r.second, 120.0);
    const std::vector<double> waits = tw_.takeWaits();
    // The waits begin with the settle into remote operation, in short slices.
    double settle = 0;
    // Adds up slices until 3000 ms are reached. A slice that carried the sum beyond 3000 would
    // fail the exact comparison below.
    for (std::size_t i = 0; i < waits.size() && settle < 3000.0; ++i)
        if (waits[i] != 10.0) // the pause before each write to the box
            settle += waits[i];
    EXPECT_EQ(settle, 3000.0) << "settling into remote operation";
    EXPECT_FALSE(world_->config()->lightBox("BOOTH")->remote) << "released";

    // Again after End, on the same job.
    FrameRecorder::clear();
    run<FlexTWLightBoothBeginAdjustment>(beginArgs(h, 500.0));
    EXPECT_EQ(awaitComplete().code, 0u);
    EXPECT_NEAR(boxLight(), 500.0, 10.0);

    run<FlexTWLightBoothCleanup>(handleArgs(h));
    // Two runs, yet one unload and one load: the driver is switched with the job's life, not with
    // each run.
    EXPECT_EQ(tools(), (std::vector<std::string>{"unload", "load"}));
}

TEST_F(LightBoothProc, FailedRunsReportTheirCode)
{
    using twqz::sim::LightResponse;
    // Targets of 2200 and 2600 exceed what six decimals can carry, so beginArgs() sends them with
    // three. The request itself arrives whole, and the failure comes from the run.
    struct Case {
        const char* what;
        double maxCd;
        LightResponse::Kind response;
        double target;
        int32_t booth;
        uint32_t code;
        // Whether the run gets as far as measuring, and so reports progress, before it fails.
        bool readings;
    } cases[] = {
        {"no table entry", 2000, LightResponse::Kind::Linear, 120.0, 5, kGeneral, false},
        {"a target the tuner refuses", 2000, LightResponse::Kind::Linear, 2600.0, 0, kGeneral, false},
        {"a target a message cannot carry", 2000, LightResponse::Kind::Linear, 2200.0, 0, kGeneral, false},
        {"a box stuck above the target", 2000, LightResponse::Kind::Stuck, 120.0, 0, kNotFollowing, true},
    };
    install();
    for (const Case& c : cases) {
        // Starts from the box as it stands and puts the brightness back to 100, so no case depends
        // on where the one before left it.
        auto box = *world_->config()->lightBox("BOOTH");
        box.brightness1 = 100;
        box.light.maxCd = c.maxCd;
        box.light.kind = c.response;
        box.light.stuckLow = 50;
        world_->setLightBox(box);
        FrameRecorder::clear();
        const int32_t h = setup();
        run<FlexTWLightBoothBeginAdjustment>(beginArgs(h, c.target, c.booth));
        const Complete done = awaitComplete();
        run<FlexTWLightBoothEndAdjustment>(handleArgs(h));
        EXPECT_EQ(done.code, c.code) << c.what;
        EXPECT_EQ(progress().empty(), !c.readings) << c.what;
        // An unread Complete would show -1, so a 0 here was really sent.
        if (!c.readings) {
            EXPECT_EQ(done.Y, 0.0) << c.what << ": no reading of this run";
        }
        run<FlexTWLightBoothCleanup>(handleArgs(h));
    }
}

TEST_F(LightBoothProc, WithoutABoxListsNoneAndFailsAtOnce)
{
    install({}, false);
    run<FlexTWLightBoothGetDeviceList>(vora::FlexByteArray());
    // Four zero bytes are a box count of 0 with nothing after it.
    EXPECT_EQ(last("ReturnFlexTWLightBoothGetDeviceList").bytes, std::vector<unsigned char>(4, 0));
    const int32_t h = setup();
    const LightBoothList l = LightBoothList::parse(last("ReturnFlexTWLightBoothSetup").bytes, true);
    EXPECT_EQ(l.handle, h);
    EXPECT_TRUE(l.boxes.empty());
    // Four bytes of handle and four of the zero count: setup yields a job even without a box.
    EXPECT_EQ(last("ReturnFlexTWLightBoothSetup").bytes.size(), 8u);

    tw_.takeWaits();
    // Booth 5 has no table entry, so the run fails before it settles or measures, and the check
    // below finds no waits.
    run<FlexTWLightBoothBeginAdjustment>(beginArgs(h, 120.0, 5));
    const Complete c = awaitComplete();
    run<FlexTWLightBoothEndAdjustment>(handleArgs(h));
    // The code 0x80000000 with its lowest byte first, then Y, x and y, each as the decimal count 6
    // and a scaled value of 0: 4 + 3 * 8 = 28 bytes.
    const std::vector<unsigned char> expected = {0x00, 0x00, 0x00, 0x80, 6, 0, 0, 0, 0, 0, 0, 0, 6, 0,
                                                 0,    0,    0,    0,    0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(c.bytes, expected);
    EXPECT_TRUE(tw_.takeWaits().empty()) << "no waiting";
}

TEST_F(LightBoothProc, OneAdjustmentRunsAtATimeInTheProcess)
{
    install();
    const int32_t a = setup();
    const int32_t b = setup(kOther);
    // Held during the settle, before the first reading, which is why progress has to be empty
    // further down.
    auto clock = beginHeld(a, kInRemoteSettle);
    ASSERT_TRUE(clock);

    // Another connection's job, and the running job itself: refused at once, nothing started.
    run<FlexTWLightBoothBeginAdjustment>(beginArgs(b, 120.0), kOther);
    EXPECT_CODE(kGeneral, awaitComplete(kOther).code);
    run<FlexTWLightBoothBeginAdjustment>(beginArgs(a, 500.0));
    EXPECT_CODE(kGeneral, awaitComplete().code);
    EXPECT_TRUE(progress().empty());
    // A list now would disturb the running box: it lists none.
    run<FlexTWLightBoothGetDeviceList>(vora::FlexByteArray(), kOther);
    EXPECT_EQ(last("ReturnFlexTWLightBoothGetDeviceList", kOther).bytes, std::vector<unsigned char>(4, 0));

    // Removes the refusal that went to the same connection; otherwise awaitComplete() would return
    // it in place of the first run's result.
    FrameRecorder::clear();
    clock->release();
    const Complete c = awaitComplete();
    run<FlexTWLightBoothEndAdjustment>(handleArgs(a));
    EXPECT_EQ(c.code, 0u);
    EXPECT_NEAR(boxLight(), 120.0, 10.0) << "the first run's target";
}

TEST_F(LightBoothProc, CancelEndsTheRun)
{
    // The code depends on the moment: before the tuner has a reading the cancel shows up as a
    // general failure, and during its wait as a cancellation.
    struct Case {
        const char* what;
        double holdMs;
        uint32_t code;
    } cases[] = {
        {"during the settle into remote operation: the first reading fails", kInRemoteSettle, kGeneral},
        {"during the tuner's wait: the tuner ends", kInTunerWait, kCancelled},
    };
    install();
    for (const Case& c : cases) {
        FrameRecorder::clear();
        const int32_t h = setup();
        auto clock = beginHeld(h, c.holdMs);
        ASSERT_TRUE(clock) << c.what;
        // Sent while the worker is held, so the cancel is in place before world time moves on.
        run<FlexTWLightBoothCancelAdjustment>(handleArgs(h));
        clock->release();
        EXPECT_EQ(awaitComplete().code, c.code) << c.what;
        run<FlexTWLightBoothEndAdjustment>(handleArgs(h));
        run<FlexTWLightBoothCleanup>(handleArgs(h));
        // This clock has used up its one hold; it is taken out before the next case sets up its
        // job.
        twqz::clock::ClockBackend::install(nullptr);
    }
}

TEST_F(LightBoothProc, CleanupFreesARunningJobOnceItsWorkerHasEndedWithoutHoldingTheConnection)
{
    install();
    const int32_t h = setup();
    auto clock = beginHeld(h, kInTunerWait);
    ASSERT_TRUE(clock);
    // Run on a thread of its own, so that a cleanup which waited for the held worker would show as
    // a timeout and not block the test.
    auto cleanup = std::async(std::launch::async, [&] { run<FlexTWLightBoothCleanup>(handleArgs(h)); });
    // Answered while the worker is still held: the connection's receive thread goes on at once.
    const bool answered = cleanup.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // EXPECT and not ASSERT: leaving here would skip release(), and the destructor of a future
    // from std::async waits for its task.
    EXPECT_TRUE(answered) << "the cleanup waited for the worker";
    EXPECT_EQ(g_terminated.load(), 1) << "the tuner was asked to end";
    EXPECT_EQ(tools(), std::vector<std::string>{"unload"}) << "not before the worker has ended";
    // The handle names nothing any more.
    run<FlexTWLightBoothBeginAdjustment>(beginArgs(h, 120.0));
    clock->release();
    cleanup.get();
    EXPECT_CODE(kCancelled, awaitComplete().code);
    // Exactly one: the Begin with the freed handle got no Complete of its own.
    EXPECT_EQ(named("FlexTWLightBoothAdjustmentComplete").size(), 1u);
    EXPECT_TRUE(awaitTools(2));
    EXPECT_EQ(tools(), (std::vector<std::string>{"unload", "load"}));
}

TEST_F(LightBoothProc, ACancelACleanupOrADroppedConnectionEndsTheRunWithinHalfASecondOfWorldTime)
{
    // One connection for each case, as the dropped one cannot be used again. Only the addresses
    // serve, as with kMediator.
    static int connections[3];
    const struct Case {
        const char* what;
        bool complete; // the connection hears the end
        // Called on its own thread, since ending a connection may have to wait for the worker that
        // this test is holding.
        std::function<void(void* mediator, int32_t handle)> end;
    } cases[] = {
        {"cancel", true, [](void* m, int32_t h) { run<FlexTWLightBoothCancelAdjustment>(handleArgs(h), m); }},
        {"cleanup", true, [](void* m, int32_t h) { run<FlexTWLightBoothCleanup>(handleArgs(h), m); }},
        // Through the plug-in's clean-up of an ended connection, which stops and frees its jobs.
        {"dropped connection", false, [](void* m, int32_t) { OVFramePluginDeleteProcs(m, nullptr); }},
    };
    install();
    // Set up before g_tools is cleared in the loop, so its unload does not count towards the two
    // calls awaited for each case.
    const int32_t other = setup(kOther);
    for (std::size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        void* const mediator = &connections[i];
        auto box = *world_->config()->lightBox("BOOTH");
        // The previous turn left the box near 120, the target used here too; without this the run
        // could finish before it reaches the hold.
        box.brightness1 = 100;
        world_->setLightBox(box);
        FrameRecorder::clear();
        g_tools.clear();
        const int32_t h = setup(mediator);
        auto clock = beginHeld(h, kInTunerWait, mediator);
        ASSERT_TRUE(clock) << c.what;
        auto ending = std::async(std::launch::async, [&] { c.end(mediator, h); });
        // The request to end has to arrive before the clock is released, or the tuner's wait could
        // simply run on.
        ASSERT_TRUE(awaitTunerEnd()) << c.what;
        clock->release();
        ending.get();
        if (c.complete) {
            EXPECT_CODE(kCancelled, awaitComplete(mediator).code) << c.what;
        }
        // Frees the job in the cancel case. In the other two the handle is already gone and the
        // command has nothing to do.
        run<FlexTWLightBoothCleanup>(handleArgs(h), mediator);
        ASSERT_TRUE(awaitTools(2)) << c.what << ": freed";
        if (!c.complete) {
            EXPECT_TRUE(named("FlexTWLightBoothAdjustmentComplete", mediator).empty()) << c.what;
        }
        // Measured from the hold until the job is freed. The tuner's wait had some 3000 ms left at
        // that point, so sitting it out would fail here.
        EXPECT_LE(clock->sinceMark(), 500.0) << c.what;
        twqz::clock::ClockBackend::install(nullptr);

        // Another connection's start is served as soon as the run has ended.
        run<FlexTWLightBoothBeginAdjustment>(beginArgs(other, 120.0), kOther);
        EXPECT_EQ(awaitComplete(kOther).code, 0u) << c.what;
        run<FlexTWLightBoothEndAdjustment>(handleArgs(other), kOther);
        // TearDown() ends only kMediator and kOther, so this case's connection is ended here.
        ConnectionRegistry::connectionEnded(mediator);
    }
}

TEST_F(LightBoothProc, AnEndedConnectionsJobsAreStoppedAndFreed)
{
    install();
    const int32_t h = setup();
    auto clock = beginHeld(h, kInTunerWait);
    ASSERT_TRUE(clock);
    ConnectionRegistry::connectionEnded(kMediator);
    // releaseEnded() waits for the held worker, so it runs on another thread while this one
    // releases the clock.
    std::thread release([&] { ConnectionJobs::instance().releaseEnded(); });
    // The result is not checked, because the clock has to be released either way for the thread to
    // be joined.
    awaitTunerEnd();
    clock->release();
    release.join();
    // No awaitTools() is needed: the jobs have been freed by the time releaseEnded() returns.
    EXPECT_EQ(tools(), (std::vector<std::string>{"unload", "load"}));
    EXPECT_TRUE(named("FlexTWLightBoothAdjustmentComplete").empty()) << "nothing reaches an ended connection";
}

TEST_F(LightBoothProc, HandlesOfOtherConnectionsAndShortRequestsAreRefused)
{
    install();
    const int32_t mine = setup();
    const int32_t theirs = setup(kOther);
    FrameRecorder::clear();
    // Another connection's live job, zero, and a number beyond both handles; none of them may have
    // any effect or get an answer.
    for (int32_t handle : {theirs, 0, mine + theirs + 100}) {
        run<FlexTWLightBoothBeginAdjustment>(beginArgs(handle, 120.0));
        run<FlexTWLightBoothCancelAdjustment>(handleArgs(handle));
        run<FlexTWLightBoothEndAdjustment>(handleArgs(handle));
        run<FlexTWLightBoothCleanup>(handleArgs(handle));
    }
    // A load in this list would mean that a Cleanup had freed the other connection's job.
    EXPECT_EQ(tools(), (std::vector<std::string>{"unload", "unload"})) << "both jobs live";

    // Begin cut short anywhere: nothing starts.
    const vora::FlexByteArray whole = beginArgs(mine, 120.0);
    // The whole request is 25 bytes. The cuts fall on the borders between fields and inside them,
    // up to 24, one byte short of complete.
    for (unsigned cut : {0u, 3u, 4u, 8u, 9u, 13u, 17u, 20u, 24u}) {
        vora::FlexByteArray part(whole.data(), cut);
        run<FlexTWLightBoothBeginAdjustment>(part);
    }
    // A string count longer than the request.
    vora::FlexByteArray lying;
    lying.writeInt(mine);
    lying.writeInt(1000000);
    run<FlexTWLightBoothBeginAdjustment>(lying);
    // Gives a worker started by mistake the time to send something before the recorder is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(FrameRecorder::messages().empty());
}
