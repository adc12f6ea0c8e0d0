// The library's exported functions over an installed sensor back end instead of the simulated world.
#include "MeterFixture.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <tuple>

#include "clock/ClockBackend.h"
#include "meterhub/SensorBackend.h"
#include "sim/SimClock.h"

using twqz::meterhub::SensorBackend;
using twqz::meterhub::SensorInfo;

namespace {

// One external timed colorimeter "F5" and one built-in sensor; readings are fixed.
class FakeSensors : public SensorBackend {
public:
    // Tests open the first entry by its kind, 5. The second is marked as built in, which keeps it
    // out of the enumeration.
    std::vector<SensorInfo> list = {{"F5", 5, "Fake T5", true, false, false},
                                    {"FB", 304, "Fake front", true, true, false}};
    std::array<double, 3> reading{10, 20, 30};
    bool failReading = false;
    int reads = 0;
    // Result codes by exported function name. A name entered here makes that function end with the
    // code before a reading is asked for.
    std::map<std::string, std::int32_t> faults;
    // The exported calls in order, each with its result code; the text that journal() receives
    // between the two is dropped.
    std::vector<std::tuple<std::string, std::int32_t>> calls;

    std::optional<std::int32_t> fault(const char* function) override
    {
        auto it = faults.find(function);
        if (it == faults.end())
            return std::nullopt;
        return it->second;
    }
    void journal(const char* function, const std::string&, std::int32_t code) override
    {
        calls.emplace_back(function, code);
    }
    // Its domain errors stand for a bad argument, the rest for a failure.
    std::int32_t errorCode(const std::exception& e) override
    {
        // The pointer form of dynamic_cast gives null for another exception type instead of
        // throwing, so such an exception falls through to MD_ERR_FAILURE.
        return dynamic_cast<const std::domain_error*>(&e) ? MD_ERR_BAD_ARGUMENT : MD_ERR_FAILURE;
    }
    std::vector<SensorInfo> sensors() override { return list; }
    std::optional<SensorInfo> sensor(const std::string& serial) override
    {
        // Searches the list anew on each call and returns a copy, so a change to list, such as
        // clearing plugged, takes effect even for a handle that is already open.
        for (const auto& s : list)
            if (s.serial == serial)
                return s;
        return std::nullopt;
    }
    void darkCalibrate(const std::string&) override {}
    std::array<double, 3> read(const std::string&, bool) override
    {
        // Counted before the failure is thrown, so a reading that fails still counts as asked for;
        // the failed reading case below expects 1.
        ++reads;
        if (failReading)
            throw std::domain_error("no reading");
        return reading;
    }
    std::array<double, 3> uncalibrated(const std::string&, const std::array<double, 3>& r) override { return r; }
    double measurementMs() override { return 500; }
};

// Returns from a wait at once and keeps its length, so tests can check the time without spending
// it. As nowMs() stays 0, no time seems to pass between two calls.
class RecordingClock : public twqz::clock::ClockBackend {
public:
    void wait(double ms) override { waits.push_back(ms); }
    double nowMs() override { return 0; }
    std::vector<double> waits;
};

// The constructor runs before SetUp() and the destructor after TearDown(), so the fake is in place
// while the world is built and, unless the test replaced it, while the handles are closed. Back
// ends are installed for the whole process, so one left behind would reach the tests that follow.
class SensorBackendTest : public MeterFixture {
protected:
    SensorBackendTest() : fake_(std::make_shared<FakeSensors>()) { SensorBackend::install(fake_); }
    ~SensorBackendTest() override
    {
        SensorBackend::install(nullptr);
        // Done for every test, so those that install a clock need not remove it themselves, even
        // when an assertion ends them early.
        twqz::clock::ClockBackend::install(nullptr);
    }

    std::shared_ptr<FakeSensors> fake_;
};

} // namespace

// Follows one sensor from enumeration to closing, then compares the whole journal, so an extra,
// absent or reordered call fails the test as well as a wrong code.
TEST_F(SensorBackendTest, InstalledBackEndIsEnumeratedOpenedAndMeasured)
{
    MDDeviceID id = 0;
    void* device = nullptr;
    ASSERT_EQ(MDEnumConnectedDevices(0, &id, &device), MD_OK);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(MDEnumConnectedDevices(1, &id, &device), MD_END_OF_LIST); // the built-in sensor is not listed

    void* h = nullptr;
    // Uses the device that index 0 delivered, so the end-of-list call in between must have left it
    // as it was.
    ASSERT_EQ(MDOpenWithIndividualID(device, &h), MD_OK);
    EXPECT_STREQ(MDGetSerialNumber(h), "F5");
    EXPECT_STREQ(MDGetName(h), "Fake T5");

    // The measuring time beyond the back end's own goes through the clock.
    auto clock = std::make_shared<RecordingClock>();
    twqz::clock::ClockBackend::install(clock);
    ASSERT_EQ(MDSetDeviceOptionValue(h, MD_OPT_MEASUREMENT_TIME, 1500), MD_OK);
    colour c{};
    ASSERT_EQ(MDMeasureXYZ(h, &c), MD_OK);
    EXPECT_EQ(c.X, 10);
    EXPECT_EQ(c.Y, 20);
    EXPECT_EQ(c.Z, 30);
    // The fixed reading adds up to 10 + 20 + 30 = 60.
    EXPECT_DOUBLE_EQ(c.x, 10.0 / 60);
    // Of the 1500 ms asked for, the back end accounts for 500 itself through measurementMs(),
    // which leaves one wait of 1000.
    EXPECT_EQ(clock->waits, (std::vector<double>{1000}));
    EXPECT_EQ(MDClose(&h), MD_OK);

    using Call = std::tuple<std::string, std::int32_t>;
    EXPECT_EQ(fake_->calls, (std::vector<Call>{{"MDEnumConnectedDevices", MD_OK},
                                               {"MDEnumConnectedDevices", MD_END_OF_LIST},
                                               {"MDOpenWithIndividualID", MD_OK},
                                               {"MDGetSerialNumber", MD_OK},
                                               {"MDGetName", MD_OK},
                                               {"MDSetDeviceOptionValue", MD_OK},
                                               {"MDMeasureXYZ", MD_OK},
                                               {"MDClose", MD_OK}}));
}

// Measures through one handle while the back end fails in different ways. Each time the caller
// gets a result code, and the journal holds that same code exactly once.
TEST_F(SensorBackendTest, FaultsAndFailuresOfTheBackEndBecomeResultCodes)
{
    void* h = nullptr;
    ASSERT_EQ(MDOpen(5, &h), MD_OK);
    colour c{};
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::int32_t code;
        int reads; // readings the back end was asked for
    } cases[] = {
        {"injected fault", [&] { fake_->faults["MDMeasureXYZ"] = MD_ERR_FAILURE; }, MD_ERR_FAILURE, 0},
        {"failed reading", [&] { fake_->failReading = true; }, MD_ERR_BAD_ARGUMENT, 1},
        {"unplugged", [&] { fake_->list[0].plugged = false; }, MD_ERR_FAILURE, 0},
    };
    // Assigning a fresh FakeSensors to the same object clears faults, counters and journal while
    // the installed pointer stays valid. arrange() has to come after that, or its change would be
    // wiped out.
    for (const auto& k : cases) {
        *fake_ = FakeSensors{};
        k.arrange();
        EXPECT_EQ(MDMeasureXYZ(h, &c), k.code) << k.what;
        EXPECT_EQ(fake_->reads, k.reads) << k.what;
        EXPECT_EQ(fake_->calls, (std::vector<std::tuple<std::string, std::int32_t>>{{"MDMeasureXYZ", k.code}}))
            << k.what;
    }
    EXPECT_EQ(MDOpen(7, &h), MD_ERR_FAILURE); // no sensor of that kind
    // The last case left F5 unplugged, so it is plugged in again before its handle is closed.
    fake_->list[0].plugged = true;
    EXPECT_EQ(MDClose(&h), MD_OK);
}

// Both sides know a kind 5, so the serial tells which one answered: TM000005 is the simulated
// world's, F5 would be the fake's. The empty journal confirms that none of these calls reached the
// fake.
TEST_F(SensorBackendTest, InstallingNothingBringsTheSimulatedSensorsBack)
{
    SensorBackend::install(nullptr);
    EXPECT_NE(SensorBackend::current(), fake_);
    void* h = open(155);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(MDGetSerialNumber(h), "SP000155");
    // Reusing h loses nothing, as open() has already listed the first handle for closing.
    EXPECT_EQ(MDOpen(5, &h), MD_OK); // the world's timed colorimeter, not the fake one
    EXPECT_STREQ(MDGetSerialNumber(h), "TM000005");
    open_.push_back(h);
    EXPECT_TRUE(fake_->calls.empty());
}

TEST_F(SensorBackendTest, ASimulatedReadingTakesItsTimeOnTheInstalledClock)
{
    SensorBackend::install(nullptr);
    auto clock = std::make_shared<RecordingClock>();
    twqz::clock::ClockBackend::install(clock);
    // Copied before opening and measuring, so the comparison at the end would reveal any wait that
    // went to the world's clock.
    std::vector<double> worldWaits = world_->clock().waits();
    void* h = open(155);
    ASSERT_NE(h, nullptr);
    colour c{};
    ASSERT_EQ(MDMeasureXYZ(h, &c), MD_OK);
    // The reading's time is waited on the test's clock, not on the world's behind its back.
    ASSERT_FALSE(clock->waits.empty());
    // Only the last wait has to be the reading's time, which leaves room for others before it.
    EXPECT_EQ(clock->waits.back(), world_->config()->measurementMs);
    EXPECT_EQ(world_->clock().waits(), worldWaits);
}
