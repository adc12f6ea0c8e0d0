/*
 * Drives the exported sensor functions against a simulated world where a monitor's built-in sensor
 * and an external reference look at the same spot of one display. Calls to the sensor library
 * alternate with readings through the meter library, so data sent through one must show up in the
 * other. The tests cover deriving and sending a calibration, keeping data across a restart, the
 * criterion record, and handles without a built-in sensor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "meterfix/CorrectionStore.h"
#include "meterhub/MeterHub.h"
#include "sensorio/HidHandle.h"
#include "sensorio/SensorIo.h"
#include "sim/Mat3.h"
#include "sim/MonitorState.h"
#include "sim/Sensor.h"
#include "sim/SimResultCodes.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"

using twqz::sensorio::HidHandle;
using twqz::sim::Mat3;
using twqz::sim::Vec3;

namespace {

constexpr const char* kMonitor = "10000001"; // RK122, built-in sensor 304, display 2
constexpr const char* kPlain = "20000001";   // RK111, no sensor

// Opens both sensors for each test. sim_ is declared before world_, so it is destroyed after it.
class SensorIoFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        world_ = sim_.install(twqz_test::WorldBuilder::standard());
        hid_ = HidHandle::forMonitor(kMonitor);
        auto spec = world_->sensor(std::string("B") + kMonitor)->spec();
        // The reference goes to the built-in sensor's own position on display 2; elsewhere the two
        // readings could not be compared.
        world_->placeSensor("SIM000001", 2, spec.x, spec.y);
        ASSERT_EQ(MDOpenWithHIDHandle(hid_, &builtin_), 0);
        ASSERT_EQ(MDOpen(1, &reference_), 0);
    }
    void TearDown() override
    {
        MDClose(&builtin_);
        MDClose(&reference_);
    }

    void show(double r, double g, double b) { world_->display(2)->setBackground({r, g, b}); }

    Vec3 counts()
    {
        Vec3 c;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(OPTK2H_MeasureXYZCount(hid_, &c[0], &c[1], &c[2]), 0);
        return c;
    }
    Vec3 measure(void* h)
    {
        colour c{};
        EXPECT_EQ(MDMeasureXYZ(h, &c), 0);
        return {c.X, c.Y, c.Z};
    }

    twqz_test::TestWorld sim_;
    std::shared_ptr<twqz::sim::World> world_;
    void* hid_ = nullptr;
    void* builtin_ = nullptr;
    void* reference_ = nullptr;
};

// Share of one component in the sum: i = 0 gives x, i = 1 gives y. For (90, 100, 110) x is 90 /
// 300 = 0.3. The sum must not be 0, so it is not meant for black.
double chroma(const Vec3& v, int i) { return v[i] / (v[0] + v[1] + v[2]); }

} // namespace

TEST_F(SensorIoFixture, ASentUserProofCalibrationCorrectsTheMismatch)
{
    // Counts and reference readings of the three primaries give the counts-to-XYZ map.
    Mat3 countsM, refM;
    const Vec3 primaries[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<Vec3> cs, rs;
    // Both sensors read the same primary before the colour changes, so column i of both matrices
    // belongs to the same light.
    for (const auto& p : primaries) {
        show(p[0], p[1], p[2]);
        cs.push_back(counts());
        rs.push_back(measure(reference_));
    }
    countsM = Mat3::fromColumns(cs[0], cs[1], cs[2]);
    refM = Mat3::fromColumns(rs[0], rs[1], rs[2]);
    // Solves map * counts = reference for the three primaries at once. In one dimension, counts of
    // 50 against a reference of 55 would give 1.1. It needs linearly independent counts, else
    // there is no inverse; light mixes additively, so the map also holds for white and greys.
    Mat3 map = refM * countsM.inverse();

    show(1, 1, 1);
    Vec3 before = measure(builtin_);
    Vec3 ref = measure(reference_);
    // Guards the test's premise: with a reference X of 100 the built-in sensor must be off by more
    // than 3, while after the calibration only 1 is allowed. Without a mismatch the later checks
    // would prove nothing.
    EXPECT_GT(std::fabs(before[0] - ref[0]), 0.03 * ref[0]); // the built-in sensor's own mismatch

    uint8_t calib[192] = {}, meas[240] = {};
    // 72 bytes are the nine doubles of the row-major matrix, the only part that affects readings.
    // The rest stays zero.
    std::memcpy(calib, map.m.data(), 72);
    ASSERT_EQ(OPTK2H_SetColorSensorDataIndex(hid_, 3, 0), 0);
    ASSERT_EQ(OPTK2H_SetColorSensorCalibData(hid_, ref[1], 6500, 1, calib, meas), 0);
    // Written but not sent: no effect yet.
    Vec3 pending = measure(builtin_);
    // Not an exact comparison, since two measurements of the same patch may differ slightly.
    EXPECT_NEAR(pending[0], before[0], 0.01 * before[0]);
    ASSERT_EQ(OPTK2H_SendColorSensorCalibData(hid_), 0);

    // The map was built from full primaries; dimmer greys show that it holds below full level, in
    // absolute values and in chromaticity.
    for (double level : {1.0, 0.5, 0.25}) {
        show(level, level, level);
        Vec3 b = measure(builtin_), r = measure(reference_);
        EXPECT_NEAR(b[1], r[1], 0.05 * r[1]) << level;
        EXPECT_NEAR(b[0], r[0], 0.01 * r[0]) << level;
        EXPECT_NEAR(chroma(b, 0), chroma(r, 0), 0.005) << level;
        EXPECT_NEAR(chroma(b, 1), chroma(r, 1), 0.005) << level;
    }
    // Counts stay the raw reading, so a second correlation starts from the same place.
    show(1, 1, 1);
    Vec3 c = counts();
    // White is the sum of the three primaries, so its count should be the sum of theirs. If the
    // new matrix leaked into the counts, the sensor's mismatch would show here.
    EXPECT_NEAR(c[0], cs[0][0] + cs[1][0] + cs[2][0], 0.02 * c[0]);

    double m[9] = {};
    ASSERT_EQ(OPTK2H_GetXYZCorrectionMatrix(hid_, m), 0);
    // The matrix is only copied on its way through the store, so it must come back equal, with no
    // measuring tolerance.
    EXPECT_DOUBLE_EQ(m[0], map.m[0]);
    EXPECT_EQ(OPTK2H_SendColorSensorCalibData(hid_), twqz::sim::kFailure); // nothing left to send
}

TEST_F(SensorIoFixture, SentDataSurvivesARestartInTheSelectedSet)
{
    uint8_t calib[192] = {}, meas[240];
    // A marker byte beyond the first 72: the matrix part stays zero, so sending this calibration
    // sets the identity.
    calib[100] = 7;
    std::memset(meas, 0x5A, sizeof meas);
    uint8_t corr[432], grey[432], zero[8] = {};
    std::memset(corr, 0x11, sizeof corr);
    std::memset(grey, 0x22, sizeof grey);
    // Nine different values, so a shifted or swapped level would be noticed.
    const double levels[9] = {255, 160, 128, 80, 64, 32, 24, 16, 8};
    // 1 plus the second flag selects set 2, the index used in the store checks below.
    ASSERT_EQ(OPTK2H_SetColorSensorDataIndex2(hid_, 1, true), 0);
    ASSERT_EQ(OPTK2H_SetColorSensorCalibData(hid_, 118.5, 6504, 1, calib, meas), 0);
    ASSERT_EQ(OPTK2H_SendColorSensorCalibData(hid_), 0);
    ASSERT_EQ(OPTK2H_SetColorSensorCorrectionData(hid_, corr, levels, grey, 2.4, zero), 0);
    ASSERT_EQ(OPTK2H_SendColorSensorCorrectionData(hid_), 0);

    // A new world on the same folder (as after a restart) reads it back from the monitor's store.
    twqz::sim::World fresh(world_->folder());
    auto m = fresh.monitor(kMonitor);
    EXPECT_EQ(m->getBytes("SensorUserProofCal", 2)[100], 7);
    // The neighbouring set must stay empty; this would catch the flag being ignored.
    EXPECT_EQ(m->getBytes("SensorUserProofCal", 1)[100], 0);
    EXPECT_EQ(m->getNumber("SensorGamma", 0, 2), 2.4);

    // The agent's way of filling a correlation record field by field, then storing it.
    MDOPTK2CorrelationData rec;
    // Clears any padding as well, so the byte comparison at the end has defined input.
    std::memset(&rec, 0, sizeof rec);
    auto* base = reinterpret_cast<uint8_t*>(&rec);
    // The offsets follow from the block sizes: calibration at 20, measurements at 20 + 192 = 212,
    // which end at 212 + 240 = 452, where the correction begins.
    ASSERT_EQ(OPTK2H_GetColorSensorCalibData(hid_, reinterpret_cast<double*>(base + 0),
                                             reinterpret_cast<double*>(base + 8), reinterpret_cast<int32_t*>(base + 16),
                                             base + 20, base + 212),
              0);
    // Continues the chain: levels at 452 + 432 = 884, grey data at 884 + 72 = 956, gamma at 956 +
    // 432 = 1388, and the eight value bytes at 1396.
    ASSERT_EQ(OPTK2H_GetColorSensorCorrectionData(hid_, base + 452, reinterpret_cast<double*>(base + 884), base + 956,
                                                  reinterpret_cast<double*>(base + 1388), base + 1396),
              0);
    // Reading back through the named fields proves that the raw offsets match the struct. The last
    // bytes of the arrays are checked because a shift would show there first.
    EXPECT_EQ(rec.whiteY, 118.5);
    EXPECT_EQ(rec.whiteCCT, 6504);
    EXPECT_EQ(rec.flag, 1);
    EXPECT_EQ(rec.userProofCal[100], 7);
    EXPECT_EQ(rec.userProofMeas[239], 0x5A);
    EXPECT_EQ(rec.correction[431], 0x11);
    EXPECT_EQ(rec.greyLevels[8], 8);
    EXPECT_EQ(rec.greyData[0], 0x22);
    EXPECT_EQ(rec.gamma, 2.4);
    EXPECT_EQ(rec.reserved[0], 0);
    int32_t prio = 1;
    ASSERT_EQ(OPTK2H_SupportedLuminanceLevelCorrectionParams(hid_), 1);
    ASSERT_EQ(OPTK2H_GetLuminanceLevelCorrectionParams(hid_, 0, prio, reinterpret_cast<double*>(base + 1404),
                                                       reinterpret_cast<int32_t*>(base + 1412)),
              0);
    EXPECT_EQ(rec.luminanceLevel, 118.5);
    // Count is 1 because the set's white luminance, 118.5, is above 0.
    EXPECT_EQ(rec.dimmerOrCount, 1);

    MDSensorDate d{2026, 2, 3, 4, 5};
    ASSERT_EQ(
        MDAddOPTK2CorrelationDataWithDateEx(304, "B10000001", 1, "SIM000001", "RK122", kMonitor, 0x0102, rec, d, 0), 0);
    auto stored = twqz::meterfix::CorrectionStore::current().correlation(1);
    ASSERT_TRUE(stored);
    // Compares the whole record, so fields not checked one by one above are covered too.
    EXPECT_EQ(std::memcmp(&stored->data, &rec, sizeof rec), 0);
}

TEST_F(SensorIoFixture, TheCriterionDescribesTheReferenceOfTheStoredData)
{
    MDSensorDate date{};
    // Starts at -1 so that the expected 0 must have been written by the call.
    int32_t kind = -1;
    char description[32];
    ASSERT_EQ(OPTK2H_GetCriterionSensorDescription(hid_, &date, &kind, description), 0);
    EXPECT_EQ(kind, 0); // a new sensor has none

    // Built by hand in the layout criterion() unpacks, 6 + 2 + 32 = 40 bytes, and put straight
    // into the store, as the sensor library exports no function to set it.
    std::vector<uint8_t> bytes(40, 0);
    MDSensorDate when{2025, 11, 30, 23, 59};
    std::memcpy(bytes.data(), &when, 6);
    uint16_t ref = 15;
    std::memcpy(bytes.data() + 6, &ref, 2);
    // Copies ten characters without a terminator; the zeros already in the buffer end the string
    // for the comparison below.
    std::memcpy(bytes.data() + 8, "REF1234567", 10);
    world_->monitor(kMonitor)->setBytes("SensorCriterion", bytes);
    ASSERT_EQ(OPTK2H_GetCriterionSensorDescription(hid_, &date, &kind, description), 0);
    EXPECT_EQ(kind, 15);
    EXPECT_EQ(date.year, 2025);
    EXPECT_EQ(date.minute, 59);
    EXPECT_STREQ(description, "REF1234567");
}

TEST_F(SensorIoFixture, HandlesWithoutABuiltInSensorFailAndLeaveOutputsAlone)
{
    // In order: null, a monitor without a sensor, a serial the world does not know, and an
    // external sensor that belongs to no monitor.
    void* handles[] = {nullptr, HidHandle::forMonitor(kPlain), HidHandle::forMonitor("NOSUCH"),
                       const_cast<char*>("SIM000001")};
    for (void* h : handles) {
        double a = 1, b = 2, c = 3;
        int32_t rc = OPTK2H_MeasureXYZCount(h, &a, &b, &c);
        // Either code is accepted, since a null handle and a handle naming no built-in sensor are
        // rejected by different checks.
        EXPECT_TRUE(rc == twqz::sim::kFailure || rc == twqz::sim::kBadArgument) << h;
        EXPECT_EQ(a, 1);
        double m[9] = {9};
        EXPECT_LT(OPTK2H_GetXYZCorrectionMatrix(h, m), 0);
        EXPECT_EQ(m[0], 9);
        // This function answers 0 for a bad handle, unlike the others, which return a negative
        // code.
        EXPECT_EQ(OPTK2H_SupportedLuminanceLevelCorrectionParams(h), 0);
    }
    EXPECT_EQ(OPTK2H_SetColorSensorDataIndex(hid_, 8, 0), twqz::sim::kBadArgument);
    EXPECT_EQ(OPTK2H_SetColorSensorDataIndex(hid_, 3, -1), twqz::sim::kBadArgument);
    EXPECT_EQ(OPTK2H_GetColorSensorMakerCalibData(hid_, nullptr), twqz::sim::kBadArgument);
    // Pending data lives as long as the process, not the fixture. This relies on earlier tests
    // having sent each correction they wrote for this monitor.
    EXPECT_EQ(OPTK2H_SendColorSensorCorrectionData(hid_), twqz::sim::kFailure);
    double r, g, b;
    EXPECT_EQ(OPTK2H_MeasureRGB(hid_, &r, &g, &b), 0);
}
