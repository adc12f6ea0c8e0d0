// The built-in sensor's correlation data and matrix: stored when newer than the stored copy.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "agentstatus/AgentCorrelationSteps.h"
#include "agentstatus/tests/AgentWorld.h"
#include "dxc/DxCtrl.h"
#include "meterfix/CorrectionStore.h"
#include "meterfix/MeterFix.h"
#include "meterhub/MeterHub.h"
#include "sensorio/SensorIo.h"
#include "sim/MonitorState.h"
#include "vora/ErrorCode.h"

namespace {

// Any kind but 0 would do here: setCriterion writes it into the sensor and the lookups below
// search by it, while NothingToStoreIsNoFailure uses 0 for a sensor with nothing to store.
constexpr int32_t kKind = 7;
const char* const kReference = "REF-1234";

// Sets all five fields, since the local record starts uninitialised and setCriterion copies its
// raw bytes into the simulated sensor. The parameters are plain ints so that the tables stay
// readable; the casts narrow the year to 16 bits and the rest to 8.
MDSensorDate date(int year, int month, int day, int hour, int minute)
{
    MDSensorDate d;
    d.year = static_cast<uint16_t>(year);
    d.month = static_cast<uint8_t>(month);
    d.day = static_cast<uint8_t>(day);
    d.hour = static_cast<uint8_t>(hour);
    d.minute = static_cast<uint8_t>(minute);
    return d;
}

} // namespace

// Equal dates count as not older, which is what keeps a second run from storing the same data
// again.
TEST(AgentStoredDate, OlderOnlyWhenStrictlyEarlier)
{
    struct Case {
        MDSensorDate stored, sensor;
        bool older;
    };
    // Several rows have a smaller field that must not decide alone. With 11:00 stored against
    // 10:59, minute 0 is below 59 but the hour settles it, so the result is false; 2025-12-31
    // against 2026-01-01 has the larger month and day but the smaller year, so it is older.
    const Case cases[] = {
        {date(2025, 6, 1, 10, 30), date(2025, 6, 1, 10, 30), false},
        {date(2025, 6, 1, 10, 29), date(2025, 6, 1, 10, 30), true},
        {date(2025, 6, 1, 11, 0), date(2025, 6, 1, 10, 59), false},
        {date(2025, 5, 31, 23, 59), date(2025, 6, 1, 0, 0), true},
        {date(2025, 12, 31, 23, 59), date(2026, 1, 1, 0, 0), true},
        {date(2026, 1, 1, 0, 0), date(2025, 12, 31, 23, 59), false},
        {date(2024, 12, 31, 0, 0), date(2025, 1, 1, 0, 0), true},
    };
    // The message casts month and day to int because a uint8_t would be streamed as a character;
    // the 16-bit year prints as a number without a cast.
    for (const auto& c : cases)
        EXPECT_EQ(AgentStoredDateIsOlder(c.stored, c.sensor), c.older)
            << c.stored.year << "-" << int(c.stored.month) << "-" << int(c.stored.day) << " against " << c.sensor.year
            << "-" << int(c.sensor.month) << "-" << int(c.sensor.day);
}

class AgentCorrelation : public AgentWorld {
protected:
    // Reads the device ID, the sensor's serial and the panel revision from the simulated hardware,
    // so the lookups search with the values the device itself reports. The serial is held in a
    // std::string before MDClose, so it does not depend on the open device.
    void SetUp() override
    {
        void* hid = nullptr;
        ASSERT_EQ(DxCtrlGetHIDHandle(kS, kP, &hid), 0);
        void* device = nullptr;
        ASSERT_EQ(MDOpenWithHIDHandle(hid, &device), 0);
        deviceID_ = MDGetDeviceID(device);
        sensorSerial_ = MDGetSerialNumber(device);
        MDClose(&device);
        revision_ = static_cast<uint16_t>(DxCtrlGetPanelRevision(kS, kP));
    }

    // Builds the 40-byte criterion by hand: bytes 0 to 5 hold the date (a 16-bit year and four
    // single bytes), 6 and 7 the kind in the machine's byte order, and the reference starts at 8.
    // "REF-1234" fills bytes 8 to 15, and the zeros after it end the string.
    void setCriterion(const MDSensorDate& d, int kind)
    {
        std::vector<uint8_t> bytes(40, 0);
        std::memcpy(bytes.data(), &d, 6);
        const uint16_t k = static_cast<uint16_t>(kind);
        std::memcpy(bytes.data() + 6, &k, 2);
        std::memcpy(bytes.data() + 8, kReference, std::strlen(kReference));
        world_->monitor(kS)->setBytes("SensorCriterion", bytes);
    }

    // Checks the envelope on each call, so the tests only look at the returned result: the reply
    // is named after the monitor, and its payload is serial, product and one int with nothing
    // behind it.
    int ask(const char* command, const char* replyName)
    {
        auto reply = offer(command, monitorArgs(kS, kP));
        EXPECT_EQ(reply.name, std::string(replyName) + kS + kP);
        vora::FlexByteArray bytes(reply.bytes.data(), static_cast<unsigned>(reply.bytes.size()));
        EXPECT_EQ(bytes.readString(), kS);
        EXPECT_EQ(bytes.readString(), kP);
        const int result = bytes.readInt();
        EXPECT_EQ(bytes.bytesAvailable(), 0u);
        return result;
    }
    // The reply name is passed in rather than built from the command, because here it is not
    // "Return" plus the command name; for the matrix command it is.
    int storeData() { return ask("FlexTWGetAgentSelfCorrelationData", "ReturnFlexTWAgentGetCorrelationData"); }
    int storeMatrix()
    {
        return ask("FlexTWGetAgentSelfCorrelationMatrixData", "ReturnFlexTWGetAgentSelfCorrelationMatrixData");
    }

    // The call's own result is ignored: id starts at 0, and the tests take 0 as "no record found".
    // The search uses kKind whatever kind the criterion was given.
    unsigned latestData()
    {
        unsigned id = 0;
        MDGetLatestCorrelationID(deviceID_, sensorSerial_.c_str(), kKind, kReference, kP, kS, revision_, &id);
        return id;
    }
    // Unlike the data lookup, this one takes neither the sensor's serial nor the monitor's.
    unsigned latestMatrix()
    {
        unsigned id = 0;
        MDGetLatestCorrelationMatrixID(deviceID_, kKind, kReference, kP, revision_, &id);
        return id;
    }

    int32_t deviceID_ = 0;
    std::string sensorSerial_;
    uint16_t revision_ = 0;
};

TEST_F(AgentCorrelation, NewerDataIsStoredOnceWithTheSensorsDate)
{
    setCriterion(date(2025, 6, 1, 10, 30), kKind);
    EXPECT_EQ(storeData(), 0);
    const unsigned first = latestData();
    ASSERT_NE(first, 0u);
    MDSensorDate stored{};
    ASSERT_EQ(MDGetCorrelationDataDate(first, &stored), 0);
    EXPECT_EQ(stored.year, 2025);
    EXPECT_EQ(stored.month, 6);
    EXPECT_EQ(stored.minute, 30);

    // An equal date still answers 0, so only the unchanged ID shows that no second record was
    // made.
    EXPECT_EQ(storeData(), 0) << "the same date again";
    EXPECT_EQ(latestData(), first);

    // One minute later is enough to count as newer, and the new record then becomes the latest.
    setCriterion(date(2025, 6, 1, 10, 31), kKind);
    EXPECT_EQ(storeData(), 0);
    EXPECT_NE(latestData(), first);
}

TEST_F(AgentCorrelation, TheStoredRecordHoldsTheSensorsUserData)
{
    void* hid = nullptr;
    ASSERT_EQ(DxCtrlGetHIDHandle(kS, kP, &hid), 0);
    uint8_t calib[192], meas[240], correction[432], grey[432], value[8] = {};
    // Each block gets its own pattern, so a swapped or shifted block fails its comparison. calib
    // counts up from 0, meas down from 255 to 16, and the other two wrap at 256: correction[86] is
    // 258, kept as 2, and grey[37] is 259, kept as 3.
    for (int i = 0; i < 192; ++i)
        calib[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 240; ++i)
        meas[i] = static_cast<uint8_t>(255 - i);
    for (int i = 0; i < 432; ++i) {
        correction[i] = static_cast<uint8_t>(i * 3);
        grey[i] = static_cast<uint8_t>(i * 7);
    }
    double levels[9];
    for (int i = 0; i < 9; ++i)
        levels[i] = 0.1 * (i + 1);
    // Each Set call is followed by its Send call while index 3, 0 is still selected; the selection
    // changes only after both blocks have been sent.
    ASSERT_EQ(OPTK2H_SetColorSensorDataIndex(hid, 3, 0), 0);
    ASSERT_EQ(OPTK2H_SetColorSensorCalibData(hid, 180.5, 6504, 1, calib, meas), 0);
    ASSERT_EQ(OPTK2H_SendColorSensorCalibData(hid), 0);
    ASSERT_EQ(OPTK2H_SetColorSensorCorrectionData(hid, correction, levels, grey, 2.4, value), 0);
    ASSERT_EQ(OPTK2H_SendColorSensorCorrectionData(hid), 0);
    // Another set selected beforehand: the command reads the user set itself.
    ASSERT_EQ(OPTK2H_SetColorSensorDataIndex(hid, 1, 0), 0);

    setCriterion(date(2025, 6, 1, 10, 30), kKind);
    ASSERT_EQ(storeData(), 0);
    // The record is taken straight from the store by its ID, so the fields are compared without
    // passing through another command.
    auto entry = twqz::meterfix::CorrectionStore::current().correlation(latestData());
    ASSERT_TRUE(entry.has_value());
    const MDOPTK2CorrelationData& d = entry->data;
    EXPECT_DOUBLE_EQ(d.whiteY, 180.5);
    EXPECT_DOUBLE_EQ(d.whiteCCT, 6504);
    EXPECT_EQ(d.flag, 1);
    EXPECT_EQ(std::memcmp(d.userProofCal, calib, sizeof calib), 0);
    EXPECT_EQ(std::memcmp(d.userProofMeas, meas, sizeof meas), 0);
    EXPECT_EQ(std::memcmp(d.correction, correction, sizeof correction), 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(d.greyLevels[i], levels[i]);
    EXPECT_EQ(std::memcmp(d.greyData, grey, sizeof grey), 0);
    EXPECT_DOUBLE_EQ(d.gamma, 2.4);
    EXPECT_EQ(d.reserved[0], 0);
    EXPECT_EQ(d.reserved[1], 0);
    // These two fields are checked only on a monitor that supports them. The expected level is the
    // same 180.5 that was given as white luminance.
    if (OPTK2H_SupportedLuminanceLevelCorrectionParams(hid)) {
        EXPECT_DOUBLE_EQ(d.luminanceLevel, 180.5);
        EXPECT_EQ(d.dimmerOrCount, 1);
    }
    EXPECT_EQ(entry->key.referenceSerial, kReference);
    EXPECT_EQ(entry->key.monitorSerial, kS);
    EXPECT_EQ(entry->key.product, kP);
    EXPECT_EQ(entry->key.revision, revision_);
}

TEST_F(AgentCorrelation, TheMatrixIsStoredWithTheUniformityPriority)
{
    // All nine values differ, so a transposed matrix is noticed: m[1] is 0.01 and m[3] is 0.03.
    const std::vector<double> m = {1.1, 0.01, 0.02, 0.03, 0.97, 0.04, 0.05, 0.06, 1.05};
    world_->monitor(kS)->set("SensorCorrectionMatrix", m);
    world_->monitor(kS)->setNumber("FlatfieldPriority", 2);
    setCriterion(date(2025, 6, 1, 10, 30), kKind);
    ASSERT_EQ(storeMatrix(), 0);
    auto entry = twqz::meterfix::CorrectionStore::current().matrix(latestMatrix());
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->priority, 2);
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(entry->matrix[i], m[i]) << i;
    EXPECT_EQ(entry->date.year, 2025);
    EXPECT_EQ(entry->date.minute, 30);
    // The uniformity-priority set (1 + 1) was selected.
    const auto set = world_->monitor(kS)->get("SensorDataIndex");
    // The size is asserted first because the next line indexes both entries; only their sum is
    // compared, not how it is split.
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0] + set[1], 2);
}

TEST_F(AgentCorrelation, NewerMatrixIsStoredOnce)
{
    setCriterion(date(2025, 6, 1, 10, 30), kKind);
    EXPECT_EQ(storeMatrix(), 0);
    const unsigned first = latestMatrix();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(storeMatrix(), 0);
    EXPECT_EQ(latestMatrix(), first) << "not stored again";
    // Only the year is larger than in the first date: month, hour and minute are smaller and the
    // day is equal. A comparison that started from the smaller fields would miss this update.
    setCriterion(date(2026, 1, 1, 0, 0), kKind);
    EXPECT_EQ(storeMatrix(), 0);
    EXPECT_NE(latestMatrix(), first);
}

TEST_F(AgentCorrelation, NothingToStoreIsNoFailure)
{
    // With kind 0 both commands still answer 0, and both lookups keep returning 0.
    setCriterion(date(2025, 6, 1, 10, 30), 0);
    EXPECT_EQ(storeData(), 0);
    EXPECT_EQ(storeMatrix(), 0);
    EXPECT_EQ(latestData(), 0u);
    EXPECT_EQ(latestMatrix(), 0u);
}

TEST_F(AgentCorrelation, FailingCallsAnswerTheGeneralFailure)
{
    setCriterion(date(2025, 6, 1, 10, 30), kKind);
    // The reply carries the result as a signed int, so the error code is cast to the same type
    // before comparing.
    const int32_t failure = static_cast<int32_t>(vora::kErrorGeneral);
    for (const char* function :
         {"DxCtrlGetHIDHandle", "OPTK2H_GetColorSensorCalibData", "MDAddOPTK2CorrelationDataWithDateEx"}) {
        // One fault is active per round, on getting the handle, reading the sensor or adding the
        // record. It is cleared before the next round, otherwise a failure could come from the
        // earlier function.
        world_->addFault({function, 1, failure});
        EXPECT_EQ(storeData(), failure) << function;
        world_->clearFaults();
    }
    for (const char* function : {"DxCtrlGetHIDHandle", "OPTK2H_GetXYZCorrectionMatrix", "MDAddCorrelationMatrix"}) {
        world_->addFault({function, 1, failure});
        EXPECT_EQ(storeMatrix(), failure) << function;
        world_->clearFaults();
    }
    // After six failed runs there must still be no record, including those that failed only at the
    // final add.
    EXPECT_EQ(latestData(), 0u);
    EXPECT_EQ(latestMatrix(), 0u);
    // A refused data index is no failure.
    world_->addFault({"OPTK2H_SetColorSensorDataIndex", 1, failure});
    // Here the answer is 0 although nothing gets stored, so a result of 0 alone does not prove
    // that a record exists.
    EXPECT_EQ(storeData(), 0);
    EXPECT_EQ(latestData(), 0u);
}
