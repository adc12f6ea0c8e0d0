// The self-calibration detail results: the one-target reply, its gain normalisation, and the per-index V2 and V5
// replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MonitorParameter.h"
#include "caldata/tests/SelfCalDetailWorld.h"
#include "dxc/DxCtrl.h"
#include "meterfix/MeterFix.h"
#include "monitor/TWMonitorUtils.h"
#include "sim/World.h"
#include "vora/ErrorCode.h"

namespace {

// Leaves X, Y and Z at zero, so tristimulus values in a reply must have been derived from the
// chromaticities and the luminance.
colour chromaticity(double x, double y)
{
    colour c = {};
    c.x = x;
    c.y = y;
    return c;
}

// The time holds year, month, day, hour and minute. The twelve xyz values are white, red, green
// and blue, three each.
struct V1Reply {
    std::string serial, product;
    int16_t targetID = 0;
    int16_t time[5] = {};
    int32_t executionTime = 0;
    int16_t correctorID = 0;
    std::string name;
    int32_t correlationID = 0;
    MonitorParameter parameter;
    int16_t status = 0;
    double xyz[12] = {};
};

// Reads the single record of the one-target reply. The parameter block decodes itself from the
// same array and moves its position on, so the reads must stay in this order. The check for
// leftover bytes at the end catches a reply that is longer than expected.
V1Reply decodeV1(const FrameRecorder::Message& m)
{
    V1Reply r;
    vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    r.serial = b.readString();
    r.product = b.readString();
    r.targetID = b.readShort();
    for (int16_t& t : r.time)
        t = b.readShort();
    r.executionTime = b.readInt();
    r.correctorID = b.readShort();
    r.name = b.readString();
    r.correlationID = b.readInt();
    EXPECT_TRUE(r.parameter.initWithBytes(b));
    r.status = b.readShort();
    for (double& v : r.xyz)
        v = b.readDouble();
    EXPECT_EQ(b.bytesAvailable(), 0u);
    return r;
}

} // namespace

class SelfCalDetail : public SelfCalDetailWorld {
protected:
    // A finished self-calibration in the current slot of a monitor already in preset 28.
    void storeV1Result(const char* s, const char* p, double gains[3], int32_t contrast)
    {
        // The preset comes first because the setters below name no preset or index and write to
        // whichever slot is current.
        ASSERT_EQ(DxCtrlSetPresetMode(s, p, DxCtrlPresetMode{28}), DXC_OK);
        DxCtrlSelfCalibrationResultV4 result = {};
        result.error = 0;
        result.whiteLuminance = 150.0;
        result.white = chromaticity(0.3127, 0.3290);
        result.red = chromaticity(0.64, 0.33);
        result.green = chromaticity(0.30, 0.60);
        result.blue = chromaticity(0.15, 0.06);
        ASSERT_EQ(DxCtrlSetSelfCalibrationResultV4(s, p, result), DXC_OK);
        ASSERT_EQ(DxCtrlSetSelfCalibrationResultTime(s, p, DxCtrlSelfCalibrationClockTime{2026, 12, 21, 9, 30}),
                  DXC_OK);
        ASSERT_EQ(DxCtrlSetCalibrationExecutionTime(s, p, 95), DXC_OK);
        DxCtrlSelfCalibrationTargetV3 target = {};
        target.active = 1;
        target.targetID = 4242;
        ASSERT_EQ(DxCtrlSetSelfCalibrationTargetV3(s, p, target), DXC_OK);
        // The gains go on the diagonal; the zeros elsewhere mean no mixing between channels.
        const double matrix[9] = {gains[0], 0, 0, 0, gains[1], 0, 0, 0, gains[2]};
        ASSERT_EQ(TWMonitorSetMatrix(s, p, matrix), 0);
        ASSERT_EQ(DxCtrlSetContrastForStep(s, p, contrast), DXC_OK);
    }

    FrameRecorder::Message askV1(const char* s, const char* p, int32_t kind, int32_t correlation, int32_t corrector,
                                 const std::string& name)
    {
        // These fields must be written in the order the command reads them. The second int, which
        // the tests do not vary, is always 0.
        vora::FlexByteArray a = monitorArgs(s, p);
        a.writeInt(kind);
        a.writeInt(0);
        a.writeInt(correlation);
        a.writeInt(corrector);
        a.writeString(name);
        return offer("FlexTWGetSelfCalibrationDetailResult", a);
    }
};

// Follows one stored result through to the reply, then checks the derived colours by their
// properties: the primaries must add up to white, and each must keep its chromaticity.
TEST_F(SelfCalDetail, OneTargetReplyCarriesTheResultAndDerivedPrimaries)
{
    double gains[3] = {1.04, 1.0, 0.98};
    storeV1Result(kFullS, kFullP, gains, 100);
    auto m = askV1(kFullS, kFullP, 0, 0, 7, "Reference A");
    EXPECT_EQ(m.name, "ReturnFlexTWGetSelfCalibrationDetailResult10000001RK122");
    V1Reply r = decodeV1(m);
    EXPECT_EQ(r.serial, kFullS);
    EXPECT_EQ(r.product, kFullP);
    EXPECT_EQ(r.targetID, 4242);
    EXPECT_EQ(std::vector<int16_t>(r.time, r.time + 5), (std::vector<int16_t>{2026, 12, 21, 9, 30}));
    EXPECT_EQ(r.executionTime, 95);
    // Correlation 0: the request's own corrector and name.
    EXPECT_EQ(r.correctorID, 7);
    EXPECT_EQ(r.name, "Reference A");
    EXPECT_EQ(r.correlationID, 0);
    EXPECT_EQ(r.status, 0);
    // Not a model whose gains are normalised.
    EXPECT_NEAR(r.parameter.redGain, 1.04, 1e-6);
    EXPECT_EQ(r.parameter.contrast, 100);

    // White from its chromaticity and luminance; the primaries add up to it and keep their chromaticity.
    EXPECT_NEAR(r.xyz[1], 150.0, 1e-5);
    // X is x / y * Y, here 0.3127 / 0.3290 * 150, about 142.57.
    EXPECT_NEAR(r.xyz[0], 0.3127 / 0.3290 * 150.0, 1e-5);
    const double xy[3][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    // White is at 0 to 2, red at 3 to 5, green at 6 to 8 and blue at 9 to 11, so each axis is
    // summed in steps of three.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(r.xyz[3 + axis] + r.xyz[6 + axis] + r.xyz[9 + axis], r.xyz[axis], 1e-4) << axis;
    for (int c = 0; c < 3; ++c) {
        // Skips the white triple: c = 0 starts at element 3, red.
        const double* v = r.xyz + 3 * (c + 1);
        EXPECT_GT(v[1], 0.0);
        EXPECT_NEAR(v[0] / (v[0] + v[1] + v[2]), xy[c][0], 1e-5) << c;
        EXPECT_NEAR(v[1] / (v[0] + v[1] + v[2]), xy[c][1], 1e-5) << c;
    }
}

// On these two models the gains are divided by the largest one and the contrast is raised by the
// same factor, which keeps their product unchanged.
TEST_F(SelfCalDetail, TwoModelsReportGainsWithTheLargestAtOne)
{
    struct Case {
        const char* serial;
        const char* product;
        double gains[3];
        double expected[3];
        int32_t contrast;
    };
    // In the first case 1.04 is the largest gain: 1.00 becomes about 0.9615, 0.98 about 0.9423,
    // and the stored contrast of 100 becomes 104. In the last case the largest gain is already 1,
    // so nothing changes.
    const Case cases[] = {
        {kMultiS, kMultiP, {1.04, 1.00, 0.98}, {1.0, 1.0 / 1.04, 0.98 / 1.04}, 104},
        {kOtherS, kOtherP, {0.95, 1.02, 0.99}, {0.95 / 1.02, 1.0, 0.99 / 1.02}, 102},
        {kMultiS, kMultiP, {1.00, 0.97, 0.90}, {1.00, 0.97, 0.90}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product + std::to_string(c.gains[0]));
        // Copied because storeV1Result takes a pointer to non-const doubles and the case is const.
        double gains[3] = {c.gains[0], c.gains[1], c.gains[2]};
        storeV1Result(c.serial, c.product, gains, 100);
        V1Reply r = decodeV1(askV1(c.serial, c.product, 0, 0, 1, ""));
        EXPECT_NEAR(r.parameter.redGain, c.expected[0], 2e-6);
        EXPECT_NEAR(r.parameter.greenGain, c.expected[1], 2e-6);
        EXPECT_NEAR(r.parameter.blueGain, c.expected[2], 2e-6);
        EXPECT_EQ(r.parameter.contrast, c.contrast);
    }
}

// First shows that the request succeeds from a foreign preset, then makes the calls it depends on
// fail one by one. A failure is still answered under the usual reply name, only without bytes.
TEST_F(SelfCalDetail, FailedPreparationOrReadSendsAnEmptyPayload)
{
    double gains[3] = {1.0, 1.0, 1.0};
    storeV1Result(kMultiS, kMultiP, gains, 100);
    // The monitor is left in another preset: the command selects the calibration preset again.
    ASSERT_EQ(DxCtrlSetPresetMode(kMultiS, kMultiP, DxCtrlPresetMode{7}), DXC_OK);
    EXPECT_FALSE(askV1(kMultiS, kMultiP, 0, 0, 1, "").bytes.empty());
    DxCtrlPresetMode preset{0};
    ASSERT_EQ(DxCtrlGetPresetMode(kMultiS, kMultiP, &preset), DXC_OK);
    EXPECT_EQ(preset.number, 28);

    // With toOtherPreset the monitor is moved away first, so that the command has to select the
    // calibration preset and runs into the fault.
    struct Case {
        const char* function;
        bool toOtherPreset;
    };
    const Case faults[] = {
        {"DxCtrlGetCurrentCalibrationPM", false},
        {"DxCtrlGetPresetMode", false},
        {"DxCtrlSetPresetMode", true},
        {"DxCtrlGetSelfCalibrationResultV4", false},
        {"DxCtrlGetCalibrationExecutionTime", false},
    };
    for (const Case& c : faults) {
        SCOPED_TRACE(c.function);
        if (c.toOtherPreset) {
            // Done before the fault is set, as this setup call would otherwise hit it. Once is
            // enough for all three commands: each fails to change the preset, so the monitor stays
            // in 7.
            ASSERT_EQ(DxCtrlSetPresetMode(kMultiS, kMultiP, DxCtrlPresetMode{7}), DXC_OK);
        }
        world_->addFault({c.function, 1, static_cast<int32_t>(vora::kErrorGeneral)});
        for (const char* command : {"FlexTWGetSelfCalibrationDetailResult", "FlexTWGetSelfCalibrationDetailResultV2",
                                    "FlexTWGetSelfCalibrationDetailResultV5"}) {
            if (std::string(command) != "FlexTWGetSelfCalibrationDetailResult" &&
                (std::string(c.function) == "DxCtrlGetSelfCalibrationResultV4" ||
                 std::string(c.function) == "DxCtrlGetCalibrationExecutionTime"))
                continue; // a failed index read only leaves that index out
            auto m = offer(command, monitorArgs(kMultiS, kMultiP));
            EXPECT_EQ(m.name, std::string("Return") + command + kMultiS + kMultiP);
            EXPECT_TRUE(m.bytes.empty()) << command;
            // Sets the fault again for the next command, since the one before has met it.
            world_->addFault({c.function, 1, static_cast<int32_t>(vora::kErrorGeneral)});
        }
        // The last round leaves a fault waiting, which could otherwise strike in the next case or
        // in the request after the loop.
        world_->clearFaults();
    }
    // A monitor without calibration presets cannot name its self-calibration mode.
    auto m = askV1(kColourS, kColourP, 0, 0, 1, "");
    EXPECT_EQ(m.name, "ReturnFlexTWGetSelfCalibrationDetailResult20000001RK119");
    EXPECT_TRUE(m.bytes.empty());
}

// A correlation known to the store replaces the request's corrector and name, and kind 2 also
// sends the colours through that corrector. The journal of calls proves the correction ran,
// because the identity corrector leaves the numbers unchanged.
TEST_F(SelfCalDetail, CorrelationNamesTheCorrectorAndKindTwoCorrectsTheColours)
{
    double gains[3] = {1.0, 1.0, 1.0};
    storeV1Result(kFullS, kFullP, gains, 100);
    ASSERT_EQ(
        MDAddOPTK2CorrelationDataEx(304, "B10000001", 9, "REF001", kFullP, kFullS, 0, MDOPTK2CorrelationData{}, 0), 0);
    // The ID is given out by the store, so it is looked up with the same keys instead of being
    // assumed.
    unsigned id = 0;
    ASSERT_EQ(MDGetLatestCorrelationID(304, "B10000001", 9, "REF001", kFullP, kFullS, 0, &id), 0);
    ASSERT_GT(id, 0u);

    V1Reply plain = decodeV1(askV1(kFullS, kFullP, 0, static_cast<int32_t>(id), 7, "own"));
    EXPECT_EQ(plain.correctorID, 9);
    EXPECT_EQ(plain.name, "REF001");
    EXPECT_EQ(plain.correlationID, static_cast<int32_t>(id));
    // A correlation the store does not know leaves the request's own.
    V1Reply unknown = decodeV1(askV1(kFullS, kFullP, 0, 999, 7, "own"));
    EXPECT_EQ(unknown.correctorID, 7);
    EXPECT_EQ(unknown.name, "own");
    // The unknown ID is passed back as it came, even though it named nothing.
    EXPECT_EQ(unknown.correlationID, 999);

    // Kind 2: each colour through the corrector for the resolved device and the panel's revision.
    startJournal();
    V1Reply corrected = decodeV1(askV1(kFullS, kFullP, 2, static_cast<int32_t>(id), 7, "own"));
    const auto c = calls();
    // One corrector is fetched and used for all four colours: white, red, green and blue.
    EXPECT_EQ(std::count(c.begin(), c.end(), "MDGetPlainCorrectorFor2DegCorrectedMeasurement"), 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), "MDCorrectMeasuredValue"), 4);
    ASSERT_EQ(callsOf("MDGetPlainCorrectorFor2DegCorrectedMeasurement").size(), 1u);
    // rfind with position 0 tests for a prefix. The 9 shows that the corrector comes from the
    // correlation and not from the 7 in the request.
    EXPECT_EQ(callsOf("MDGetPlainCorrectorFor2DegCorrectedMeasurement")[0].rfind("9 RK122 ", 0), 0u);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(corrected.xyz[i], plain.xyz[i], 1e-5) << i; // this panel's plain corrector is the identity

    // No corrector for the device: the derived values as they are.
    startJournal();
    // Correlation 0 falls back to the request's own corrector, which is 0 here, so there is no
    // device to find a corrector for. The reply is still complete.
    V1Reply none = decodeV1(askV1(kFullS, kFullP, 2, 0, 0, "own"));
    const auto after = calls();
    EXPECT_EQ(std::count(after.begin(), after.end(), "MDCorrectMeasuredValue"), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(none.xyz[i], plain.xyz[i], 1e-6) << i;
}

// The stored state alone makes this request fail, with no injected fault. The outcome is the same
// as for a failed read: the usual reply name and no bytes.
TEST_F(SelfCalDetail, ResultWithoutChromaticitiesCannotBeCarried)
{
    // A monitor that never finished a self-calibration: no colours to derive primaries from.
    ASSERT_EQ(DxCtrlSetPresetMode(kFullS, kFullP, DxCtrlPresetMode{28}), DXC_OK);
    auto m = askV1(kFullS, kFullP, 0, 0, 1, "");
    EXPECT_EQ(m.name, "ReturnFlexTWGetSelfCalibrationDetailResult10000001RK122");
    EXPECT_TRUE(m.bytes.empty());
}
