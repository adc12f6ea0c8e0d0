// The swing-sensor engine over the simulated monitors with a swing sensor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TWResultCodes.h"
#include "colour_utils.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "sensorcalibrators/MonitorCalibratorG2Sensor.h"
#include "sensorcalibrators/tests/SensorEngineWorld.h"
#include "sim/SimClock.h"
#include "vora/ErrorCode.h"

using sensor_engine_test::Event;
using sensor_engine_test::kSwing;
using sensor_engine_test::kSwing301;
using sensor_engine_test::Screen;
using sensor_engine_test::SimSensorJob;

namespace {

// Primaries inside the panels' own gamut.
vora::CPCalibrationTarget swingTarget(double brightness)
{
    return SensorEngineWorld::target(brightness, SensorEngineWorld::xy(0.64, 0.33), SensorEngineWorld::xy(0.29, 0.60),
                                     SensorEngineWorld::xy(0.155, 0.07));
}

colour targetWhite(const vora::CPCalibrationTarget& t)
{
    colour c{};
    c.Y = t.brightness;
    c.x = t.white.x;
    c.y = t.white.y;
    Colour_Yxy2XZ(&c);
    return c;
}

double numberOf(const std::string& args)
{
    const size_t space = args.rfind(' ');
    return std::stod(space == std::string::npos ? args : args.substr(space + 1));
}

} // namespace

class G2Engine : public SensorEngineWorld {
protected:
    G2Engine() : job_(job(kSwing)), job301_(job(kSwing301)) {}

    int32_t run(const Screen& s, const vora::CPCalibrationTarget& t)
    {
        SimSensorJob* j = s.serial == kSwing.serial ? job_.get() : job301_.get();
        return engine_.calibrate(s.serial, s.product, t, threshold(), j, j);
    }

    // The sensor as the run leaves it before the brightness step: out, dark-calibrated, correlated.
    void prepare(const Screen& s, SimSensorJob& j, const vora::CPCalibrationTarget& t)
    {
        ASSERT_EQ(j.prepareSensor(), 0);
        ASSERT_EQ(j.setCorrelationData(true, nullptr), 0);
        engine_.init(s.serial, s.product, t, threshold(), &j, &j);
        j.events.clear();
    }

    // Gray tones along the target curve with the calibrated white's chromaticity.
    void expectGrays(const Screen& s, const vora::CPCalibrationTarget& t)
    {
        const colour white = reference(s, 1, 1, 1);
        const colour black = reference(s, 0, 0, 0);
        for (unsigned tone : {76u, 102u, 153u}) {
            const double v = tone / 255.0;
            const colour gray = reference(s, v, v, v);
            const double scale = ((white.Y - black.Y) * t.trcG[tone] + black.Y) / white.Y;
            colour aim{};
            aim.X = white.X * scale;
            aim.Y = white.Y * scale;
            aim.Z = white.Z * scale;
            double dE = 99, dL = 0, dC = 0, dH = 0;
            Colour_cieDeltaE(aim, gray, Colour_D50(100.0), &dE, &dL, &dC, &dH);
            EXPECT_LT(dE, tone < 65 ? threshold().grayDeltaELow : threshold().grayDeltaEHigh) << "tone " << tone;
        }
    }

    std::unique_ptr<SimSensorJob> job_, job301_;
    vora::MonitorCalibratorG2Sensor engine_;
};

TEST_F(G2Engine, ReachesTheTargetAsTheReferenceSensorSeesIt)
{
    struct Case {
        const Screen* screen;
        double brightness;
    };
    // 18 cd/m2 lies below the stable panel's lowest backlight: the contrast reaches it.
    for (const Case& c : {Case{&kSwing, 120.0}, Case{&kSwing, 18.0}, Case{&kSwing301, 150.0}}) {
        SCOPED_TRACE(c.screen->product);
        const auto t = swingTarget(c.brightness);
        ASSERT_EQ(run(*c.screen, t), 0);
        expectWhite(*c.screen, t);
        expectPrimaries(*c.screen, t);
        expectGrays(*c.screen, t);
    }
}

TEST_F(G2Engine, CorrelationDataFollowTheWhiteTheSensorLooksAt)
{
    const auto t = swingTarget(120.0);
    ASSERT_EQ(run(kSwing, t), 0);

    std::vector<std::string> order;
    for (const std::string& n : job_->names())
        if (n == "prepareSensor" || n == "setCorrelationData" || n == "storeSensor" || n == "phase 4" ||
            n == "phase 6" || n == "phase 7")
            order.push_back(n);
    const std::vector<std::string> expected = {
        "prepareSensor", "setCorrelationData", "setCorrelationData", "phase 4", "phase 6", "setCorrelationData",
        "phase 7",       "setCorrelationData", "storeSensor"};
    EXPECT_EQ(order, expected);

    const std::vector<Event> data = job_->only("setCorrelationData");
    ASSERT_EQ(data.size(), 4u);
    // Without a white and the 9-point correction cleared for the sensor check ...
    EXPECT_FALSE(data[0].keep9Points);
    EXPECT_FALSE(data[0].withWhite);
    // ... then the white it saw there, then the target white at the target luminance ...
    EXPECT_TRUE(data[1].keep9Points);
    ASSERT_TRUE(data[1].withWhite);
    EXPECT_GT(data[1].value.Y, 300.0);
    ASSERT_TRUE(data[2].withWhite);
    const colour aim = targetWhite(t);
    EXPECT_DOUBLE_EQ(data[2].value.Y, 120.0);
    EXPECT_DOUBLE_EQ(data[2].value.X, aim.X);
    EXPECT_DOUBLE_EQ(data[2].value.Z, aim.Z);
    // ... and back to none at the end.
    EXPECT_TRUE(data[3].keep9Points);
    EXPECT_FALSE(data[3].withWhite);

    const colour c = engine_.getCorrelationTarget();
    EXPECT_DOUBLE_EQ(c.X, aim.X);
    EXPECT_DOUBLE_EQ(c.Y, aim.Y);
    EXPECT_DOUBLE_EQ(c.Z, aim.Z);
}

// A luminance target on the stable panel: the backlight above the lowest backlight's white, the
// contrast (within 50 % .. 100 %) below it; the correlation white stays the target white.
TEST_F(G2Engine, StableSearchSplitsBetweenBacklightAndContrast)
{
    struct Case {
        const char* name;
        double brightness;
        bool contrastRange;
    };
    const Case cases[] = {
        {"backlight", 120.0, false},
        {"contrast", 18.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = swingTarget(c.brightness);
        prepare(kSwing, *job_, t);
        journal().start();
        sim_.takeWaits();
        engine_.adjustBrightnessForStablePanel();

        std::vector<double> backlight, contrast;
        bool afterBottom = false; // after the backlight was set to 0 % for the lowest white
        for (const auto& call : journal().calls()) {
            if (call.function == "DxCtrlSetBrightnessForPercentage") {
                if (afterBottom)
                    backlight.push_back(numberOf(call.args));
                afterBottom = afterBottom || numberOf(call.args) == 0.0;
            } else if (call.function == "DxCtrlSetContrastForPercentage" && afterBottom) {
                contrast.push_back(numberOf(call.args));
            }
        }
        // The first move of the search, from ratio 0, and its settle wait: 6 s per unit of
        // travel (cube root) for the backlight, 1 s for the contrast, plus 1 s.
        double first = 0, perUnit = 0;
        if (c.contrastRange) {
            for (double v : backlight)
                EXPECT_EQ(v, 0.0);
            ASSERT_GT(contrast.size(), 1u); // contrast 100 % for the lowest white, then the search
            for (double v : contrast) {
                EXPECT_GE(v, 0.5);
                EXPECT_LE(v, 1.0);
            }
            first = 2.0 * contrast[1] - 1.0;
            perUnit = 1.0;
        } else {
            ASSERT_FALSE(backlight.empty());
            for (double v : contrast)
                EXPECT_EQ(v, 1.0);
            first = backlight[0];
            perUnit = 6.0;
        }
        sim_.takeWaits();
        const std::vector<double> waits = journal().settles();
        const auto bottom = std::find(waits.begin(), waits.end(), 7000.0);
        ASSERT_NE(bottom, waits.end());
        const double settle = std::trunc((perUnit * std::cbrt(first) + 1.0) * 1000.0);
        EXPECT_NE(std::find_if(bottom + 1, waits.end(), [&](double w) { return std::fabs(w - settle) <= 1.0; }),
                  waits.end())
            << settle;
        EXPECT_NEAR(reference(kSwing, 1, 1, 1).Y, c.brightness, 1.0);
        const colour target = engine_.getCorrelationTarget();
        EXPECT_DOUBLE_EQ(target.Y, c.brightness);
        EXPECT_DOUBLE_EQ(target.X, targetWhite(t).X);
        world_->setJournal(false);
    }
}

// Below the lowest backlight of the unstable panel the contrast takes over, never leaving 50 % .. 100 %;
// a target already met at half contrast moves nothing.
TEST_F(G2Engine, UnstableSearchFallsBackToTheContrastBelowTheLowestBacklight)
{
    // The white at the lowest backlight with half contrast, where the contrast search starts.
    ASSERT_EQ(DxCtrlSetBrightnessForStep(kSwing301.serial, kSwing301.product, 0), 0);
    ASSERT_EQ(DxCtrlSetContrastForStep(kSwing301.serial, kSwing301.product, 50), 0);
    const double start = reference(kSwing301, 1, 1, 1).Y;

    struct Case {
        const char* name;
        double brightness;
        bool contrastMoves;
    };
    const Case cases[] = {
        {"below the lowest backlight", 20.0, true},
        {"met where the search starts", start, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(DxCtrlSetBrightnessForStep(kSwing301.serial, kSwing301.product, 1000), 0);
        ASSERT_EQ(DxCtrlSetContrastForStep(kSwing301.serial, kSwing301.product, 100), 0);
        const auto t = swingTarget(c.brightness);
        prepare(kSwing301, *job301_, t);
        journal().start();
        engine_.adjustBrightnessForUnstablePanel();

        std::vector<double> contrast;
        for (const auto& call : journal().calls())
            if (call.function == "DxCtrlSetContrastForPercentage")
                contrast.push_back(numberOf(call.args));
        EXPECT_EQ(!contrast.empty(), c.contrastMoves);
        for (double v : contrast) {
            EXPECT_GE(v, 0.5);
            EXPECT_LE(v, 1.0);
        }
        EXPECT_NEAR(reference(kSwing301, 1, 1, 1).Y, c.brightness, 1.0);
        // The correlation white is the one measured at the lowest backlight.
        EXPECT_GT(engine_.getCorrelationTarget().Y, 25.0);
        world_->setJournal(false);
    }
}

TEST_F(G2Engine, UnknownBrightnessTypeEndsTheRunByPanelKind)
{
    struct Case {
        const Screen* screen;
        int32_t code;
    };
    for (const Case& c : {Case{&kSwing, static_cast<int32_t>(vora::kErrorGeneral)},
                          Case{&kSwing301, static_cast<int32_t>(TWCode::kNotAccepted)}}) {
        SCOPED_TRACE(c.screen->product);
        auto t = swingTarget(120.0);
        t.brightnessType = 3;
        EXPECT_EQ(run(*c.screen, t), c.code);
    }
}

// How a failing or cancelled run ends: its code, the sensor stored unless it was unusable, and in
// every case the correlation reset and the black insertion back on.
struct SwingFailure {
    const char* name;
    std::function<void(SensorEngineWorld&, SimSensorJob&, vora::MonitorCalibratorG2Sensor&)> arrange;
    int32_t code;
    bool stored;
};

class G2Failure : public G2Engine, public ::testing::WithParamInterface<SwingFailure> {};

TEST_P(G2Failure, EndsWithItsCodeResetsTheCorrelationAndRestoresBlackInsertion)
{
    ASSERT_EQ(DxCtrlSetBlackInsertion(kSwing.serial, kSwing.product, 1), 0);
    GetParam().arrange(*this, *job_, engine_);
    EXPECT_EQ(run(kSwing, swingTarget(120.0)), GetParam().code);

    EXPECT_EQ(job_->saw("storeSensor"), GetParam().stored);
    const std::vector<Event> data = job_->only("setCorrelationData");
    ASSERT_FALSE(data.empty());
    EXPECT_TRUE(data.back().keep9Points);
    EXPECT_FALSE(data.back().withWhite);
    int32_t insertion = 0;
    ASSERT_EQ(DxCtrlGetBlackInsertion(kSwing.serial, kSwing.product, &insertion), 0);
    EXPECT_EQ(insertion, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, G2Failure,
    ::testing::Values(SwingFailure{"sensor not prepared",
                                   [](SensorEngineWorld&, SimSensorJob& j, vora::MonitorCalibratorG2Sensor&) {
                                       j.failWith["prepareSensor"] = static_cast<int32_t>(TWCode::kSensorFailure);
                                   },
                                   static_cast<int32_t>(TWCode::kSensorFailure), false},
                      SwingFailure{"correlation not set",
                                   [](SensorEngineWorld&, SimSensorJob& j, vora::MonitorCalibratorG2Sensor&) {
                                       j.failWith["setCorrelationData"] = static_cast<int32_t>(TWCode::kSensorFailure);
                                   },
                                   static_cast<int32_t>(TWCode::kSensorFailure), false},
                      // The preparation and the full-brightness setting write the contrast before the search does.
                      SwingFailure{
                          "contrast not written",
                          [](SensorEngineWorld& w, SimSensorJob&, vora::MonitorCalibratorG2Sensor&) {
                              w.fault({"DxCtrlSetContrastForPercentage", 3, static_cast<int32_t>(vora::kErrorGeneral)});
                          },
                          static_cast<int32_t>(vora::kErrorGeneral), true},
                      SwingFailure{"cancelled in the white step",
                                   [](SensorEngineWorld&, SimSensorJob& j, vora::MonitorCalibratorG2Sensor& e) {
                                       j.onPhase = [&e](int32_t phase) {
                                           if (phase == vora::CalibrationPhaseWhiteBegin)
                                               e.cancel();
                                       };
                                   },
                                   static_cast<int32_t>(TWCode::kCancelled), true}),
    [](const ::testing::TestParamInfo<SwingFailure>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Maximum and minimum: the correlation white is the white measured where the step leaves the
// backlight for it; the stable minimum ends at the lowest backlight with half contrast.
TEST_F(G2Engine, MaximumAndMinimumTakeTheMeasuredWhiteForTheCorrelation)
{
    struct Case {
        const char* name;
        const Screen* screen;
        int32_t type;
        double correlationY;                // the panel's white where it is measured
        double lastBacklight, lastContrast; // -1: not written
    };
    const Case cases[] = {
        {"stable maximum", &kSwing, 0, 360.0, -1, -1},
        {"stable minimum", &kSwing, 1, 25.0, 0.0, 0.5},
        {"unstable maximum", &kSwing301, 0, 520.0, -1, -1},
        {"unstable minimum", &kSwing301, 1, 520.0, 0.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = swingTarget(0.0);
        t.brightnessType = c.type;
        SimSensorJob& j = c.screen == &kSwing ? *job_ : *job301_;
        prepare(*c.screen, j, t);
        journal().start();
        if (c.screen == &kSwing)
            engine_.adjustBrightnessForStablePanel();
        else
            engine_.adjustBrightnessForUnstablePanel();

        const colour correlation = engine_.getCorrelationTarget();
        EXPECT_NEAR(correlation.Y, c.correlationY, c.correlationY * 0.03);
        const std::vector<Event> data = j.only("setCorrelationData");
        ASSERT_EQ(data.size(), 1u);
        EXPECT_DOUBLE_EQ(data[0].value.Y, correlation.Y);

        double backlight = -1, contrast = -1;
        for (const auto& call : journal().calls()) {
            if (call.function == "DxCtrlSetBrightnessForPercentage")
                backlight = numberOf(call.args);
            else if (call.function == "DxCtrlSetContrastForPercentage")
                contrast = numberOf(call.args);
        }
        EXPECT_EQ(backlight, c.lastBacklight);
        if (c.lastContrast >= 0) {
            EXPECT_EQ(contrast, c.lastContrast);
        }
        world_->setJournal(false);
    }
}

// Black insertion is put back only when it was read, and a failure to put it back is reported.
TEST_F(G2Engine, BlackInsertionIsRestoredOnlyWhenItWasRead)
{
    struct Case {
        const char* name;
        twqz::sim::FaultSpec fault;
        int32_t code;
        bool written; // any black-insertion write
    };
    const Case cases[] = {
        {"3D LUT not reset", {"DxCtrlReset", 1, static_cast<int32_t>(vora::kErrorGeneral)}, DXC_E_ARGUMENT, false},
        {"not restored",
         {"DxCtrlSetBlackInsertion", 2, static_cast<int32_t>(vora::kErrorGeneral)},
         static_cast<int32_t>(vora::kErrorGeneral),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(DxCtrlSetBlackInsertion(kSwing.serial, kSwing.product, 1), 0);
        job_->events.clear();
        journal().start();
        fault(c.fault);
        EXPECT_EQ(run(kSwing, swingTarget(120.0)), c.code);
        world_->clearFaults();

        bool written = false;
        for (const auto& call : journal().calls())
            written = written || call.function == "DxCtrlSetBlackInsertion";
        EXPECT_EQ(written, c.written);
        EXPECT_TRUE(job_->saw("storeSensor"));
        world_->setJournal(false);
    }
}
