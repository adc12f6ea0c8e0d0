// The correlator over the simulated world: a built-in swing sensor that reads clearly wrong and a reference on its
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "TWProcsConfig.h"
#include "TWResultCodes.h"
#include "correlation/OPTK2Correlator.h"
#include "correlation/tests/CorrelationWorld.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "kmtune/TuneBackend.h"
#include "meterfix/MeterFix.h"
#include "meterhub/MeterHub.h"
#include "sensorio/SensorIo.h"
#include "sim/MonitorState.h"
#include "sim/World.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

using correlation_test::kMain;
using correlation_test::kPausing;
using correlation_test::RecordingDelegate;
using correlation_test::Screen;
using vora::OPTK2CorrelationResult;
using vora::OPTK2Correlator;

namespace {

// The luminance in cd/m2 that every run through the fixture's run() asks for on white.
constexpr int32_t kTarget = 120;
const int32_t kCancelled = static_cast<int32_t>(TWCode::kCancelRequested);
const int32_t kGeneral = static_cast<int32_t>(vora::kErrorGeneral);
// A failure no layer names: it comes back only where a call's own code is passed on.
const int32_t kUnnamedFailure = static_cast<int32_t>(vora::kErrorGeneral | 0x123u);

// Reads scripted values for the reference's first readings, then the sensor's own.
class ScriptedCorrelator : public OPTK2Correlator {
public:
    // Used up from the front, one entry for each reading of the reference. Once the queue is empty
    // the real sensor answers again, so a test scripts only the readings it cares about.
    std::deque<colour> referenceReadings;
    void* reference = nullptr;

protected:
    int32_t measureXYZ(void* sensor, colour* result) override
    {
        // Matched by handle: `reference` must be the same pointer that is passed to correlate(),
        // or the script is never used. Readings of the built-in sensor go through untouched.
        if (sensor == reference && !referenceReadings.empty()) {
            const colour c = referenceReadings.front();
            referenceReadings.pop_front();
            result->X = c.X;
            result->Y = c.Y;
            result->Z = c.Z;
            return 0;
        }
        return OPTK2Correlator::measureXYZ(sensor, result);
    }
};

colour xyz(double X, double Y, double Z)
{
    colour c{};
    c.X = X;
    c.Y = Y;
    c.Z = Z;
    return c;
}

// The edition flag for one test.
class EditionFlag {
public:
    // The flag lives in a process-wide configuration object, so the old value is kept and put back
    // by the destructor. Guards can be nested: the fixture holds one set to false, and a test may
    // lay another over it for a single case.
    explicit EditionFlag(bool qz) : was_(TWProcsConfig::Inst()->getIsQZ()) { TWProcsConfig::Inst()->InitIsQZ(qz); }
    ~EditionFlag() { TWProcsConfig::Inst()->InitIsQZ(was_); }

private:
    bool was_;
};

// The words of a journal line's arguments.
std::vector<std::string> words(const std::string& args)
{
    std::vector<std::string> out;
    std::string w;
    for (char c : args) {
        // Blanks in a row count as one separator, since an empty word is never stored. The last
        // word has no blank after it and is added behind the loop.
        if (c == ' ' || c == '\t') {
            if (!w.empty())
                out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty())
        out.push_back(w);
    return out;
}

} // namespace

class OPTK2CorrelatorRun : public CorrelationWorld {
protected:
    OPTK2CorrelatorRun() : edition_(false) {}

    int32_t run(OPTK2Correlator& correlator, const Screen& s, bool userProofOnly, RecordingDelegate& delegate)
    {
        // The handles are opened at the first run and used again by later ones, which a paused run
        // needs in order to go on with the same sensors. After install() has closed them, a test
        // must set both members to null before it calls run() again.
        if (!builtin_)
            builtin_ = openBuiltin(s);
        if (!reference_)
            reference_ = openReference(s.reference);
        return correlator.correlate(builtin_, reference_, s.serial, s.product, 1, 0, kTarget, userProofOnly, &delegate);
    }
    int32_t run(const Screen& s, bool userProofOnly = false) { return run(correlator_, s, userProofOnly, delegate_); }

    // The monitor as a user leaves it: another preset than the measuring one, colour processing on.
    void leaveInPreset(const Screen& s, int32_t preset) { world_->monitor(s.serial)->setNumber("PresetMode", preset); }

    // The shown patch rectangles (x y width height) of every DxCtrlShowColorPatch call.
    std::vector<std::string> shownRects() const
    {
        std::vector<std::string> out;
        for (const std::string& a : journal().argsOf("DxCtrlShowColorPatch", 2)) {
            const auto w = words(a);
            // The rectangle is the last four words of the call, so it is picked from the end
            // whatever comes before it.
            if (w.size() >= 4)
                out.push_back(w[w.size() - 4] + " " + w[w.size() - 3] + " " + w[w.size() - 2] + " " + w[w.size() - 1]);
        }
        return out;
    }

    EditionFlag edition_;
    OPTK2Correlator correlator_;
    RecordingDelegate delegate_;
    void* builtin_ = nullptr;
    void* reference_ = nullptr;
};

TEST_F(OPTK2CorrelatorRun, AFullRunMakesTheBuiltinSensorAgreeWithTheReference)
{
    const colour patches[] = {rgb(1, 1, 1), rgb(1, 0, 0), rgb(0, 1, 0), rgb(0, 0, 1)};
    // Before: the built-in sensor reads visibly apart from the reference.
    bool allAgreedBefore = true;
    // Checked first so that the agreement after the run means something: if the sensor agreed on
    // all four patches beforehand, a correlation that did nothing would pass too.
    for (const colour& p : patches)
        allAgreedBefore =
            allAgreedBefore && OPTK2Correlator::agrees(referenceReading(kMain, p), builtinReading(kMain, p));
    EXPECT_FALSE(allAgreedBefore);

    ASSERT_EQ(run(kMain), 0);
    EXPECT_EQ(correlator_.getStage(), 2);
    const std::vector<OPTK2CorrelationResult> results = correlator_.getResult();
    ASSERT_EQ(results.size(), 5u);
    // The order of the results is part of the contract: red, green, blue, white, then the grey of
    // level 128. Other tests rely on it when they take index 3 as the white.
    const double shown[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {128 / 255.0, 128 / 255.0, 128 / 255.0}};
    for (std::size_t i = 0; i < results.size(); ++i) {
        const OPTK2CorrelationResult& r = results[i];
        EXPECT_TRUE(r.pass) << i << ": reference Y " << r.reference.Y << " x " << r.reference.x << " y "
                            << r.reference.y << ", built-in Y " << r.builtin.Y << " x " << r.builtin.x << " y "
                            << r.builtin.y;
        EXPECT_EQ(r.patch.red, shown[i][0]) << i;
        EXPECT_EQ(r.patch.green, shown[i][1]) << i;
        EXPECT_EQ(r.patch.blue, shown[i][2]) << i;
        EXPECT_GT(r.reference.Y, 0.0) << i;
    }
    // The white is at the target luminance.
    EXPECT_NEAR(results[3].reference.Y, kTarget, 1.5);

    // After: a fresh reading agrees, on white and on the primaries.
    for (const colour& p : patches) {
        // These readings are taken by the fixture with handles of its own, so they show that the
        // correction is held by the sensor and not just applied inside the correlator.
        const colour ref = referenceReading(kMain, p);
        const colour built = builtinReading(kMain, p);
        EXPECT_TRUE(OPTK2Correlator::agrees(ref, built))
            << p.red << p.green << p.blue << ": reference Y " << ref.Y << " x " << ref.x << " y " << ref.y
            << ", built-in Y " << built.Y << " x " << built.x << " y " << built.y;
    }
    // The user proof must be in the sensor before the correction is calculated, as the second
    // calculation comes after the first has been set and sent.
    EXPECT_TRUE(journal().inOrder({"KMTUNECalculateUserProof", "OPTK2H_SetColorSensorCalibData",
                                   "OPTK2H_SendColorSensorCalibData", "KMTUNECalculateCorrect",
                                   "OPTK2H_SetColorSensorCorrectionData", "OPTK2H_SendColorSensorCorrectionData"}));
}

TEST_F(OPTK2CorrelatorRun, ProgressCountsEveryStepOfTheRun)
{
    struct Case {
        bool userProofOnly;
        unsigned total;
        int greyEmissions;
    };
    // A full run reports 49 steps and reads nine emissions, one for each grey level. The user
    // proof alone reports 24 and reads none.
    for (const Case& c : {Case{false, 49, 9}, Case{true, 24, 0}}) {
        OPTK2Correlator correlator;
        RecordingDelegate delegate;
        journal().start();
        ASSERT_EQ(run(correlator, kMain, c.userProofOnly, delegate), 0) << c.userProofOnly;
        ASSERT_EQ(delegate.steps.size(), c.total) << c.userProofOnly;
        // Steps count from 1 without gaps or repeats, and the total is the same from the first
        // report to the last.
        for (unsigned i = 0; i < c.total; ++i) {
            EXPECT_EQ(delegate.steps[i].first, i + 1);
            EXPECT_EQ(delegate.steps[i].second, c.total);
        }
        EXPECT_EQ(journal().count("OPTK2H_MeasureRGB"), c.greyEmissions);
        EXPECT_EQ(journal().count("OPTK2H_MeasureXYZCount"), 5);
        // The user proof alone keeps the sensor's 9-point correction and reads it back.
        EXPECT_EQ(journal().count("OPTK2H_GetColorSensorCorrectionData"), c.userProofOnly ? 1 : 0);
        EXPECT_EQ(journal().count("KMTUNECalculateCorrect"), c.userProofOnly ? 0 : 1);
        EXPECT_EQ(journal().argsOf("MDApplyCorrelationCorrection", 1),
                  c.userProofOnly ? std::vector<std::string>{"0"} : std::vector<std::string>{});
        // The position check's white was read after a sync.
        EXPECT_EQ(delegate.syncs, 1);
        // Makes run() open fresh handles for the next case. The old ones stay in the fixture's
        // list and are closed at the end.
        builtin_ = reference_ = nullptr;
    }
}

TEST_F(OPTK2CorrelatorRun, TheDelegatesRefusalAndACancelStopTheRun)
{
    // Step 49 is the last of a full run: even a refusal there makes it a cancelled run, with stage
    // 0 and no results.
    for (unsigned stop : {1u, 2u, 12u, 30u, 49u}) {
        OPTK2Correlator correlator;
        RecordingDelegate delegate;
        delegate.stopAt = stop;
        EXPECT_CODE(kCancelled, run(correlator, kMain, false, delegate)) << stop;
        EXPECT_EQ(delegate.steps.size(), stop);
        EXPECT_EQ(correlator.getStage(), 0);
        EXPECT_TRUE(correlator.getResult().empty());
    }
    for (unsigned at : {1u, 25u}) {
        OPTK2Correlator correlator;
        RecordingDelegate delegate;
        // Here the delegate still answers true, so only the correlator's own cancel flag can stop
        // the run. It must be noticed before the next step is reported, or there would be more
        // than `at` entries.
        delegate.onStep = [&](unsigned step) {
            if (step == at)
                correlator.cancel();
        };
        EXPECT_CODE(kCancelled, run(correlator, kMain, false, delegate)) << at;
        EXPECT_EQ(delegate.steps.size(), at);
        // The request is gone once the run returned.
        delegate.onStep = nullptr;
        // The same correlator is used again: a cancel request left over from the first run would
        // stop this one with kCancelled.
        EXPECT_EQ(run(correlator, kMain, true, delegate), 0) << at;
    }
}

TEST_F(OPTK2CorrelatorRun, PatchesAreShownAroundTheSensorAndInTheCentre)
{
    journal().start();
    ASSERT_EQ(run(kMain), 0);
    // The panel is 3840 x 2160 with its sensor measuring at (3780, 60).
    const std::string sensor = "2820 0 1020 864";
    // The square's side is 864, which is 0.4 of the height 2160. Centred, it starts at (3840 -
    // 864) / 2 = 1488 and (2160 - 864) / 2 = 648. The sensor's strip starts at 2820 and ends at
    // the right edge, as 2820 + 1020 = 3840.
    const std::string centre = "1488 648 864 864";
    const std::string blackFill = "0 0 3840 2160"; // the dark for the sensor's zero calibration
    const std::vector<std::string> rects = shownRects();
    ASSERT_FALSE(rects.empty());
    for (const std::string& r : rects)
        EXPECT_TRUE(r == sensor || r == centre || r == blackFill) << r;
    EXPECT_EQ(std::count(rects.begin(), rects.end(), blackFill), 1);
    // Counts and emissions are read at the sensor; the reference's readings in the centre.
    const auto calls = journal().withArgs();
    // The journal is replayed in call order, so this holds the patch that was on the screen when
    // each sensor call was made. It starts empty, which means a count or emission read before any
    // patch fails the check as well.
    std::string lastRect;
    for (const std::string& call : calls) {
        if (call.rfind("DxCtrlShowColorPatch", 0) == 0) {
            const auto w = words(call);
            lastRect = w[w.size() - 4] + " " + w[w.size() - 3] + " " + w[w.size() - 2] + " " + w[w.size() - 1];
        } else if (call.rfind("OPTK2H_MeasureXYZCount", 0) == 0 || call.rfind("OPTK2H_MeasureRGB", 0) == 0) {
            EXPECT_EQ(lastRect, sensor) << call;
        }
    }
    EXPECT_TRUE(journal().inOrder({"DxCtrlShowColorPatch " + centre, "MDMeasureXYZ"}));
}

TEST_F(OPTK2CorrelatorRun, PreparationSelectsTheMeasuringPresetAndFlavour)
{
    struct Case {
        const char* name;
        const char* presets;
        const char* calibrationPM; // what the monitor gives for preset 28
        bool qz;
        int32_t setTo; // 0: no preset set
        int32_t code;
    };
    // Preset 7 is taken where the model has it. Without it, the preset that the monitor names for
    // calibration is used if the model has that one: 29 in the second row, while in the third
    // neither 7 nor 28 is in the list and the run fails. The edition flag leaves the preset alone
    // although 7 is there.
    const Case cases[] = {
        {"measuring preset", "3 4 7 10 28 29", "28", false, 7, 0},
        {"calibration preset for 28", "3 4 10 28 29", "29", false, 29, 0},
        {"neither", "3 4 10", "28", false, 0, kGeneral},
        {"the edition keeps the preset", "3 4 7 10 28 29", "28", true, 0, 0},
    };
    for (const Case& c : cases) {
        twqz_test::WorldBuilder b = world();
        b.modelOf(kMain.product)
            .set("presets", c.presets)
            .value("CurrentCalibrationPM", std::string("default=\"") + c.calibrationPM + "\"");
        install(b);
        // install() has just closed the handles of the case before, so run() must not use them
        // again.
        builtin_ = reference_ = nullptr;
        leaveInPreset(kMain, 3);
        const MonitorState before = monitorState(kMain);
        // Put back at the end of each case, so the flag of the last row doesn't reach other tests.
        EditionFlag edition(c.qz);
        OPTK2Correlator correlator;
        RecordingDelegate delegate;
        journal().start();
        EXPECT_EQ(run(correlator, kMain, true, delegate), c.code) << c.name;
        const auto sets = journal().argsOf("DxCtrlSetPresetMode", 2);
        if (c.setTo == 0) {
            // Only the restore sets a preset (when the state was saved).
            EXPECT_LE(sets.size(), 1u) << c.name;
        } else {
            // One call comes from the preparation and one from the restore; the first in the
            // journal is therefore the measuring preset.
            ASSERT_EQ(sets.size(), 2u) << c.name;
            EXPECT_EQ(sets[0], std::to_string(c.setTo)) << c.name;
            EXPECT_TRUE(journal().inOrder(
                {"DxCtrlSetPresetMode " + std::to_string(c.setTo), "wait 1000", "DxCtrlSetFlavor 2", "wait 3000"}))
                << c.name;
        }
        if (c.qz) {
            EXPECT_EQ(journal().count("DxCtrlSetFlavor"), 0) << c.name;
        }
        // Holds for the row that fails too: a run that finds no usable preset must still leave the
        // monitor in preset 3.
        EXPECT_EQ(monitorState(kMain), before) << c.name;
    }
}

TEST_F(OPTK2CorrelatorRun, AMonitorAlreadyMeasuringIsLeftAsItIs)
{
    // Preset 7 and flavour 2 are just what the preparation would otherwise set, so it has nothing
    // left to do.
    leaveInPreset(kMain, 7);
    world_->monitor(kMain.serial)->setNumber("Flavor", 2);
    journal().start();
    ASSERT_EQ(run(kMain, true), 0);
    // The restore sets the preset it found; preparation changed neither preset nor flavour.
    EXPECT_EQ(journal().count("DxCtrlSetPresetMode"), 1);
    EXPECT_EQ(journal().count("DxCtrlSetFlavor"), 0);
    // The restore has a fixed order: the patch is hidden first, and the brightness step is written
    // back before the preset, while the monitor is still in the preset in which the search changed
    // it.
    EXPECT_TRUE(journal().inOrder({"DxCtrlSetColorDisable 1", "DxCtrlHideColorPatch", "wait 2500",
                                   "DxCtrlSetColorDisable 0", "DxCtrlSetBrightnessForStep", "DxCtrlSetPresetMode 7"}));
}

TEST_F(OPTK2CorrelatorRun, LuminanceSearchWalksInTensThenHalves)
{
    journal().start();
    ASSERT_EQ(run(kMain, true), 0);
    std::vector<long> steps;
    for (const std::string& a : journal().argsOf("DxCtrlSetBrightnessForStep", 2))
        steps.push_back(std::stol(a));
    // The code below needs at least one coarse step, one fine step and the restore; the assertion
    // keeps the indexing within the list.
    ASSERT_GE(steps.size(), 3u);
    steps.pop_back(); // the restore
    // Down from the top in tens without setting either end, then the fine search from the top.
    std::size_t i = 0;
    // Stops at the last coarse step. With 990, 980, 970, 1000, 500 the loop ends at i = 2, because
    // 1000 is not 970 - 10; the fine search then has 5 - 3 = 2 steps and begins at steps[3].
    for (; i + 1 < steps.size() && steps[i + 1] == steps[i] - 10; ++i)
        EXPECT_NE(steps[i], 0);
    EXPECT_EQ(steps.front(), 990);
    const std::size_t fine = steps.size() - (i + 1);
    EXPECT_GE(fine, 2u);
    EXPECT_LE(fine, 10u);
    EXPECT_EQ(steps[i + 1], 1000);
    // Neither search may set the bottom of the range.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 0), 0);
    // The monitor kept the last step, whose white is within the tolerance.
    EXPECT_NEAR(correlator_.getResult()[3].reference.Y, kTarget, 1.2);
}

TEST_F(OPTK2CorrelatorRun, FineSearchGivesUpAfterTenRounds)
{
    // Ten steps of about 50 cd/m2: no step comes within 1 cd/m2 of the target.
    twqz_test::WorldBuilder b = world();
    // The range has only steps 0 to 10, from 30 to 520 cd/m2, or 49 a step on a straight line.
    // Step 1 then gives 79 and step 2 gives 128, so 120 can't be met within 1.
    b.modelOf(kMain.product).luminance("0 10", "30 520");
    install(b);
    journal().start();
    // Giving up is not a failure: the run goes on with the last step that was set and still
    // returns 0.
    ASSERT_EQ(run(kMain, true), 0);
    auto sets = journal().argsOf("DxCtrlSetBrightnessForStep", 2);
    ASSERT_FALSE(sets.empty());
    sets.pop_back(); // the restore
    // Neither coarse search sets a step: the next step of ten is the end of the range each time.
    EXPECT_EQ(sets.size(), 10u);
    EXPECT_EQ(sets.front(), "10");
}

TEST_F(OPTK2CorrelatorRun, GammaAndDarkGreysComeFromTheReferenceRamp)
{
    ASSERT_EQ(run(kMain), 0);
    const MDOPTK2CorrelationData* d = correlator_.getCorrelationData();
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->gamma, 2.2, 0.005 + 1e-9);
    KMTUNE_MEASDATA_CORRECT_GRAY grey;
    // The record keeps the grey data and the measurements as plain bytes, so they are copied into
    // their structures before they are read.
    std::memcpy(&grey, d->greyData, sizeof grey);
    KMTUNE_MEASDATA_USERPROOF meas;
    std::memcpy(&meas, d->userProofMeas, sizeof meas);
    const int levels[9] = {255, 160, 128, 80, 64, 32, 24, 16, 8};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(d->greyLevels[i], levels[i]);
        // The share of the white's light above black at this level. With gamma 2.2, level 32 gives
        // (32 / 255)^2.2, about 0.0104; for a black of 0.2 and a white of 120 the curve is then
        // 0.2 + 0.0104 x 119.8, about 1.45.
        const double f = std::pow(levels[i] / 255.0, d->gamma);
        for (int c = 0; c < 3; ++c) {
            const double curve = meas.refBlack[c] + f * (meas.refWhite[c] - meas.refBlack[c]);
            // Levels 32, 24, 16 and 8 are too dark to be read and are computed from the fitted
            // curve, so they must match it exactly. The levels from 64 up are real readings and
            // get a tolerance for noise.
            if (levels[i] < 33)
                EXPECT_DOUBLE_EQ(grey.grey[i][c], curve) << levels[i];
            else
                EXPECT_NEAR(grey.grey[i][c], curve, 0.03 * curve + 0.05) << levels[i]; // read, near the curve
        }
    }
}

TEST_F(OPTK2CorrelatorRun, TheCorrelationRecordIsFilledAndStored)
{
    // Without a finished run there is no record to store, and the save must say so.
    EXPECT_CODE(kGeneral, correlator_.saveCorrelationData());
    // A value set by the test, so that the dimmer field of the record can be checked against it
    // below.
    world_->monitor(kMain.serial)->setNumber("DimmerOut", 812);
    ASSERT_EQ(run(kMain), 0);
    const MDOPTK2CorrelationData* d = correlator_.getCorrelationData();
    ASSERT_NE(d, nullptr);
    const OPTK2CorrelationResult white = correlator_.getResult()[3];
    KMTUNE_MEASDATA_USERPROOF meas;
    std::memcpy(&meas, d->userProofMeas, sizeof meas);
    EXPECT_EQ(d->whiteY, meas.refWhite[1]);
    EXPECT_NEAR(d->whiteY, white.reference.Y, 1e-9);
    // The colour temperature is stored as a whole number.
    EXPECT_EQ(d->whiteCCT, std::floor(d->whiteCCT));
    EXPECT_GT(d->whiteCCT, 6000.0);
    EXPECT_LT(d->whiteCCT, 7000.0);
    EXPECT_EQ(d->flag, 1);
    EXPECT_EQ(d->reserved[0], 0);
    EXPECT_EQ(d->reserved[1], 0);
    EXPECT_EQ(d->luminanceLevel, meas.refWhite[1]);
    EXPECT_EQ(d->dimmerOrCount, 812);
    // The user proof written into the sensor is the one in the record.
    double matrix[9];
    void* hid = nullptr;
    ASSERT_EQ(DxCtrlGetHIDHandle(kMain.serial, kMain.product, &hid), 0);
    // Read back from the device itself, so the comparison shows what was really written and not
    // what the correlator believes it wrote.
    ASSERT_EQ(OPTK2H_GetXYZCorrectionMatrix(hid, matrix), 0);
    EXPECT_EQ(std::memcmp(matrix, d->userProofCal, sizeof matrix), 0);
    uint8_t correction[432], greyData[432], value[8];
    double levels[9], gamma = 0;
    // The data index has to be selected first, as the read that follows takes no index of its own.
    ASSERT_EQ(OPTK2H_SetColorSensorDataIndex(hid, 3, 0), 0);
    ASSERT_EQ(OPTK2H_GetColorSensorCorrectionData(hid, correction, levels, greyData, &gamma, value), 0);
    EXPECT_EQ(std::memcmp(correction, d->correction, 432), 0);
    EXPECT_EQ(std::memcmp(greyData, d->greyData, 432), 0);
    EXPECT_EQ(gamma, d->gamma);

    // A save succeeds with any value from 0 up; only a negative one is an error.
    ASSERT_GE(correlator_.saveCorrelationData(), 0);
    // The built-in sensor has no serial of its own in the database key: it is the monitor's with a
    // B in front, here B30000001. The 9 in the lookup is the device number that the test world
    // gives the swing sensor.
    const std::string builtinSerial = std::string("B") + kMain.serial;
    unsigned id = 0;
    ASSERT_EQ(MDGetLatestCorrelationID(9, builtinSerial.c_str(), 1, kMain.reference, kMain.product, kMain.serial,
                                       DxCtrlGetPanelRevision(kMain.serial, kMain.product), &id),
              0);
    EXPECT_NE(id, 0u);
    MDCorrelationInfo info{};
    ASSERT_EQ(MDGetCorrelationInfo(id, &info), 0);
    EXPECT_EQ(info.builtinId, 9);
    EXPECT_STREQ(info.referenceName, kMain.reference);
    EXPECT_STREQ(info.product, kMain.product);
    EXPECT_STREQ(info.monitorSerial, kMain.serial);
}

TEST_F(OPTK2CorrelatorRun, AnUnreadableDimmerLeavesBothDimmerFieldsZero)
{
    twqz_test::WorldBuilder b = world();
    // Only the first read of the dimmer fails. The run must still succeed, and the luminance level
    // goes to 0 together with the dimmer value although the white itself was measured.
    b.fault("DxCtrlGetDimmerOut", 1, DXC_E_FAILURE);
    install(b);
    ASSERT_EQ(run(kMain), 0);
    const MDOPTK2CorrelationData* d = correlator_.getCorrelationData();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->luminanceLevel, 0.0);
    EXPECT_EQ(d->dimmerOrCount, 0);
}

TEST_F(OPTK2CorrelatorRun, TwoModelsPauseAfterTheFirstStageWithCertainReferences)
{
    for (bool userProofOnly : {false, true}) {
        OPTK2Correlator correlator;
        RecordingDelegate delegate;
        // The monitor starts outside the measuring preset, so the checks can tell a monitor that
        // is still prepared (7) from one that was put back (3).
        leaveInPreset(kPausing, 3);
        const MonitorState before = monitorState(kPausing);
        journal().start();
        ASSERT_EQ(run(correlator, kPausing, userProofOnly, delegate), OPTK2Correlator::kPaused);
        EXPECT_EQ(correlator.getStage(), 1);
        // Prepared for measuring, the built-in sensor still in.
        EXPECT_EQ(monitorState(kPausing).preset, 7);
        EXPECT_EQ(monitorState(kPausing).colourDisabled, 1);
        EXPECT_EQ(journal().count("MDTakeOutArm"), 0);
        EXPECT_EQ(journal().count("DxCtrlHideColorPatch"), 0);
        // The first stage takes 21 of the 49 steps in a full run and 13 of the 24 with the user
        // proof alone, which leaves 28 and 11 for the second.
        const unsigned firstStage = userProofOnly ? 13 : 21;
        EXPECT_EQ(delegate.steps.size(), firstStage);

        // Cleared so that the list holds only the second stage. The numbering isn't reset with it:
        // the next step must be 22 or 14, as if there had been no pause.
        delegate.steps.clear();
        journal().start();
        // A second call on the same correlator with the same sensors goes on where the first one
        // paused. A new correlator would start from the beginning.
        ASSERT_EQ(run(correlator, kPausing, userProofOnly, delegate), 0);
        ASSERT_FALSE(delegate.steps.empty());
        EXPECT_EQ(delegate.steps.front().first, firstStage + 1);
        EXPECT_EQ(delegate.steps.back().first, userProofOnly ? 24u : 49u);
        // Only the second stage: no preparation, no reference reading of the ramp.
        EXPECT_EQ(journal().count("DxCtrlGetPresetMode"), 0);
        EXPECT_EQ(journal().count("DxCtrlGetRangeBrightnessForStep"), 0);
        EXPECT_EQ(correlator.getStage(), 2);
        for (const OPTK2CorrelationResult& r : correlator.getResult())
            EXPECT_TRUE(r.pass);
        // The monitor is put back only now, after the second stage; during the pause it stays
        // prepared.
        EXPECT_EQ(monitorState(kPausing), before);
        builtin_ = reference_ = nullptr;
    }
}

TEST_F(OPTK2CorrelatorRun, OtherReferencesAndModelsDoNotPause)
{
    struct Case {
        const char* name;
        const Screen screen;
        int device;
        const char* serial;
    };
    // Each row changes one of the three conditions for a pause. Only the colorimeter row meets
    // them all; the others have a serial of six characters, device 7 or a product that never
    // pauses.
    const Case cases[] = {
        {"a six-character serial", kPausing, 15, "SP1234"},
        {"another reference kind", kPausing, 7, "SP12345"},
        {"the colorimeter pauses too", kPausing, 1, "SP12345"},
        {"another model", kMain, 15, "SP12345"},
    };
    for (const Case& c : cases) {
        twqz_test::WorldBuilder b = world();
        // Both standard references are taken out, so the sensor added next is the only reference
        // in the world.
        b.withoutSensor(kPausing.reference).withoutSensor(kMain.reference);
        b.sensor(c.serial, "Reference", c.device, c.screen.display,
                 {{"mismatch", "1.002 0.001 0 0 0.999 0.001 0 0.002 1.003"}, {"noiseRelative", "0.0005"}});
        install(b);
        Screen s = c.screen;
        s.reference = c.serial;
        builtin_ = reference_ = nullptr;
        OPTK2Correlator correlator;
        RecordingDelegate delegate;
        // All three must hold: product RK113, device 1 or 15, and a serial longer than 6
        // characters. SP12345 has 7 and qualifies, SP1234 has 6 and doesn't.
        const bool pauses = std::string(c.screen.product) == "RK113" && (c.device == 1 || c.device == 15) &&
                            std::string(c.serial).size() > 6;
        EXPECT_EQ(run(correlator, s, true, delegate), pauses ? OPTK2Correlator::kPaused : 0) << c.name;
    }
}

TEST_F(OPTK2CorrelatorRun, WithoutABuiltinSensorNothingIsCalled)
{
    // Opened before the journal starts, so that these calls don't show up in a list that must stay
    // empty.
    void* reference = openReference(kMain.reference);
    journal().start();
    RecordingDelegate delegate;
    EXPECT_EQ(correlator_.correlate(nullptr, reference, kMain.serial, kMain.product, 1, 0, kTarget, false, &delegate),
              static_cast<int32_t>(vora::kErrorInvalidArgument));
    EXPECT_TRUE(journal().calls().empty());
    EXPECT_TRUE(delegate.steps.empty());
}

TEST_F(OPTK2CorrelatorRun, ATuningFailureStopsTheRunWithAGeneralFailure)
{
    class Refusing : public twqz::kmtune::TuneBackend {
    public:
        explicit Refusing(bool userProof) : userProof_(userProof) {}
        std::int32_t userProof(const KMTUNE_MEASDATA_USERPROOF&, const std::uint8_t*,
                               KMTUNE_CALDATA_USERPROOF&) override
        {
            // With false the first calculation reports success and the run gets as far as
            // correct(), which always refuses. The two cases thus fail at the two different
            // calculations.
            return userProof_ ? 5 : 0;
        }
        std::int32_t correct(const KMTUNE_MEASDATA_CORRECT_RGBK&, const KMTUNE_MEASDATA_CORRECT_GRAY&,
                             KMTUNE_CALDATA_CORRECT&) override
        {
            return 1;
        }

    private:
        bool userProof_;
    };
    for (bool userProof : {true, false}) {
        twqz::kmtune::TuneBackend::install(std::make_shared<Refusing>(userProof));
        OPTK2Correlator correlator;
        RecordingDelegate delegate;
        journal().start();
        // The calculator answers 5 in one case and 1 in the other; neither value comes through to
        // the caller.
        EXPECT_CODE(kGeneral, run(correlator, kMain, false, delegate)) << userProof;
        // When only the correction fails, the user proof has already been sent to the sensor and
        // stays there. The correction is not written in either case.
        EXPECT_EQ(journal().count("OPTK2H_SendColorSensorCalibData"), userProof ? 0 : 1);
        EXPECT_EQ(journal().count("OPTK2H_SetColorSensorCorrectionData"), 0);
        EXPECT_EQ(correlator.getStage(), 0);
        EXPECT_EQ(correlator.getCorrelationData(), nullptr);
    }
}

TEST_F(OPTK2CorrelatorRun, AReadingTooLargeToSendStopsTheRun)
{
    struct Case {
        colour reading;
        int32_t code;
    };
    // Each of X, Y and Z is tested by itself, since one value over the limit is enough. The limit
    // lies between 2147.48, which is taken, and 2147.484, which is not.
    const Case cases[] = {
        {xyz(2147.484, 100, 100), static_cast<int32_t>(TWCode::kReadingOutOfRange)},
        {xyz(100, 2147.484, 100), static_cast<int32_t>(TWCode::kReadingOutOfRange)},
        {xyz(100, 100, 2147.484), static_cast<int32_t>(TWCode::kReadingOutOfRange)},
        // A reading just inside the limit is taken (and its white passes the position check).
        {xyz(2147.48, 2147.48, 2147.48), 0},
    };
    for (const Case& c : cases) {
        ScriptedCorrelator correlator;
        RecordingDelegate delegate;
        // The script and run() must share one handle, so the reference is opened here instead of
        // in run().
        correlator.reference = reference_ = openReference(kMain.reference);
        builtin_ = nullptr;
        // The position check reads black first and white second; the scripted order follows that.
        correlator.referenceReadings = {xyz(0.1, 0.1, 0.1), c.reading};
        // Stop after the position check: the rest of the run is not this case's business.
        delegate.stopAt = 3;
        const int32_t code = run(correlator, kMain, true, delegate);
        // kCancelled is the good outcome here: it shows that the run got past the position check
        // to step 3, where the delegate refused.
        EXPECT_EQ(code, c.code == 0 ? kCancelled : c.code) << c.reading.X << " " << c.reading.Y;
        EXPECT_EQ(correlator.getStage(), 0);
    }
}

TEST_F(OPTK2CorrelatorRun, PositionCheckWantsClearlyMoreLightOnWhite)
{
    struct Case {
        const char* name;
        double black, white;
        bool passes;
    };
    // What counts is white minus black, and 5.0 is the smallest difference that passes: 5.19 - 0.2
    // = 4.99 fails. The row for 5.0 uses 0.25 and 5.25 because both are exact in binary, so
    // rounding can't push the difference below the limit.
    const Case cases[] = {
        {"3.0 above black", 0.2, 3.2, false},  {"just under 5.0 above black", 0.2, 5.19, false},
        {"5.0 above black", 0.25, 5.25, true}, {"a white darker than black", 10.0, 2.0, false},
        {"the same light", 4.0, 4.0, false},
    };
    for (const Case& c : cases) {
        ScriptedCorrelator correlator;
        RecordingDelegate delegate;
        correlator.reference = reference_ = openReference(kMain.reference);
        builtin_ = nullptr;
        correlator.referenceReadings = {xyz(c.black, c.black, c.black), xyz(c.white, c.white, c.white)};
        delegate.stopAt = 3;
        EXPECT_EQ(run(correlator, kMain, true, delegate), c.passes ? kCancelled : kGeneral) << c.name;
        // A failed check ends the run before step 3 is reported, which leaves two entries.
        EXPECT_EQ(delegate.steps.size(), c.passes ? 3u : 2u) << c.name;
    }
}

TEST_F(OPTK2CorrelatorRun, EveryFailureLeavesTheMonitorAsItWas)
{
    struct Case {
        const char* name;
        const char* function;
        long call;
    };
    // The number is the call at which the function fails, counted from 1. The rows follow the
    // course of a run, so the restore is tried from nearly every state it can be called in.
    const Case cases[] = {
        {"the first patch of the position check", "DxCtrlShowColorPatch", 1},
        {"a reading in the luminance search", "MDMeasureXYZ", 6},
        {"a step of the search", "DxCtrlSetBrightnessForStep", 3},
        {"the arm", "MDTakeOutArm", 1},
        {"the zero calibration", "MDCalibrate", 1},
        {"a count", "OPTK2H_MeasureXYZCount", 4},
        {"the factory data", "OPTK2H_GetColorSensorMakerCalibData", 1},
        {"the user-proof calculation", "KMTUNECalculateUserProof", 1},
        {"sending the user proof", "OPTK2H_SendColorSensorCalibData", 1},
        {"an emission", "OPTK2H_MeasureRGB", 9},
        {"the correction calculation", "KMTUNECalculateCorrect", 1},
        {"sending the correction", "OPTK2H_SendColorSensorCorrectionData", 1},
    };
    for (const Case& c : cases) {
        twqz_test::WorldBuilder b = world();
        b.fault(c.function, c.call, kUnnamedFailure);
        install(b);
        builtin_ = reference_ = nullptr;
        leaveInPreset(kMain, 3);
        // Preset 7 keeps a brightness step of its own, and that is the one the search overwrites.
        // The monitor is in preset 3 here, so the `before` state doesn't cover it and it is
        // checked separately at the end.
        world_->monitor(kMain.serial)->setNumber("BrightnessForStep", 700, 0, 0, "p7");
        const MonitorState before = monitorState(kMain);
        OPTK2Correlator correlator;
        RecordingDelegate delegate;
        journal().start();
        const int32_t code = run(correlator, kMain, false, delegate);
        // A failed calculation comes back as a general failure, whereas the code of a device or
        // display call is passed on unchanged.
        const int32_t want = std::string(c.function).rfind("KMTUNE", 0) == 0 ? kGeneral : kUnnamedFailure;
        EXPECT_CODE(want, code) << c.name;
        EXPECT_EQ(correlator.getStage(), 0) << c.name;
        const auto backlight = journal().argsOf("DxCtrlSetBackLightState", 2);
        ASSERT_FALSE(backlight.empty()) << c.name;
        // Whatever was done to the backlight before the failure, the last call must have switched
        // it on.
        EXPECT_EQ(backlight.back(), "1") << c.name;
        // The arm is taken in even when the run failed before it was ever taken out, as in the
        // first row.
        EXPECT_GE(journal().count("MDTakeInArm"), 1) << c.name;
        EXPECT_EQ(monitorState(kMain), before) << c.name;
        EXPECT_EQ(world_->monitor(kMain.serial)->getNumber("BrightnessForStep", 0, 0, "p7"), 700) << c.name;
    }
}

TEST_F(OPTK2CorrelatorRun, ACancelLeavesTheMonitorAsItWasToo)
{
    // Spread over the run, so that the cancel meets the monitor in different states; the restore
    // must end in the same one each time.
    for (unsigned at : {1u, 10u, 22u, 40u}) {
        leaveInPreset(kMain, 3);
        const MonitorState before = monitorState(kMain);
        OPTK2Correlator correlator;
        RecordingDelegate delegate;
        delegate.onStep = [&](unsigned step) {
            if (step == at)
                correlator.cancel();
        };
        journal().start();
        EXPECT_CODE(kCancelled, run(correlator, kMain, false, delegate)) << at;
        EXPECT_EQ(journal().argsOf("DxCtrlSetBackLightState", 2).back(), "1") << at;
        // Exactly once: a cancelled run doesn't take the arm in a second time during its clean-up.
        EXPECT_EQ(journal().count("MDTakeInArm"), 1) << at;
        EXPECT_EQ(monitorState(kMain), before) << at;
        EXPECT_EQ(correlator.getStage(), 0);
    }
}

TEST_F(OPTK2CorrelatorRun, VerificationMeasuresWhatTheSensorNowReads)
{
    // A calculator that answers success with the factory matrix: the run finishes, the readings still disagree.
    class Unchanged : public twqz::kmtune::TuneBackend {
    public:
        std::int32_t userProof(const KMTUNE_MEASDATA_USERPROOF&, const std::uint8_t*,
                               KMTUNE_CALDATA_USERPROOF& out) override
        {
            out = KMTUNE_CALDATA_USERPROOF{};
            // The identity corrects nothing, so the sensor keeps its percent-sized errors after a
            // run that succeeded in every call.
            const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            std::memcpy(out.matrix, identity, sizeof identity);
            return 0;
        }
        std::int32_t correct(const KMTUNE_MEASDATA_CORRECT_RGBK&, const KMTUNE_MEASDATA_CORRECT_GRAY&,
                             KMTUNE_CALDATA_CORRECT& out) override
        {
            out = KMTUNE_CALDATA_CORRECT{};
            return 0;
        }
    };
    twqz::kmtune::TuneBackend::install(std::make_shared<Unchanged>());
    // A disagreement is not an error of the run: correlate() still returns 0, and only the pass
    // flags of the results tell the caller that the sensors differ.
    ASSERT_EQ(run(kMain), 0);
    const std::vector<OPTK2CorrelationResult> results = correlator_.getResult();
    ASSERT_EQ(results.size(), 5u);
    // One failed patch is enough, as the mismatch need not push every colour over the limits.
    EXPECT_TRUE(std::any_of(results.begin(), results.end(), [](const OPTK2CorrelationResult& r) { return !r.pass; }));
}
