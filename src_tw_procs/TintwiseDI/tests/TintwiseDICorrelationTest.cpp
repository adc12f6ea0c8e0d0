// The correlation helpers on a monitor with a built-in sensor and a fresh correction store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TintwiseDI/CorrelationInfo.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "TintwiseDI/tests/HelperWorld.h"
#include "dxc/DxCtrl.h"
#include "meterfix/MeterFix.h"
#include "twqz_test/ResultCodeAssert.h"

using namespace TintwiseDIUtil;

namespace {

// The id has to be non-zero: reference 0 is the special case in which the helpers look nothing up,
// as the first test shows.
constexpr int32_t kReferenceID = 1;
constexpr const char* kReferenceSerial = "SIM000001";

class TintwiseDICorrelationTest : public HelperWorld {
protected:
    // Records are stored under the panel revision the monitor reports, narrowed to 16 bits. It is
    // part of the key, so a record stored under a different value would not stand for this
    // monitor.
    uint16_t revision() const { return static_cast<uint16_t>(DxCtrlGetPanelRevision(kSensorS, kSensorP)); }

    // Correlation data for the built-in sensor and this monitor; answers its id.
    unsigned storeData(const char* builtInSerial, const char* monitorSerial)
    {
        MDOPTK2CorrelationData data{};
        data.flag = 1;
        EXPECT_CODE(0, MDAddOPTK2CorrelationDataEx(kSensorDevice, builtInSerial, kReferenceID, kReferenceSerial,
                                                   kSensorP, monitorSerial, revision(), data, 0));
        // The add call hands back no id, so the newest record under the same key is looked up. The
        // lookup's return code is not checked; the id simply stays 0 when nothing is written to
        // it, which is why callers that need it assert a non-zero value.
        unsigned id = 0;
        MDGetLatestCorrelationID(kSensorDevice, builtInSerial, kReferenceID, kReferenceSerial, kSensorP, monitorSerial,
                                 revision(), &id);
        return id;
    }

    // Unlike the data variant, the add call itself reports the new id through its last argument,
    // so no second lookup is needed. The identity matrix is enough because only the choice of the
    // record is tested, not its effect on colours.
    int32_t storeMatrix(const char* builtInSerial, const char* monitorSerial)
    {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        int32_t id = 0;
        EXPECT_CODE(0, MDAddCorrelationMatrix(kSensorDevice, builtInSerial, kReferenceID, kReferenceSerial, kSensorP,
                                              monitorSerial, revision(), 1, 0, identity, nullptr, &id));
        return id;
    }

    // Every opened sensor was closed again.
    void expectClosed() const
    {
        // Both counts cover the calls since the last startJournal(). Equal counts alone would also
        // hold for 0 and 0, so the second check demands at least one opening.
        EXPECT_EQ(calls("MDOpenWithHIDHandle"), calls("MDClose"));
        EXPECT_GE(calls("MDOpenWithHIDHandle"), 1);
    }

    // Fills the output with values that differ from what the helpers should write, so a field left
    // alone can be told from one that was set. The seconds are 45 because a successful read must
    // turn them into 0.
    static CorrelationInfo marked()
    {
        CorrelationInfo info;
        info.referenceSensorID = 77;
        info.referenceSensorSerial = "old";
        info.year = 1999;
        info.second = 45;
        return info;
    }
};

// The data and matrix helpers share their signatures, so one loop can run the same checks on both.
// The last field names the sensor call whose argument 1 carries the id of the applied record.
struct Kind {
    const char* what;
    int (*get)(const std::string&, const std::string&, int32_t, const std::string&, CorrelationInfo*);
    int (*set)(const std::string&, const std::string&, int32_t, const std::string&, CorrelationInfo*);
    const char* apply;
};

const Kind kKinds[] = {
    {"data", GetCorrelationInfo, SetCorrelationInfo, "MDApplyCorrelationCorrection"},
    {"matrix", GetCorrelationMatrixInfo, SetCorrelationMatrixInfo, "MDApplyCorrelationMatrix"},
};

} // namespace

TEST_F(TintwiseDICorrelationTest, ReferenceZeroReadsNothingAndSwitchesCorrectionOff)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        // A new journal per pass keeps the calls of the data helpers out of the counts for the
        // matrix helpers.
        startJournal();
        CorrelationInfo info = marked();
        EXPECT_CODE(0, k.get(kSensorS, kSensorP, 0, "REF", &info));
        EXPECT_TRUE(journal().calls().empty()) << "neither the monitor nor the sensor is asked";
        EXPECT_EQ(info.referenceSensorID, 77);
        EXPECT_EQ(info.referenceSensorSerial, "old");

        // Set opens the sensor even for reference 0, because switching off means applying record
        // id 0. It then writes id 0 and the serial it was given, although no such reference was
        // looked up.
        EXPECT_CODE(0, k.set(kSensorS, kSensorP, 0, "REF", &info));
        EXPECT_EQ(journal().argsOf(k.apply, 1), (std::vector<std::string>{"0"}));
        EXPECT_EQ(info.referenceSensorID, 0);
        EXPECT_EQ(info.referenceSensorSerial, "REF");
        EXPECT_EQ(info.year, 1999) << "the date is not read";
        expectClosed();
    }
}

TEST_F(TintwiseDICorrelationTest, WithoutAStoredCorrelationSetSwitchesCorrectionOffAndGetFails)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        startJournal();
        CorrelationInfo info = marked();
        EXPECT_CODE(0, k.set(kSensorS, kSensorP, kReferenceID, kReferenceSerial, &info));
        EXPECT_EQ(journal().argsOf(k.apply, 1), (std::vector<std::string>{"0"}));
        // Here the serial is emptied, whereas with reference 0 the caller's serial is copied. Both
        // cases apply id 0 and return 0, so the output is what tells them apart.
        EXPECT_EQ(info.referenceSensorID, 0);
        EXPECT_EQ(info.referenceSensorSerial, "");

        info = marked();
        // Get has no off state to report, so the same situation that Set accepts is an error here,
        // and the output keeps its marks.
        EXPECT_LT(k.get(kSensorS, kSensorP, kReferenceID, kReferenceSerial, &info), 0) << "the date query fails";
        EXPECT_EQ(info.referenceSensorID, 77);
        expectClosed();
    }
}

TEST_F(TintwiseDICorrelationTest, AStoredCorrelationIsReportedWithItsDateAndApplied)
{
    const unsigned dataID = storeData(kSensorSerial, kSensorS);
    ASSERT_NE(dataID, 0u);
    const int32_t matrixID = storeMatrix(kSensorSerial, kSensorS);
    ASSERT_NE(matrixID, 0);
    MDSensorDate stored{};
    ASSERT_CODE(0, MDGetCorrelationDataDate(dataID, &stored));

    struct Case {
        const Kind& kind;
        unsigned id;
    };
    // The case holds a reference to its kind, which is valid because kKinds has static storage.
    // The matrix id is signed and gets cast, so that both ids can be compared as the text the
    // journal records.
    for (const Case& c : {Case{kKinds[0], dataID}, Case{kKinds[1], static_cast<unsigned>(matrixID)}}) {
        SCOPED_TRACE(c.kind.what);
        startJournal();
        CorrelationInfo info = marked();
        EXPECT_CODE(0, c.kind.get(kSensorS, kSensorP, kReferenceID, kReferenceSerial, &info));
        EXPECT_EQ(info.referenceSensorID, kReferenceID);
        EXPECT_EQ(info.referenceSensorSerial, kReferenceSerial);
        // Both kinds are compared with the date of the data record. The matrix is stored right
        // after it, so the two dates have to agree down to the minute; seconds are not compared
        // with the stored ones.
        EXPECT_EQ(info.year, static_cast<int16_t>(stored.year));
        EXPECT_EQ(info.month, stored.month);
        EXPECT_EQ(info.day, stored.day);
        EXPECT_EQ(info.hour, stored.hour);
        EXPECT_EQ(info.minute, stored.minute);
        EXPECT_EQ(info.second, 0) << "whatever it was";

        info = marked();
        EXPECT_CODE(0, c.kind.set(kSensorS, kSensorP, kReferenceID, kReferenceSerial, &info));
        EXPECT_EQ(journal().argsOf(c.kind.apply, 1), (std::vector<std::string>{std::to_string(c.id)}));
        EXPECT_EQ(info.referenceSensorID, kReferenceID);
        EXPECT_EQ(info.year, static_cast<int16_t>(stored.year));
        EXPECT_EQ(info.second, 0);
        expectClosed();
    }
}

TEST_F(TintwiseDICorrelationTest, OnlyThePlainLookupDependsOnTheSensorsAndMonitorsSerials)
{
    // Stored for another built-in sensor on another monitor of the same model.
    ASSERT_NE(storeData("B99999999", "99999999"), 0u);
    // The matrix is found by the helper despite the foreign serials, while the data lookup for the
    // same reference fails. Both records are stored with the same foreign serials, so the
    // difference comes from the lookup alone.
    ASSERT_NE(storeMatrix("B99999999", "99999999"), 0);
    CorrelationInfo info = marked();
    EXPECT_LT(GetCorrelationInfo(kSensorS, kSensorP, kReferenceID, kReferenceSerial, &info), 0);
    EXPECT_EQ(info.referenceSensorID, 77);
    EXPECT_CODE(0, GetCorrelationMatrixInfo(kSensorS, kSensorP, kReferenceID, kReferenceSerial, &info));
    EXPECT_EQ(info.referenceSensorID, kReferenceID);
}

TEST_F(TintwiseDICorrelationTest, AFailureOnTheWayClosesTheSensorAndKeepsWhatSetAlreadyWrote)
{
    storeData(kSensorSerial, kSensorS);
    // The record exists, so Set gets as far as applying it. By then it has written the reference
    // id and serial; the error stops it before the date, so the year keeps its mark of 1999.
    fault("MDApplyCorrelationCorrection", DXC_E_FAILURE);
    startJournal();
    CorrelationInfo info = marked();
    EXPECT_CODE(DXC_E_FAILURE, SetCorrelationInfo(kSensorS, kSensorP, kReferenceID, kReferenceSerial, &info));
    EXPECT_EQ(info.referenceSensorID, kReferenceID);
    EXPECT_EQ(info.referenceSensorSerial, kReferenceSerial);
    EXPECT_EQ(info.year, 1999) << "the date is read after the correlation is applied";
    expectClosed();

    // A monitor without a built-in sensor opens nothing.
    startJournal();
    // The output is reused without new marks because only the failure and the absence of an
    // opening count here. expectClosed() would not fit, since it demands at least one opening.
    EXPECT_LT(GetCorrelationInfo(kPresetS, kPresetP, kReferenceID, kReferenceSerial, &info), 0);
    EXPECT_EQ(calls("MDOpenWithHIDHandle"), 0);
}
