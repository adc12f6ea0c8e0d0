/*
 * Runs the two calibrators from start to end against fake monitor and sensor controls and compares
 * the reported progress codes, the return value of execute and what is left afterwards. Each test
 * hands the calibrator three panel callbacks and a Panel, which comes back to them as the user
 * pointer and is the state they share: the progress callback appends codes, and the measuring
 * callback looks at the latest code to decide whether to fail. The fakes must be installed, and
 * the callbacks connected, before execute is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MCCalibrationModeCalibrator.h"
#include "MCStandardModeCalibrator.h"
#include "logic/tests/FakeMonitorControl.h"
#include "logic/tests/FakeSensorControl.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

using Feature = MCMonitorControl::Feature;

// A panel that answers each patch with a plausible colour (the fake monitor does not change it), and
// records the progress; it can fail the measurement or refuse a report from a given code on.
struct Panel {
    std::vector<MCProgress> codes;
    std::vector<void*> patchSensors;
    // Zero means no measurement fails; otherwise one fails while the latest reported code is at or
    // above this value.
    MCProgress failMeasureFrom = 0;
    DxError measureFailure = 0;
    MCProgress refuse = 0;
    std::function<void(MCProgress)> onProgress;
    colour patch{};
};

DxError panelPatch(DxBool show, const char*, const char*, void* sensor, const colour* patch, void* user)
{
    auto* p = static_cast<Panel*>(user);
    if (show) {
        p->patch = *patch;
        p->patchSensors.push_back(sensor);
    }
    return 0;
}

DxError panelMeasure(void*, colour patch, colour* result, void* user)
{
    auto* p = static_cast<Panel*>(user);
    // With failMeasureFrom at 12, a reading after code 11 succeeds and one after 12 returns
    // measureFailure, as does one during 22 to 25. The empty check keeps back() off an empty list.
    if (p->failMeasureFrom != 0 && !p->codes.empty() && p->codes.back() >= p->failMeasureFrom)
        return p->measureFailure;
    // Full drive on all three channels gives Y = 0.2 + 38 + 145 + 12 = 195.2; the constant terms
    // keep black above zero.
    const double r = std::pow(patch.red, 2.2), g = std::pow(patch.green, 2.2), b = std::pow(patch.blue, 2.2);
    // Primaries near a wide gamut, white about 200 cd/m2, black 0.2 cd/m2.
    result->X = 0.2 + 82.0 * r + 35.0 * g + 33.0 * b;
    result->Y = 0.2 + 38.0 * r + 145.0 * g + 12.0 * b;
    result->Z = 0.25 + 1.0 * r + 20.0 * g + 180.0 * b;
    return 0;
}

DxBool panelProgress(MCProgress code, const colour*, const colour*, void* user)
{
    auto* p = static_cast<Panel*>(user);
    // Code 0 is accepted but not recorded, so it appears in no expected list, and a refuse of 0
    // matches nothing.
    if (code == 0)
        return 1;
    // Recorded before the hook runs and before the answer is chosen, so a refused code is still
    // the last one in the list.
    p->codes.push_back(code);
    if (p->onProgress)
        p->onProgress(code);
    return code == p->refuse ? 0 : 1;
}

// Both ends are included: range(2, 4) gives 2, 3, 4.
std::vector<MCProgress> range(MCProgress from, MCProgress to)
{
    std::vector<MCProgress> out;
    for (MCProgress c = from; c <= to; ++c)
        out.push_back(c);
    return out;
}

std::vector<MCProgress> join(std::initializer_list<std::vector<MCProgress>> parts)
{
    std::vector<MCProgress> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class SequenceTest : public ::testing::Test {
protected:
    SequenceTest()
    {
        dx.matrices[1] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        dx.features = {Feature::Candela, Feature::Contrast};
        // Member initializers run before this body, so sensor already holds its value although it
        // is declared last.
        md.ids[sensor] = 42;
    }
    template <typename C>
    void connect(C& c)
    {
        c.setBaseCallback(panelPatch, panelMeasure, panelProgress, &panel);
    }
    // Each scope takes the address of the fake declared just above it, so this order creates the
    // fake first and destroys it last.
    FakeMonitorControl dx;
    ScopedMonitorControl scope{&dx};
    FakeSensorControl md;
    ScopedSensorControl sensorScope{&md};
    Panel panel;
    // A made-up non-null address that serves as a key into md.ids; no code here dereferences it.
    void* sensor = reinterpret_cast<void*>(0x5E);
};

TEST_F(SequenceTest, CalibrationModeProgressByPolicy)
{
    struct Case {
        MCPolicy policy;
        std::vector<MCProgress> expected;
    };
    const std::vector<Case> cases = {
        {1, range(2, 26)}, {2, range(2, 26)}, {0, join({range(2, 17), range(20, 26)})}, // no gray step: 17 jumps to 20
    };
    for (const Case& k : cases) {
        // A fresh panel per case, since codes would otherwise pile up from one run to the next.
        Panel p;
        MCCalibrationModeCalibrator c("SER1", "RK120", sensor, 0);
        c.setBaseCallback(panelPatch, panelMeasure, panelProgress, &p);
        c.target().policy = k.policy;
        EXPECT_EQ(c.execute(), 0) << k.policy;
        EXPECT_EQ(p.codes, k.expected) << k.policy;
        EXPECT_NE(c.result(), nullptr) << k.policy;
        EXPECT_EQ(c.progress(), 26u);
    }
}

TEST_F(SequenceTest, ToneCurvesOfDifferentGammaRunNoGrayBalance)
{
    MCCalibrationModeCalibrator c("SER1", "RK120", sensor, 0);
    connect(c);
    // Red and blue keep their gamma, so one differing channel is enough to drop codes 18 and 19.
    c.target().gamma.green.gamma = 2.4;
    ASSERT_EQ(c.execute(), 0);
    EXPECT_EQ(panel.codes, join({range(2, 17), range(20, 26)}));
}

TEST_F(SequenceTest, StandardModeProgress)
{
    struct Case {
        bool maxCandela;
        std::vector<MCProgress> expected;
    };
    // The extra feature inserts 0x8000 and 0x8001 between 20 and 21, so codes do not rise steadily
    // through a run.
    const std::vector<Case> cases = {
        {false, {2, 3, 4, 5, 10, 11, 20, 21, 22, 23, 24, 25, 26}},
        {true, {2, 3, 4, 5, 10, 11, 20, 0x8000, 0x8001, 21, 22, 23, 24, 25, 26}},
    };
    for (const Case& k : cases) {
        Panel p;
        // Each case has its own fake monitor, so a feature inserted for one does not carry over to
        // the next.
        FakeMonitorControl m;
        ScopedMonitorControl s{&m};
        m.features = {Feature::Candela};
        if (k.maxCandela)
            m.features.insert(Feature::MaxCandela);
        MCStandardModeCalibrator c("SER1", "RK120", sensor, 0);
        c.setBaseCallback(panelPatch, panelMeasure, panelProgress, &p);
        EXPECT_EQ(c.execute(), 0) << k.maxCandela;
        EXPECT_EQ(p.codes, k.expected) << k.maxCandela;
        ASSERT_NE(c.result(), nullptr);
        // The panel's white is 195.2, well clear of this bound.
        EXPECT_GT(c.result()->primaries.white.Y, 100.0);
    }
}

TEST_F(SequenceTest, AFailingMeasurementStopsTheAdjustingPartOnly)
{
    MCCalibrationModeCalibrator c("SER1", "RK120", sensor, 0);
    connect(c);
    panel.failMeasureFrom = 12;
    panel.measureFailure = MCCode::SensorFailed;
    EXPECT_CODE(MCCode::SensorFailed, c.execute());
    // Codes 13 to 21 are dropped, 22 to 25 still come, and 26 is absent because the run did not
    // succeed.
    EXPECT_EQ(panel.codes, join({range(2, 12), range(22, 25)}));
    EXPECT_EQ(c.result(), nullptr);
    EXPECT_EQ(c.progress(), 25u);
    EXPECT_EQ(c.restorable(), nullptr); // restored
}

TEST_F(SequenceTest, ARefusedReportEndsTheRunBeforeTheStepWorks)
{
    MCCalibrationModeCalibrator c("SER1", "RK120", sensor, 0);
    connect(c);
    panel.refuse = 14;
    // Takes the journal length while code 14 is being reported, which is the index of the first
    // entry written after that report.
    size_t lutWrites = 0;
    panel.onProgress = [&](MCProgress code) {
        if (code == 14)
            lutWrites = dx.journal.size();
    };
    EXPECT_CODE(MCCode::Cancelled, c.execute());
    EXPECT_EQ(panel.codes, join({range(2, 14), range(22, 25)}));
    // Nothing of the black step between its report and the finishing steps.
    ASSERT_LT(lutWrites, dx.journal.size());
    // rfind with position 0 returns 0 only when the entry starts with the text, so this says the
    // next monitor call is not a front LUT write. The assertion above keeps the index in range.
    EXPECT_NE(dx.journal[lutWrites].rfind("setFrontLUT", 0), 0u);
}

TEST_F(SequenceTest, RefusalsAndCancelsDuringTheFinishingStepsAreIgnored)
{
    MCCalibrationModeCalibrator c("SER1", "RK120", sensor, 0);
    connect(c);
    panel.onProgress = [&](MCProgress code) {
        if (code == 22) {
            EXPECT_EQ(c.cancel(), 0);
        }
    };
    panel.refuse = 24;
    EXPECT_EQ(c.execute(), 0);
    EXPECT_EQ(panel.codes, range(2, 26));
    // The refused final report changes nothing either.
    Panel last;
    last.refuse = 26;
    // The same calibrator runs again with another panel, so this also shows that the cancel of the
    // first run does not carry over.
    c.setBaseCallback(panelPatch, panelMeasure, panelProgress, &last);
    EXPECT_EQ(c.execute(), 0);
}

TEST_F(SequenceTest, CancelDuringTheRunStillRestores)
{
    MCStandardModeCalibrator c("SER1", "RK120", sensor, 0);
    connect(c);
    panel.onProgress = [&](MCProgress code) {
        if (code == 10) {
            EXPECT_EQ(c.cancel(), 0);
        }
    };
    EXPECT_CODE(MCCode::Cancelled, c.execute());
    // Code 10 comes before the finishing steps, so this cancel counts: the run still reaches 25
    // but not 26.
    EXPECT_EQ(panel.codes.back(), 25u);
    EXPECT_EQ(c.result(), nullptr);
    EXPECT_EQ(c.restorable(), nullptr);
}

TEST_F(SequenceTest, SensorThatDoesNotSeeTheScreenSkipsEveryAdjustment)
{
    MCCalibrationModeCalibrator c("SER1", "RK120", nullptr, 0);
    c.setBaseCallback(
        panelPatch,
        [](void*, colour, colour* r, void*) -> DxError {
            // Every patch reads the same, so no reading tells a lit screen from a dark one.
            r->X = r->Y = r->Z = 1.0;
            return 0;
        },
        panelProgress, &panel);
    EXPECT_CODE(MCCode::SensorBlind, c.execute());
    EXPECT_EQ(panel.codes, join({range(2, 4), range(22, 25)}));
    // Device id 0: the plain preparation with a null sensor.
    for (void* s : panel.patchSensors)
        EXPECT_EQ(s, nullptr);
    EXPECT_TRUE(md.journal.empty());
}

TEST_F(SequenceTest, TableToneCurveWithoutATableIsMissingData)
{
    MCCalibrationModeCalibrator c("SER1", "RK120", sensor, 0);
    connect(c);
    // Kind 1 takes its curve from a table, and a null pointer with count 0 leaves that table
    // empty; all three channels get the same curve.
    c.target().gamma.red = MCTarget::Gamma(1, 2.2, nullptr, 0);
    c.target().gamma.green = c.target().gamma.red;
    c.target().gamma.blue = c.target().gamma.red;
    EXPECT_CODE(MCCode::Missing, c.execute());
    EXPECT_EQ(panel.codes.back(), 25u);
}

TEST_F(SequenceTest, SecondGenerationSensorPreparedAndFinishedByItsOwnSteps)
{
    // Replaces the fixture's id 42 before the calibrator is made.
    md.ids[sensor] = 305;
    MCStandardModeCalibrator c("SER1", "RK120", sensor, 0);
    connect(c);
    ASSERT_EQ(c.execute(), 0);
    // Black cancel during the preparation, the arm back in at the end.
    ASSERT_FALSE(md.journal.empty());
    // back() demands that nothing is journalled after the arm goes in, while the count below only
    // asks that the black cancel call happened at least once.
    EXPECT_EQ(md.journal.back(), "takeInArm");
    EXPECT_TRUE(std::count(md.journal.begin(), md.journal.end(), "updateBlackCancelParam"));
}

} // namespace
