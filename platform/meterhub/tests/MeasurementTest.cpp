/*
 * Exercises the MD calls for measuring, modes and arm movement against a simulated world, taking
 * the expected values from the model itself. Many tests paint a display with show(), open a sensor
 * by its kind number and measure, and expectReading() then multiplies the sensor's true XYZ by its
 * mismatch matrix to get the value the reading must come near. Time is virtual, so a measuring
 * time is checked by adding up the waits the world's clock recorded. A handle opened without the
 * fixture's open() has to be added to open_ or closed by the test itself.
 */
#include "MeterFixture.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "sensorio/HidHandle.h"
#include "sim/SimClock.h"

using twqz::sensorio::HidHandle;
using twqz::sim::Vec3;

namespace {

// What the sensor's optics make of a true XYZ, with a tolerance of six noise deviations.
void expectReading(const colour& got, const twqz::sim::SensorSpec& s, const Vec3& truth, const std::string& what)
{
    Vec3 want = s.optics.mismatch * truth;
    // The loop reads X, Y and Z through this one pointer, so colour must hold them as three
    // adjacent doubles in that order.
    const double* g = &got.X;
    for (int i = 0; i < 3; ++i) {
        // The deviation joins a part that grows with the component and a fixed part as the root of
        // their squares. With 0.001 relative, 0 absolute and a component of 100 it is 0.1, so the
        // reading may be 0.6 off. The added 1e-9 leaves room for rounding when a sensor has no
        // noise.
        double sd = std::hypot(s.optics.noiseRelative * want[i], s.optics.noiseAbsolute);
        EXPECT_NEAR(g[i], want[i], 6 * sd + 1e-9) << what << " component " << i;
    }
    // The chromaticity is checked against the reading's own X, Y and Z, not against want, so noise
    // does not matter and the tolerance can be tiny.
    double sum = got.X + got.Y + got.Z;
    EXPECT_NEAR(got.x, got.X / sum, 1e-12) << what;
    EXPECT_NEAR(got.y, got.Y / sum, 1e-12) << what;
}

} // namespace

TEST_F(MeterFixture, AReadingIsTheModelsXYZThroughTheSensor)
{
    void* h = open(1);
    auto sensor = world_->sensor("SIM000001");
    for (double level : {1.0, 0.5, 0.1, 0.0}) {
        show(1, level, level, level);
        colour c{};
        c.red = 0.25; // fields other than X, Y, Z, x, y are left alone
        ASSERT_EQ(MDMeasureXYZ(h, &c), 0);
        expectReading(c, sensor->spec(), sensor->trueXYZ(), "grey " + std::to_string(level));
        EXPECT_EQ(c.red, 0.25);
        // The zero from c{} has to survive, which shows that measuring does not work out a
        // temperature from the XYZ.
        EXPECT_EQ(c.colourTemperature, 0u);
    }
    show(1, 1, 0, 0);
    colour patch{};
    patch.red = 1;
    colour c{};
    // The patch only accompanies the call; the expected value still comes from what display 1
    // shows.
    ASSERT_EQ(MDMeasureXYZWithPatch(h, patch, &c), 0);
    expectReading(c, sensor->spec(), sensor->trueXYZ(), "red");
    EXPECT_GT(c.x, 0.6);
}

// Reads an unchanged grey twice in one world: the two readings must differ, yet by no more than
// one percent of the first. With a first Y of 100 the second may lie between 99 and 101.
TEST_F(MeterFixture, ReadingsRepeatWithTheWorldSeed)
{
    show(1, 0.7, 0.7, 0.7);
    void* h = open(1);
    colour a{};
    ASSERT_EQ(MDMeasureXYZ(h, &a), 0);
    colour b{};
    ASSERT_EQ(MDMeasureXYZ(h, &b), 0);
    EXPECT_NE(a.Y, b.Y); // noise moves each reading
    EXPECT_NEAR(a.Y, b.Y, 0.01 * a.Y);
}

// Lets both sensors look at one spot and predicts the built-in reading from the reference. The
// inverse of the reference's mismatch turns its reading back into the truth, and expectReading()
// applies the built-in mismatch to that.
TEST_F(MeterFixture, TheBuiltInSensorDiffersFromTheReferenceByItsMismatch)
{
    // A built-in sensor is found under the letter B and its monitor's serial, here "B10000001".
    auto builtinSpec = world_->sensor(std::string("B") + kBuiltinMonitor)->spec();
    // Hang the reference where the built-in sensor looks.
    world_->placeSensor("SIM000001", 2, builtinSpec.x, builtinSpec.y);
    show(2, 1, 1, 1);

    void* ref = open(1);
    void* builtin = nullptr;
    ASSERT_EQ(MDOpenWithHIDHandle(HidHandle::forMonitor(kBuiltinMonitor), &builtin), 0);
    // Opened without open(), so it is listed by hand for TearDown() to close.
    open_.push_back(builtin);

    colour r{}, b{};
    ASSERT_EQ(MDMeasureXYZ(ref, &r), 0);
    ASSERT_EQ(MDMeasureXYZ(builtin, &b), 0);
    auto refSpec = world_->sensor("SIM000001")->spec();
    Vec3 truth = refSpec.optics.mismatch.inverse() * Vec3{r.X, r.Y, r.Z};
    expectReading(b, builtinSpec, truth, "built-in against the reference");
    // Clearly apart: the built-in sensor's mismatch is percent-sized.
    EXPECT_GT(std::fabs(b.X - r.X), 0.01 * r.X);
    EXPECT_GT(r.Y, 100);
}

// The steps build on each other: parked, arm out, calibrated, parked again. The fixture gives this
// sensor an identity mismatch and a dark offset of 0.5 in Y, so each expected Y is the true light,
// or 0 when parked, plus 0.5 until the calibration takes the offset away.
TEST_F(MeterFixture, SwingSensorNeedsItsArmOutAndADarkCalibration)
{
    show(1, 1, 1, 1);
    void* h = open(9);
    MDSensorPosition pos = -1;
    ASSERT_EQ(MDGetSensorPosition(h, &pos), 0);
    EXPECT_EQ(pos, kMDSensorPositionParked);

    colour c{};
    ASSERT_EQ(MDMeasureXYZ(h, &c), 0);
    EXPECT_NEAR(c.Y, 0.5, 1e-9); // parked: only the dark offset

    ASSERT_EQ(MDTakeOutArm(h), 0);
    ASSERT_EQ(MDGetSensorPosition(h, &pos), 0);
    EXPECT_EQ(pos, kMDSensorPositionMeasuring);
    Vec3 truth = world_->sensor("SW000009")->trueXYZ();
    ASSERT_EQ(MDMeasureXYZ(h, &c), 0);
    EXPECT_NEAR(c.Y, truth[1] + 0.5, 1e-9);

    EXPECT_EQ(MDIsCalibrationNecessary(h), 1);
    ASSERT_EQ(MDCalibrate(h), 0);
    EXPECT_EQ(MDIsCalibrationNecessary(h), 0);
    ASSERT_EQ(MDMeasureXYZ(h, &c), 0);
    EXPECT_NEAR(c.Y, truth[1], 1e-9);

    ASSERT_EQ(MDTakeInArm(h), 0);
    ASSERT_EQ(MDMeasureXYZ(h, &c), 0);
    // The calibration outlasts the arm movement: parked again, the sensor reads 0 and not the 0.5
    // of the first measurement.
    EXPECT_NEAR(c.Y, 0, 1e-9);

    // A sensor without an arm refuses to move one.
    void* ref = open(1);
    EXPECT_EQ(MDTakeOutArm(ref), MD_ERR_FAILURE);
    EXPECT_EQ(MDUpdateBlackCancelParam(ref), MD_ERR_FAILURE);
}

// Two kinds of refusal are told apart. A value out of range or a null pointer gives
// MD_ERR_BAD_ARGUMENT, while a valid mode the device cannot do, such as reflectance on the
// colorimeter, gives MD_ERR_FAILURE.
TEST_F(MeterFixture, ModesAndDeviceOptions)
{
    void* ref = open(1);
    void* spectro = open(155);
    struct Case {
        const char* what;
        // Kept as a closure so that the call runs in the loop below and not while the table is
        // built.
        std::function<int32_t()> call;
        int32_t want;
    };
    const std::vector<Case> cases = {
        {"emission 2 degrees", [&] { return MDSetMode(ref, 0, 0); }, 0},
        {"ambient 10 degrees", [&] { return MDSetMode(ref, 2, 1); }, 0},
        {"reflectance on a colorimeter", [&] { return MDSetMode(ref, 1, 0); }, MD_ERR_FAILURE},
        {"reflectance on a spectro", [&] { return MDSetMode(spectro, 1, 0); }, 0},
        {"mode 3", [&] { return MDSetMode(ref, 3, 0); }, MD_ERR_BAD_ARGUMENT},
        {"observer 2", [&] { return MDSetMode(ref, 0, 2); }, MD_ERR_BAD_ARGUMENT},
        {"sync reset", [&] { return MDSetDeviceOptionValue(spectro, MD_OPT_SYNCSET, 0); }, 0},
        {"measurement time", [&] { return MDSetDeviceOptionValue(ref, MD_OPT_MEASUREMENT_TIME, 5000); }, 0},
        {"negative time", [&] { return MDSetDeviceOptionValue(ref, MD_OPT_MEASUREMENT_TIME, -1); },
         MD_ERR_BAD_ARGUMENT},
        {"unknown option", [&] { return MDSetDeviceOptionValue(ref, "OPT_COLOUR", 1); }, MD_ERR_BAD_ARGUMENT},
        {"null option", [&] { return MDSetDeviceOptionValue(ref, nullptr, 1); }, MD_ERR_BAD_ARGUMENT},
        {"marker 2", [&] { return MDSetTargetMarker(spectro, 2); }, MD_ERR_BAD_ARGUMENT},
        {"null position", [&] { return MDGetSensorPosition(ref, nullptr); }, MD_ERR_BAD_ARGUMENT},
        {"null record", [&] { return MDMeasureXYZ(ref, nullptr); }, MD_ERR_BAD_ARGUMENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), c.want) << c.what;
}

TEST_F(MeterFixture, ATimedSensorTakesItsMeasurementTime)
{
    void* timed = open(5);
    void* ref = open(1);
    ASSERT_EQ(MDSetDeviceOptionValue(timed, MD_OPT_MEASUREMENT_TIME, 1500), 0);
    ASSERT_EQ(MDSetDeviceOptionValue(ref, MD_OPT_MEASUREMENT_TIME, 1500), 0);
    // Drops any waits from opening and setting options, so that the sums below count measuring
    // alone.
    world_->clock().clearWaits();
    colour c{};
    ASSERT_EQ(MDMeasureXYZ(ref, &c), 0);
    double untimed = 0;
    for (double w : world_->clock().waits())
        untimed += w;
    EXPECT_EQ(untimed, 0);
    ASSERT_EQ(MDMeasureXYZ(timed, &c), 0);
    // The list still holds the waits of the untimed reading, but those were just shown to add up
    // to 0, so the whole 1500 belongs to the timed sensor. Adding up allows the time to be split
    // over several waits.
    double total = 0;
    for (double w : world_->clock().waits())
        total += w;
    EXPECT_EQ(total, 1500);
}

// The sensor goes away after its handle was opened, so the measurement itself must notice. The 3
// put into Y beforehand shows that a failure leaves Y as it was.
TEST_F(MeterFixture, AnUnpluggedSensorFailsToMeasure)
{
    void* h = open(155);
    world_->setPlugged("SP000155", false);
    colour c{};
    c.Y = 3;
    EXPECT_EQ(MDMeasureXYZ(h, &c), MD_ERR_FAILURE);
    EXPECT_EQ(c.Y, 3);
}

// Four threads run 20 rounds each, 80 in all. Odd threads open kind 1 and even ones the built-in
// sensor, so both ways of opening overlap, and both displays are lit beforehand because a round
// requires Y above 0.
TEST_F(MeterFixture, SeveralThreadsOpenMeasureAndCloseAtOnce)
{
    show(1, 0.8, 0.8, 0.8);
    show(2, 0.8, 0.8, 0.8);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                void* h = nullptr;
                int32_t rc = t % 2 ? MDOpen(1, &h) : MDOpenWithHIDHandle(HidHandle::forMonitor(kBuiltinMonitor), &h);
                colour c{};
                MDDeviceID id = 0;
                void* dev = nullptr;
                // The chain stops at the first failure, so measuring is reached only after a
                // successful open and a round adds at most one to failures.
                if (rc != 0 || MDMeasureXYZ(h, &c) != 0 || c.Y <= 0 || MDEnumConnectedDevices(0, &id, &dev) != 0 ||
                    MDClose(&h) != 0)
                    ++failures;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}
