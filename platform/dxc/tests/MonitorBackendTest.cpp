// The library's exported functions over an installed back end instead of the simulated world.
#include "DxcFixture.h"

#include <map>
#include <stdexcept>
#include <tuple>

#include "dxc/DxCtrl.h"
#include "dxc/MonitorBackend.h"

using twqz::dxc::Monitor;
using twqz::dxc::MonitorBackend;
using twqz::dxc::ValueShape;

namespace {

// A monitor with stored numbers only; anything else is beyond it.
class NumbersMonitor : public Monitor {
public:
    explicit NumbersMonitor(std::string serial) : serial_(std::move(serial)) {}

    // Filled by the tests. A name absent from the map is a family this monitor lacks.
    std::map<std::string, double> numbers;

    std::string serial() override { return serial_; }
    bool has(const std::string& family) override { return numbers.count(family) != 0; }
    bool knows(const std::string& key) override { return has(key); }
    // Throws out_of_range for a missing family, which FakeBackend::errorCode() turns into "no
    // data". The range of 0 to 100 makes a stored step read directly as a percentage.
    ValueShape family(const std::string& name) override
    {
        if (!has(name))
            throw std::out_of_range(name);
        return {0, 100};
    }
    std::vector<double> defaultNumbers(const std::string&) override { return {0}; }
    std::vector<double> get(const std::string& family, long) override { return {getNumber(family, 0, 0)}; }
    // Uses at() so that a missing family throws; operator[] would quietly add it with the value 0.
    double getNumber(const std::string& family, std::size_t, long) override { return numbers.at(family); }
    // The same holds for writing: a number can be changed but not introduced, so a test must put
    // it into the map first.
    void setNumber(const std::string& family, double value, std::size_t, long) override { numbers.at(family) = value; }
    void set(const std::string& family, const std::vector<double>& values, long) override
    {
        // Takes the first value and ignores the rest. An empty vector throws out_of_range from
        // at(0), before anything is stored.
        setNumber(family, values.at(0), 0, 0);
    }
    // Runs the body at once with no rollback: changes made before an exception stay.
    void edit(const std::function<void()>& body) override { body(); }

    std::vector<std::uint8_t> getBytes(const std::string&, long) override { throw beyond(); }
    void setBytes(const std::string&, const std::vector<std::uint8_t>&, long) override { throw beyond(); }
    void reset(const std::string&, long) override { throw beyond(); }
    void resetGroup(int) override { throw beyond(); }
    std::vector<std::string> slotKeys() override { return {}; }
    std::string slotKeyForTarget(long) override { return "none"; }
    std::string slotKeyForPreset(long, long) override { return "none"; }
    long fact(const std::string&) override { return 0; }
    bool supports(const std::string&) override { return false; }
    bool hasSensor() override { return false; }
    bool colourModes() override { return true; }
    std::vector<int> presets() override { return {}; }
    double whiteLuminance(double) override { return 0; }
    long stepForLuminance(double) override { return 0; }
    double maxWhiteLuminance() override { return 0; }
    std::array<long, 4> sensorRect() override { return {0, 0, 0, 0}; }
    std::array<double, 3> displayedXYZ(const std::array<double, 3>&) override { throw beyond(); }
    std::array<double, 3> builtInSensorReadingOfBlack() override { throw beyond(); }
    std::vector<std::uint8_t> selfCalibrationSchedule() override { throw beyond(); }
    void startSelfCalibration() override { throw beyond(); }
    void stopSelfCalibration() override { throw beyond(); }
    std::array<std::uint8_t, 6> selfCalibrationClock() override { throw beyond(); }
    void setSelfCalibrationClock(const std::vector<std::uint8_t>&) override { throw beyond(); }

private:
    // logic_error is the base class of out_of_range, so the cast in FakeBackend::errorCode() does
    // not match it and these calls end as a general failure, distinct from a missing number.
    static std::logic_error beyond() { return std::logic_error("not a feature of this monitor"); }
    std::string serial_;
};

// One monitor, "S1" "P1"; faults by function name; every call journaled.
class FakeBackend : public MonitorBackend {
public:
    FakeBackend() : monitor(std::make_shared<NumbersMonitor>("S1")) {}

    // Public so that tests can set and inspect the numbers behind the library's back.
    std::shared_ptr<NumbersMonitor> monitor;
    // An entry stays in force for each later call of that function until it is removed, unlike the
    // simulated world's faults, which hit one chosen call.
    std::map<std::string, std::int32_t> faults;
    std::vector<std::tuple<std::string, std::string, std::int32_t>> calls;

    std::optional<std::int32_t> fault(const char* function) override
    {
        auto it = faults.find(function);
        if (it == faults.end())
            return std::nullopt;
        return it->second;
    }
    void journal(const char* function, const std::string& args, std::int32_t code) override
    {
        calls.emplace_back(function, args, code);
    }
    // Its out-of-range failures answer a code of their own (no data), so a test sees the back end's mapping.
    std::int32_t errorCode(const std::exception& e) override
    {
        // A missing number gives DXC_E_NO_DATA, and a method that throws beyond() gives
        // DXC_E_FAILURE.
        return dynamic_cast<const std::out_of_range*>(&e) ? DXC_E_NO_DATA : DXC_E_FAILURE;
    }
    std::vector<std::pair<std::string, std::string>> connected() override { return {{"S1", "P1"}}; }
    std::shared_ptr<Monitor> open(const std::string& serial, const std::string& product) override
    {
        // Hands out the same object each time, so a number set through one call is there for the
        // next. Both names must match; otherwise the result is null.
        return serial == "S1" && product == "P1" ? monitor : nullptr;
    }
    bool sensorExists(const std::string&) override { return false; }
    std::vector<std::string> familiesUnder(const std::string&) override { return {}; }
    std::optional<ValueShape> catalogFamily(const std::string&) override { return std::nullopt; }
};

class MonitorBackendTest : public DxcFixture {
protected:
    // The base fixture has already been constructed, including its DxCtrlRelease, when the fake
    // goes in. That call is therefore not in the fake's list, and the list starts empty for the
    // test.
    MonitorBackendTest() : fake_(std::make_shared<FakeBackend>()) { MonitorBackend::install(fake_); }
    // Runs before the base destructor, so the fixture's last DxCtrlRelease goes to the simulated
    // world again and no later test inherits the fake.
    ~MonitorBackendTest() override { MonitorBackend::install(nullptr); }

    std::shared_ptr<FakeBackend> fake_;
};

} // namespace

TEST_F(MonitorBackendTest, InstalledBackEndAnswersTheCallsAndKeepsTheirJournal)
{
    // Creates the entry the library needs: without it the brightness calls would fail with "no
    // data".
    fake_->monitor->numbers["BrightnessForStep"] = 25;
    EXPECT_EQ(DxCtrlFind(nullptr, 0), 1);
    // Room for eight and sixteen characters plus the terminating zero.
    char serial[9], product[17];
    ASSERT_EQ(DxCtrlGetSerialProduct(0, serial, product), DXC_OK);
    EXPECT_STREQ(serial, "S1");
    EXPECT_STREQ(product, "P1");

    double fraction = 0;
    EXPECT_EQ(DxCtrlGetBrightnessForPercentage("S1", "P1", &fraction), DXC_OK);
    // Step 25 in a range of 0 to 100 is (25 - 0) / (100 - 0) = 0.25.
    EXPECT_DOUBLE_EQ(fraction, 0.25);
    EXPECT_EQ(DxCtrlSetBrightnessForPercentage("S1", "P1", 0.5), DXC_OK);
    // The reverse calculation: half of the 0 to 100 range is step 50.
    EXPECT_EQ(fake_->monitor->numbers["BrightnessForStep"], 50);

    using Call = std::tuple<std::string, std::string, std::int32_t>;
    // Compares the whole list, so an extra, missing or reordered call fails too. Output pointers
    // leave no trace in the arguments, while the value of a setter does.
    EXPECT_EQ(fake_->calls, (std::vector<Call>{{"DxCtrlFind", "", 1},
                                               {"DxCtrlGetSerialProduct", "", DXC_OK},
                                               {"DxCtrlGetBrightnessForPercentage", "S1 P1", DXC_OK},
                                               {"DxCtrlSetBrightnessForPercentage", "S1 P1 0.5", DXC_OK}}));
}

TEST_F(MonitorBackendTest, FailuresOfTheBackEndBecomeItsResultCodes)
{
    // Never a result of these calls, so finding it unchanged afterwards shows that no failure
    // wrote to the output.
    double fraction = 7;
    struct Case {
        const char* serial;
        std::int32_t code;
    } cases[] = {
        {"S2", DXC_E_NO_MONITOR}, // the back end has no such monitor
        {"S1", DXC_E_NO_DATA},    // no brightness steps: the back end's own code for its failure
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DxCtrlGetBrightnessForPercentage(c.serial, "P1", &fraction), c.code) << c.serial;
        // The journal must carry the code the caller got, including when the monitor could not be
        // opened.
        EXPECT_EQ(std::get<2>(fake_->calls.back()), c.code) << c.serial;
    }
    EXPECT_EQ(fraction, 7);
    // The monitor exists here, so the null output is what gets reported.
    EXPECT_EQ(DxCtrlGetRGBWChromaticities("S1", "P1", nullptr), DXC_E_ARGUMENT);

    // Zero is a forced answer and not an absent fault. The search below finds one monitor, so a
    // count of 0 can come only from this entry.
    fake_->faults["DxCtrlGetNumMonitors"] = 0;
    fake_->faults["DxCtrlRelease"] = DXC_E_NO_DATA;
    DxCtrlFind(nullptr, 0);
    EXPECT_EQ(DxCtrlGetNumMonitors(), 0);
    EXPECT_EQ(DxCtrlRelease(), DXC_E_NO_DATA);
    // A call answered by a fault is journaled as well, with the injected code.
    EXPECT_EQ(fake_->calls.back(), std::make_tuple(std::string("DxCtrlRelease"), std::string(), DXC_E_NO_DATA));
}

TEST_F(MonitorBackendTest, InstallingNothingBringsTheSimulatedMonitorsBack)
{
    // The destructor installs nothing a second time, so doing so must be harmless when no back end
    // is installed.
    MonitorBackend::install(nullptr);
    EXPECT_NE(MonitorBackend::current(), fake_);
    EXPECT_EQ(DxCtrlFind(nullptr, 0), 3);
    char serial[9], product[17];
    ASSERT_EQ(DxCtrlGetSerialProduct(0, serial, product), DXC_OK);
    EXPECT_STREQ(serial, kFullS);
    // The output pointer is null too, yet the missing monitor is reported: the lookup comes before
    // the pointer check.
    EXPECT_EQ(DxCtrlGetBrightnessForPercentage("S1", "P1", nullptr), DXC_E_NO_MONITOR);
    // None of the calls above reached the fake, although the test still holds it.
    EXPECT_TRUE(fake_->calls.empty());
}
