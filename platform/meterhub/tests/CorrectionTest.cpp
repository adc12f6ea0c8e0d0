/*
 * Checks the corrections of the measurement library on a monitor's built-in sensor: extra
 * corrections, correlation data and correlation matrices. Each test starts with that sensor opened
 * through its HID handle and reaches the library only through the exported functions. Data has to
 * be added to the store before it can be listed or applied, and it must belong to the opened
 * sensor. The measuring tests take a reading first and compare later ones with it, so they do not
 * depend on absolute values.
 */
#include "MeterFixture.h"

#include <cstring>

#include "meterfix/MeterFix.h"
#include "sensorio/HidHandle.h"
#include "sim/MonitorState.h"

using twqz::sensorio::HidHandle;

namespace {

// Clears the whole record, its user-proof calibration included, so a test that measures with
// correlation data has to fill in that map first.
MDOPTK2CorrelationData emptyRecord()
{
    MDOPTK2CorrelationData r;
    std::memset(&r, 0, sizeof r);
    r.flag = 1;
    return r;
}

} // namespace

// Opens the built-in sensor for each test. The assertions in SetUp are fatal, so a failed open
// skips the test body instead of running it with a null handle.
class CorrectionFixture : public MeterFixture {
protected:
    void SetUp() override
    {
        MeterFixture::SetUp();
        ASSERT_EQ(MDOpenWithHIDHandle(HidHandle::forMonitor(kBuiltinMonitor), &builtin_), 0);
        open_.push_back(builtin_);
    }
    void* builtin_ = nullptr;
    // Must equal the serial number the back end reports for this sensor, because applying
    // correlation data compares the two.
    const std::string serial_ = std::string("B") + kBuiltinMonitor;
};

TEST_F(CorrectionFixture, ExtraCorrectionsHaveNamesAndAnIndex)
{
    int32_t count = MDGetExCorrectionCount(builtin_);
    ASSERT_GT(count, 1);
    int32_t current = -1;
    ASSERT_EQ(MDGetExCorrectionIndex(builtin_, &current), 0);
    EXPECT_EQ(current, 0);
    int32_t length = -1;
    // A null buffer asks for the length only, so a caller can size its buffer before fetching the
    // text.
    ASSERT_EQ(MDGetExCorrectionName(builtin_, 1, nullptr, &length), 0);
    char buffer[256];
    // Filled with a non-zero character so that strlen matches the length only if the call wrote
    // the terminator itself.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(MDGetExCorrectionName(builtin_, 1, buffer, &length), 0);
    EXPECT_EQ(std::strlen(buffer), static_cast<std::size_t>(length));
    EXPECT_GT(length, 0);
    // The valid indexes end at count - 1, so count is the first one refused.
    EXPECT_EQ(MDGetExCorrectionName(builtin_, count, buffer, &length), MD_ERR_BAD_ARGUMENT);
    EXPECT_EQ(MDGetExCorrectionName(builtin_, 0, buffer, nullptr), MD_ERR_BAD_ARGUMENT);

    // Selects the last entry to prove the upper bound is usable; the refusal of count below shows
    // that the range ends right there.
    ASSERT_EQ(MDSetExCorrectionIndex(builtin_, static_cast<uint32_t>(count - 1)), 0);
    ASSERT_EQ(MDGetExCorrectionIndex(builtin_, &current), 0);
    EXPECT_EQ(current, count - 1);
    EXPECT_EQ(MDSetExCorrectionIndex(builtin_, static_cast<uint32_t>(count)), MD_ERR_BAD_ARGUMENT);
}

TEST_F(CorrectionFixture, CorrectionsInForceAcceptTheirArguments)
{
    struct Case {
        const char* what;
        int32_t got;
        int32_t want;
    };
    // The calls run while the table is built, in the order of its rows, and the loop below only
    // compares the recorded codes. One row's failure therefore does not keep the others from being
    // reported. No test data has been added, so id 5 is unknown both as correlation and as matrix.
    const Case cases[] = {
        {"plain", MDApplyPlainCorrection(builtin_), 0},
        {"emission", MDApplyEmissionCorrection(builtin_, 0, "RK122", 0x0102), 0},
        {"emission 10 degrees", MDApplyEmissionCorrection(builtin_, 1, "RK122", 0x0102), 0},
        {"emission kind 2", MDApplyEmissionCorrection(builtin_, 2, "RK122", 0x0102), MD_ERR_BAD_ARGUMENT},
        {"emission without panel", MDApplyEmissionCorrection(builtin_, 0, nullptr, 0), MD_ERR_BAD_ARGUMENT},
        {"paper white", MDApplyPaperWhiteCorrection(builtin_, 1), 0},
        {"10 degrees for 2-degree correlated", MDApply10DegCorrectionFor2DegCorrelatedMeasurement(builtin_), 0},
        {"plain for 2-degree correlated", MDApplyPlainCorrectionFor2DegCorrelatedMeasurement(builtin_), 0},
        {"correlation off", MDApplyCorrelationCorrection(builtin_, 0), 0},
        {"unknown correlation", MDApplyCorrelationCorrection(builtin_, 5), MD_ERR_NO_DATA},
        {"unknown matrix", MDApplyCorrelationMatrix(builtin_, 5), MD_ERR_NO_DATA},
        {"clear 9 points", MDClear9PointsCorrelationCorrection(builtin_), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(CorrectionFixture, CorrelationDataOfThisSensorIsListedAndApplied)
{
    // The first entry added is expected to get number 1, which the listing and the apply calls
    // below rely on.
    ASSERT_EQ(MDAddOPTK2CorrelationDataEx(304, serial_.c_str(), 1, "SIM000001", "RK122", kBuiltinMonitor, 0x0102,
                                          emptyRecord(), 0),
              0);
    // Another built-in sensor's data is not this one's.
    ASSERT_EQ(MDAddOPTK2CorrelationDataEx(304, "B99", 1, "SIM000001", "RK122", "99", 0x0102, emptyRecord(), 0), 0);

    int32_t number = -1;
    char t1[33] = {}, t2[33] = {}, t3[17] = {};
    uint32_t value = 0;
    ASSERT_EQ(MDEnumCorrelationCorrection(builtin_, 0, &number, t1, t2, t3, &value), 0);
    EXPECT_EQ(number, 1);
    EXPECT_STREQ(t1, "SIM000001");
    EXPECT_STREQ(t2, "RK122");
    EXPECT_STREQ(t3, kBuiltinMonitor);
    EXPECT_EQ(value, 1u);
    // Two entries are stored but only one carries this sensor's serial number, so index 1 is
    // already past the end.
    EXPECT_NE(MDEnumCorrelationCorrection(builtin_, 1, &number, t1, t2, t3, &value), 0);

    EXPECT_EQ(MDApplyCorrelationCorrection(builtin_, 1), 0);
    // The second entry belongs to serial B99. It is refused with the same code as an entry that
    // does not exist, so callers cannot tell the two apart.
    EXPECT_EQ(MDApplyCorrelationCorrection(builtin_, 2), MD_ERR_NO_DATA);
    colour white{};
    // The entry itself is valid for this sensor, so the refusal comes from the white alone: its Y
    // has to be above 0, and 120 passes below.
    white.Y = 0;
    EXPECT_EQ(MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(builtin_, 1, white), MD_ERR_BAD_ARGUMENT);
    white.Y = 120;
    EXPECT_EQ(MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(builtin_, 1, white), 0);

    // A sensor without data lists nothing.
    void* ref = open(1);
    EXPECT_NE(MDEnumCorrelationCorrection(ref, 0, &number, t1, t2, t3, &value), 0);
}

TEST_F(CorrectionFixture, ACorrelationMatrixCorrectsTheReadings)
{
    // The same picture stays on display for all readings of this test, so differences between them
    // come from the matrix.
    show(2, 1, 1, 1);
    colour before{};
    ASSERT_EQ(MDMeasureXYZ(builtin_, &before), 0);

    // A diagonal matrix with a different factor for each component: X is halved, Y doubled and Z
    // kept, so swapped rows or a transform that is not applied would show.
    const double m[9] = {0.5, 0, 0, 0, 2, 0, 0, 0, 1};
    ASSERT_EQ(MDAddCorrelationMatrix(304, serial_.c_str(), 1, "SIM000001", "RK122", kBuiltinMonitor, 0x0102, 1, 0, m,
                                     nullptr, nullptr),
              0);
    int32_t number = -1;
    char text[33] = {};
    uint32_t value = 0;
    ASSERT_EQ(MDEnumCorrelationMatrix(builtin_, "RK122", 0x0102, 0, &number, text, &value), 0);
    EXPECT_EQ(number, 1);
    EXPECT_STREQ(text, "SIM000001");
    // The listing is filtered by panel text and number together; a number off by one finds nothing
    // although the text matches.
    EXPECT_NE(MDEnumCorrelationMatrix(builtin_, "RK122", 0x0103, 0, &number, text, &value), 0);
    EXPECT_NE(MDEnumCorrelationMatrix(builtin_, "RK122", 0x0102, 1, &number, text, &value), 0);

    ASSERT_EQ(MDApplyCorrelationMatrix(builtin_, 1), 0);
    colour after{};
    ASSERT_EQ(MDMeasureXYZ(builtin_, &after), 0);
    // The tolerance is one percent of the first reading: if X was 100 before, 49 to 51 is accepted
    // now.
    EXPECT_NEAR(after.X, 0.5 * before.X, 0.01 * before.X);
    EXPECT_NEAR(after.Y, 2 * before.Y, 0.01 * before.Y);
    EXPECT_NEAR(after.Z, before.Z, 0.01 * before.Z);

    // Id 0 puts the identity back, so the readings must return to the first ones and not stay
    // doubled.
    ASSERT_EQ(MDApplyCorrelationMatrix(builtin_, 0), 0);
    ASSERT_EQ(MDMeasureXYZ(builtin_, &after), 0);
    EXPECT_NEAR(after.Y, before.Y, 0.01 * before.Y);

    // A matrix of another sensor kind does not apply.
    void* ref = open(1);
    // The matrix was stored for kind 304 and this handle is of kind 1, so the entry exists but is
    // refused.
    EXPECT_EQ(MDApplyCorrelationMatrix(ref, 1), MD_ERR_NO_DATA);
}

TEST_F(CorrectionFixture, CorrelationDataReplacesTheSensorsOwnCalibration)
{
    show(2, 1, 1, 1);
    // Gives the sensor a calibration of its own that doubles its counts. Without it, replacing the
    // calibration and applying the stored map on top of it would give the same result.
    world_->monitor(kBuiltinMonitor)->set("SensorCorrectionMatrix", {2, 0, 0, 0, 2, 0, 0, 0, 2});
    colour own{};
    ASSERT_EQ(MDMeasureXYZ(builtin_, &own), 0);

    MDOPTK2CorrelationData rec = emptyRecord();
    // The stored map works on the counts, which are half of the first reading because the sensor's
    // own calibration doubles them.
    const double map[9] = {0.5, 0, 0, 0, 1, 0, 0, 0, 1.5};
    std::memcpy(rec.userProofCal, map, sizeof map);
    ASSERT_EQ(
        MDAddOPTK2CorrelationDataEx(304, serial_.c_str(), 1, "SIM000001", "RK122", kBuiltinMonitor, 0x0102, rec, 0), 0);
    ASSERT_EQ(MDApplyCorrelationCorrection(builtin_, 1), 0);
    colour stored{};
    ASSERT_EQ(MDMeasureXYZ(builtin_, &stored), 0);
    // The factors are the stored map divided by the sensor's own 2: 0.5 / 2 = 0.25, 1 / 2 = 0.5
    // and 1.5 / 2 = 0.75. If the map were applied on top of the own calibration, they would be
    // 0.5, 1 and 1.5.
    EXPECT_NEAR(stored.X, 0.25 * own.X, 0.01 * own.X);
    EXPECT_NEAR(stored.Y, 0.5 * own.Y, 0.01 * own.Y);
    EXPECT_NEAR(stored.Z, 0.75 * own.Z, 0.01 * own.Z);

    ASSERT_EQ(MDApplyCorrelationCorrection(builtin_, 0), 0);
    colour off{};
    ASSERT_EQ(MDMeasureXYZ(builtin_, &off), 0);
    // With the correlation off the sensor's own doubling counts again, so Y returns to the first
    // reading.
    EXPECT_NEAR(off.Y, own.Y, 0.01 * own.Y);
}
