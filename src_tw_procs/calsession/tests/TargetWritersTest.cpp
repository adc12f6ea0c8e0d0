/*
 * Feeds hand-built requests to the functions that write calibration targets and checks what
 * reaches the monitor. ListEntry and small local writers produce the bytes, the function under
 * test reads them, and the fixture's call counters show which monitor calls were made. Many tests
 * write the same data twice: an unchanged target must not be written again, so a counter that
 * stays put is the expected result. Faults set through useWorld make a chosen monitor call fail.
 * Stored values are read back from the monitor layer where the counters alone would not show
 * enough.
 */
#include "calsession/tests/CalSessionFixture.h"

#include <cstdint>

#include "TWResultCodes.h"
#include "calsession/CalibrationTargetWriters.h"
#include "calsession/FlexTWFinishMain.h"
#include "calsession/tests/FinishRequest.h"
#include "dxc/DxCtrl.h"
#include "meterfix/MeterFix.h"
#include "monitor/TWMonitorUtils.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

} // namespace

// The helpers work on the V5 test monitor; the self-correction test uses another one, kCorrS and
// kCorrP.
class TargetWritersTest : public CalSessionFixture {
protected:
    // Builds the count and the entries, runs SetSelfCalibrationTarget2 on them and returns its
    // code. Tests that expect a failure use it too, so its checks must hold for both outcomes.
    int32_t writeList(const std::vector<ListEntry>& entries, bool v5 = true)
    {
        vora::FlexByteArray a;
        a.writeInt(static_cast<int32_t>(entries.size()));
        for (const ListEntry& e : entries)
            e.write(a, v5);
        vora::FlexByteArray r(a.data(), static_cast<unsigned>(a.size()));
        const int32_t result = SetSelfCalibrationTarget2(kV5S, kV5P, r);
        // No monitor object may stay alive after the call, whether it succeeded or failed.
        EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 0u);
        // A successful call must have consumed the whole request. A failed one may stop in the
        // middle of an entry, so the remaining bytes are not checked then.
        if (result == 0) {
            EXPECT_EQ(r.bytesAvailable(), 0u);
        }
        return result;
    }
    // Returns the target ID stored at an index, or 0 if there is no target. It leaves that index
    // selected on the monitor.
    uint16_t currentV5Id(int index)
    {
        DxCtrlSetSelfIndex(kV5S, kV5P, DxCtrlPresetMode{28}, index);
        DxCtrlSelfCalTargetV5 t = DxCtrlGetCurrentSelfCalTargetV5(kV5S, kV5P);
        EXPECT_NE(t, nullptr);
        uint16_t id = 0;
        if (t) {
            DxCtrlSelfCalTargetV5GetIDInt16(t, &id);
            // The target belongs to the caller. Left unreleased, it would show up in the
            // live-object check of the next writeList.
            DxCtrlReleaseSelfCalTargetV5(t);
        }
        return id;
    }
};

TEST_F(TargetWritersTest, V5TargetsAreWrittenOnDifferenceAndEveryObjectIsReleased)
{
    ListEntry first;
    ListEntry second;
    second.id = 12;
    second.enabled = false; // the V3 path, no V5 part in the request
    EXPECT_EQ(writeList({first, second}), 0);
    EXPECT_EQ(currentV5Id(0), 11);
    // One call for two entries: the disabled second one does not go through the V5 objects.
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalTargetV5"), 1);
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalResultSettingV5"), 1);
    // Index 1 is cleared in the enable mask, index 0 set.
    signed char enabled = 1;
    ASSERT_EQ(TWGetSelfTargetV5Enable(kV5S, kV5P, 1, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    ASSERT_EQ(TWGetSelfTargetV5Enable(kV5S, kV5P, 0, &enabled), 0);
    EXPECT_EQ(enabled, 1);
    unsigned t = 0;
    ASSERT_EQ(DxCtrlGetCalibrationExecutionTime(kV5S, kV5P, &t), 0);
    EXPECT_EQ(t, 1234u);
    // The disabled index took the record form, with its own result setting.
    ASSERT_EQ(DxCtrlSetSelfIndex(kV5S, kV5P, DxCtrlPresetMode{28}, 1), 0);
    DxCtrlSelfCalibrationTargetV3 record = {};
    ASSERT_EQ(DxCtrlGetSelfCalibrationTargetV3(kV5S, kV5P, &record), 0);
    EXPECT_EQ(record.active, 1);
    EXPECT_EQ(record.targetID, 12);
    // The entry asked for gamut 1, but the record form is expected to hold 255.
    EXPECT_EQ(record.gamut, 255);
    EXPECT_EQ(record.gamutClipping, 0);
    DxCtrlSelfCalibrationResultSetting setting = {};
    ASSERT_EQ(DxCtrlGetSelfCalibrationResultSetting(kV5S, kV5P, &setting), 0);
    EXPECT_EQ(setting.brightness, 40);
    // The gains lie on the diagonal of a 3x3 matrix, so index 4 holds the second gain, 0.95, and
    // index 1, off the diagonal, stays 0. The emulation matrix of the entry is the identity and
    // changes nothing.
    EXPECT_NEAR(setting.gainMatrix[4], 0.95, 1e-9);
    EXPECT_EQ(setting.gainMatrix[1], 0.0);

    // The identical list again: the counters stay at 1 because nothing differs from what is
    // stored.
    EXPECT_EQ(writeList({first, second}), 0);
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalTargetV5"), 1);
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalResultSettingV5"), 1);

    first.colours.setWhiteY(150.0); // the list writer does not compare the luminance
    EXPECT_EQ(writeList({first, second}), 0);
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalTargetV5"), 1);
    // The priority is part of the comparison, so this change alone brings the second write.
    first.priority = 2;
    EXPECT_EQ(writeList({first, second}), 0);
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalTargetV5"), 2);
}

TEST_F(TargetWritersTest, AnOverlongLookUpTableIsRefusedWithNothingWritten)
{
    ListEntry e;
    // One value more than the 1024 that a table may have. The refusal must come before any set
    // call, which the two zero counters show.
    e.lutLength = 1025;
    vora::FlexByteArray a;
    a.writeInt(1);
    e.write(a, true);
    vora::FlexByteArray r(a.data(), static_cast<unsigned>(a.size()));
    EXPECT_CODE(TWCode::kMonitorFailure, SetSelfCalibrationTarget2(kV5S, kV5P, r));
    EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 0u);
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalTargetV5"), 0);
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalResultSettingV5"), 0);

    e.lutLength = 1024; // a full table is fine
    EXPECT_EQ(writeList({e}), 0);
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalResultSettingV5"), 1);
}

TEST_F(TargetWritersTest, AFailedV5CallEndsTheListAndReleasesItsObjects)
{
    // The first call that sets a V5 target fails with this code; later ones would succeed, so a
    // second call would be noticed in the counter.
    useWorld(R"(<fault function="DxCtrlSetCurrentSelfCalTargetV5" call="1" code=")" +
             twqz_test::hexCode(DXC_E_TOO_SMALL) + "\"/>");
    ListEntry first, second;
    second.id = 12;
    EXPECT_CODE(TWCode::kMonitorFailure, writeList({first, second}));
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalTargetV5"), 1);
    EXPECT_EQ(calls("DxCtrlCreateSelfCalTargetV5"), 1); // the second entry is not written
}

TEST_F(TargetWritersTest, AZeroCountWritesNothing)
{
    // The request is just the count 0. Not even a self index may be selected for it.
    EXPECT_EQ(writeList({}), 0);
    EXPECT_EQ(calls("DxCtrlSetSelfIndex"), 0);
}

TEST_F(TargetWritersTest, SelfCorrectionTargetsCompareTheScaledValues)
{
    // Writes one self-correction entry and returns the result code. The parameters are the values
    // that the test varies; the rest stays the same between calls, so a repeated write can only be
    // caused by them.
    auto write = [&](int32_t id, int32_t enabled, double p) {
        vora::FlexByteArray a;
        a.writeInt(1);
        a.writeInt(id);
        a.writeInt(enabled);
        // Eight decimals, because the test tells 1.2345 from 1.23450005; with six, both would be
        // sent as 1.2345.
        a.writeDouble(p, 8);
        a.writeDouble(1.0, 6);
        a.writeDouble(1.1, 6);
        a.writeInt(40);
        a.writeInt(50);
        for (double g : {1.0, 0.9, 0.8})
            a.writeDouble(g, 6);
        for (double m : {1, 0, 0, 0, 1, 0, 0, 0, 1})
            a.writeDouble(m, 6);
        a.writeInt(99);
        vora::FlexByteArray r(a.data(), static_cast<unsigned>(a.size()));
        return SetSelfCorrectionTarget(kCorrS, kCorrP, r);
    };
    EXPECT_EQ(write(5, 1, 1.2345), 0);
    DxCtrlSelfCorrectionTarget stored = {};
    ASSERT_EQ(DxCtrlGetSelfCorrectionTarget(kCorrS, kCorrP, &stored), 0);
    EXPECT_EQ(stored.targetID, 5);
    // The stored value is the sent one times 10000: 1.2345 becomes 12345.
    EXPECT_DOUBLE_EQ(stored.P, 12345.0);
    EXPECT_EQ(calls("DxCtrlSetSelfCorrectionTarget"), 1);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationResultSetting"), 1);
    // 0.0005 apart after scaling, and the enabled byte is not compared.
    EXPECT_EQ(write(5, 0, 1.23450005), 0);
    EXPECT_EQ(calls("DxCtrlSetSelfCorrectionTarget"), 1);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationResultSetting"), 1);
    // A new ID forces the target to be written again.
    EXPECT_EQ(write(6, 0, 1.2345), 0);
    EXPECT_EQ(calls("DxCtrlSetSelfCorrectionTarget"), 2);
    // Three writes with the same time value, 99, made a single call.
    EXPECT_EQ(calls("DxCtrlSetCalibrationExecutionTime"), 1);
}

TEST_F(TargetWritersTest, CorrelationKindsAndMissingData)
{
    // The field opens is the expected number of DxCtrlGetHIDHandle calls. Kind -1 succeeds without
    // touching the device, kind 0 opens it once and succeeds, and kind 7 opens it once but finds
    // no stored data for the reference.
    struct Case {
        int32_t kind;
        bool matrix;
        int32_t result;
        int opens;
    } cases[] = {
        {-1, true, 0, 0},
        {0, true, 0, 1},
        {0, false, 0, 1},
        {7, true, static_cast<int32_t>(vora::kErrorNoData), 1},
        {7, false, static_cast<int32_t>(vora::kErrorNoData), 1},
    };
    for (const Case& c : cases) {
        // A new world for each case, as the counter is compared with the calls of one case.
        useWorld("");
        vora::FlexByteArray a;
        a.writeInt(c.kind);
        // Kind -1 has no reference name behind it. The check for zero remaining bytes below would
        // catch a reader that expects one or leaves one unread.
        if (c.kind != -1)
            a.writeString("REF1");
        vora::FlexByteArray r(a.data(), static_cast<unsigned>(a.size()));
        const int32_t got = c.matrix ? SetCorrelationMatrix(kV5S, kV5P, r) : SetCorrelationCorrection(kV5S, kV5P, r);
        EXPECT_EQ(got, c.result) << c.kind << c.matrix;
        EXPECT_EQ(r.bytesAvailable(), 0u);
        EXPECT_EQ(calls("DxCtrlGetHIDHandle"), c.opens) << c.kind << c.matrix;
    }
}

TEST_F(TargetWritersTest, ACorrelationCallThatFailsIsReported)
{
    useWorld(R"(<fault function="DxCtrlGetHIDHandle" call="1" code=")" + twqz_test::hexCode(DXC_E_TOO_SMALL) + "\"/>");
    vora::FlexByteArray a;
    // Kind 0 succeeds in the test above with one open, so the failure here can only come from the
    // fault.
    a.writeInt(0);
    a.writeString("");
    vora::FlexByteArray r(a.data(), static_cast<unsigned>(a.size()));
    EXPECT_CODE(TWCode::kMonitorFailure, SetCorrelationMatrix(kV5S, kV5P, r));
}

TEST_F(TargetWritersTest, APartialV5EntryWritesTheTargetButNoResultSettingOrTime)
{
    ListEntry e;
    // With full at 0 the entry ends after its tables, so the request holds no gamma data or
    // priority.
    e.full = 0;
    EXPECT_EQ(writeList({e}), 0);
    EXPECT_EQ(currentV5Id(0), 11);
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalTargetV5"), 1);
    // The result setting object is not even created, rather than created and then dropped.
    EXPECT_EQ(calls("DxCtrlCreateSelfCalResultSettingV5"), 0);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationResultTime"), 0);
    EXPECT_EQ(writeList({e}), 0); // the index is enabled: compared, and unchanged
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalTargetV5"), 1);
}

TEST_F(TargetWritersTest, StoredCorrelationDataIsGivenToTheBuiltInSensor)
{
    // The data is stored under the revision the monitor itself reports, together with its product
    // and serial, so that it belongs to this very monitor.
    const uint16_t revision = static_cast<uint16_t>(DxCtrlGetPanelRevision(kV5S, kV5P));
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t matrixId = 0;
    ASSERT_EQ(
        MDAddCorrelationMatrix(304, "B10000001", 7, "REF1", kV5P, kV5S, revision, 0, 0, identity, nullptr, &matrixId),
        0);
    MDOPTK2CorrelationData data = {};
    data.flag = 1;
    data.whiteY = 120;
    ASSERT_EQ(MDAddOPTK2CorrelationDataEx(304, "B10000001", 7, "REF1", kV5P, kV5S, revision, data, 0), 0);
    // The same kind 7 and "REF1" give kErrorNoData in the test without stored data; here both
    // functions must succeed.
    for (bool matrix : {true, false}) {
        vora::FlexByteArray a;
        a.writeInt(7);
        a.writeString("REF1");
        vora::FlexByteArray r(a.data(), static_cast<unsigned>(a.size()));
        EXPECT_EQ(matrix ? SetCorrelationMatrix(kV5S, kV5P, r) : SetCorrelationCorrection(kV5S, kV5P, r), 0) << matrix;
    }
}

TEST_F(TargetWritersTest, GammaTypesSetTheirGammaSettings)
{
    // The fields are the type, its PQ variant, the expected gamma index and the expected HLG
    // system gamma. Types other than HLG report kErrorGeneral as system gamma. The variant
    // "PQ_2000" is expected to give index 0 while the write still succeeds.
    struct Case {
        const char* type;
        const char* variant;
        int32_t index;
        int32_t hlgGamma;
    } cases[] = {
        {"PQ", "PQ_300", 0x10C, static_cast<int32_t>(vora::kErrorGeneral)},
        {"PQ", "PQ_10000", 0x110, static_cast<int32_t>(vora::kErrorGeneral)},
        {"PQ", "PQ_2000", 0, static_cast<int32_t>(vora::kErrorGeneral)},
        {"HLG", "", 0x111, 3},
        {"L*", "", 0xF0, static_cast<int32_t>(vora::kErrorGeneral)},
        {"LUT", "", 0xFE, static_cast<int32_t>(vora::kErrorGeneral)},
        {"LUT24", "", 0xFE, static_cast<int32_t>(vora::kErrorGeneral)},
    };
    for (const Case& c : cases) {
        useWorld("");
        ListEntry e;
        e.gammaType = c.type;
        e.pqVariant = c.variant;
        EXPECT_EQ(writeList({e}), 0) << c.type << c.variant; // reads exactly the entry
        DxCtrlSetSelfIndex(kV5S, kV5P, DxCtrlPresetMode{28}, 0);
        DxCtrlSelfCalTargetV5 t = DxCtrlGetCurrentSelfCalTargetV5(kV5S, kV5P);
        ASSERT_NE(t, nullptr);
        // The index starts at -1, which no case expects, so a getter that leaves it untouched is
        // noticed.
        int32_t index = -1, hlg = -1;
        bool clipping = false;
        EXPECT_EQ(DxCtrlSelfCalTargetV5GetGammaIndex(t, &index), 0);
        EXPECT_EQ(DxCtrlSelfCalTargetV5GetHLGSystemGamma(t, &hlg), 0);
        EXPECT_EQ(DxCtrlSelfCalTargetV5GetHLGClipping(t, &clipping), 0);
        // Released inside the loop, as the writeList of the next case expects no live objects.
        DxCtrlReleaseSelfCalTargetV5(t);
        EXPECT_EQ(index, c.index) << c.type << c.variant;
        EXPECT_EQ(hlg, c.hlgGamma) << c.type << c.variant;
        // The entry sends "HLG_On" as its clipping text by default, which must arrive as true.
        if (std::string(c.type) == "HLG") {
            EXPECT_TRUE(clipping);
        }
    }
    // An unknown type reads nothing before the calibration priority.
    ListEntry unknown;
    // ListEntry writes nothing between this type and the priority, and writeList checks that the
    // reader took exactly that.
    unknown.gammaType = "Other";
    EXPECT_EQ(writeList({unknown}), 0);
}

TEST_F(TargetWritersTest, ARewrittenTargetKeepsAnErrorFreeResultOnlyUnderTheSameId)
{
    ListEntry e;
    EXPECT_EQ(writeList({e}), 0); // a new ID
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalResultV5"), 0);

    DxCtrlSetSelfIndex(kV5S, kV5P, DxCtrlPresetMode{28}, 0);
    // Stores a result without an error for the target just written, which is the condition for it
    // to be kept on the next rewrite.
    DxCtrlSelfCalResultV5 result = DxCtrlGetCurrentSelfCalResultV5(kV5S, kV5P);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(DxCtrlSelfCalResultV5SetError(result, 0), 0);
    EXPECT_EQ(DxCtrlSetCurrentSelfCalResultV5(kV5S, kV5P, result), 0);
    EXPECT_EQ(DxCtrlReleaseSelfCalResultV5(result), 0);
    // The test's own set call above is counted as well, so the checks below are relative to this
    // number.
    const int base = calls("DxCtrlSetCurrentSelfCalResultV5");

    e.priority = 2; // same ID, no error: the result is written back
    EXPECT_EQ(writeList({e}), 0);
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalResultV5"), base + 1);
    e.id = 13; // another ID: not
    EXPECT_EQ(writeList({e}), 0);
    // Three target writes in all: the new target, the changed priority and the changed ID.
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalTargetV5"), 3);
    EXPECT_EQ(calls("DxCtrlSetCurrentSelfCalResultV5"), base + 1);
}
