// The engine tests' world: monitors of stable and unstable panels under a reference sensor, a test
// delegate that shows patches on the simulated display and reads the sensor, targets, and checks.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TWProcsConfig.h"
#include "appkit/WindowServer.h"
#include "calibration/ACalibrationUtil.h"
#include "calibration/AGamutCalibration.h"
#include "calibration/ColourFormulas.h"
#include "calibrator/CalibrationParams.h"
#include "calibrator/MonitorCalibrator.h"
#include "calibrator/MonitorCalibratorDelegateInterface.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "meterhub/MeterHub.h"
#include "patch/CommonDoerDelegate.h"
#include "patch/TWPatchWindows.h"
#include "sim/World.h"
#include "tests/FrameRecorder.h"
#include "tests/ProcsTestConfig.h"
#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/TempDir.h"
#include "vora/ErrorCode.h"

namespace calibrator_test {

// Stable panel (contrast control, sRGB-wide primaries), unstable panel (sRGB-like primaries),
// and a stable wide-gamut panel with clearly different channel tones. Their brightness has 1000
// steps (about 0.4 cd/m2 each): the gains end with the largest at 1, so the brightness step alone
// sets the white's luminance, and a 1 cd/m2 target needs steps finer than that.
inline const char* const kStableS = "30000001";
inline const char* const kStableP = "RK101";
inline const char* const kUnstableS = "30000002";
inline const char* const kUnstableP = "RK111";
inline const char* const kWideS = "30000003";
inline const char* const kWideP = "RK103";

// Model overrides a test may add (value elements of the world file), and its time per reading.
struct WorldOptions {
    double measurementMs = 0;
    std::string modelValues;
    bool contrast = true;                 // the model has contrast control
    bool noise = true;                    // the reference sensor's noise
    bool colourModes = false;             // colour modes instead of preset modes
    bool temperatureCompensation = false; // uniformity temperature compensation, which settles 6 s when turned on
};

// The calibration panels with one monitor of them on display 1 under the reference sensor; display 2 stays dark.
inline std::string worldXml(const std::string& serial, const std::string& product, const WorldOptions& options)
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::calibrationPanels();
    b.measurementMs(options.measurementMs);
    for (const char* panel : {kStableP, kUnstableP, kWideP}) {
        twqz_test::ModelSpec& m = b.modelOf(panel);
        if (options.colourModes)
            m.erase("presets").set(R"(modes="colour" modeCount="10")");
        if (!options.contrast)
            m.removeFeatures("Contrast");
        if (options.temperatureCompensation)
            m.addFeatures("FlatfieldTCStatus");
        m.values(options.modelValues);
    }
    if (!options.noise)
        b.sensorOf("SIM000001").set(R"(noiseRelative="0" noiseAbsolute="0")");
    b.monitor(serial, product, 1);
    return b.xml();
}

// The job's part for a calibration run, as small as a test needs: patches through the patch
// area on the monitor's display, readings from the reference sensor hanging on it.
class TestDelegate : public vora::MonitorCalibratorDelegateInterface {
public:
    TestDelegate(void* sensor, const std::string& display) : sensor_(sensor), doer_(nullptr)
    {
        doer_.setScreenName(display);
    }
    ~TestDelegate() { doer_.hideColorPatch(false); }

    bool progress(vora::CalibrationProgressPhase phase, int, int, const colour& patch, const colour&) override
    {
        if (phase != vora::CalibrationPhaseNone) {
            phases.push_back(phase);
            currentPhase = phase;
        }
        if (onProgress)
            onProgress(phase, patch);
        return true;
    }
    int32_t measureWhiteWithIFS(colour* white) override
    {
        ++ifsWhites;
        *white = colour{};
        white->Y = 100;
        return 0;
    }
    int32_t showColorPatch(const colour* patch) override
    {
        shown.push_back(*patch);
        shownInPhase.push_back(currentPhase);
        if (failShowAt != 0 && static_cast<int>(shown.size()) == failShowAt)
            return static_cast<int32_t>(vora::kErrorGeneral);
        return doer_.showColorPatch(*patch) ? 0 : static_cast<int32_t>(vora::kErrorGeneral);
    }
    int32_t measureXYZ(colour* result) override
    {
        ++readings;
        *result = colour{};
        const int32_t r = MDMeasureXYZ(sensor_, result);
        if (r < 0)
            return MCCode::SensorFailed;
        Colour_XYZ2xy(result);
        return 0;
    }
    int32_t measureXYZ(colour patch, colour* result) override
    {
        const int32_t r = showColorPatch(&patch);
        return r != 0 ? r : measureXYZ(result);
    }
    int32_t SetMeasurementTime(colour, int* time, std::vector<std::pair<double, double>>, double) override
    {
        lastTime = *time;
        return 0;
    }
    int32_t ResetMeasurementTime(int* time) override
    {
        ++resets;
        lastTime = *time;
        return 0;
    }
    int32_t SaveMeasurementResult(double& luminance, std::vector<std::pair<double, double>>&) override
    {
        savedWhites.push_back(luminance);
        return 0;
    }
    int32_t SetSync() override
    {
        ++syncs;
        return 0;
    }
    bool isJETISensor() override { return jeti; }

    std::vector<colour> shown;
    std::vector<int32_t> shownInPhase; // the phase open when each patch was shown
    int32_t currentPhase = 0;
    std::vector<int32_t> phases;
    std::vector<double> savedWhites;
    std::function<void(vora::CalibrationProgressPhase, const colour&)> onProgress;
    int readings = 0, resets = 0, syncs = 0, ifsWhites = 0, lastTime = 0, failShowAt = 0;
    bool jeti = false;

private:
    void* sensor_;
    CommonDoerDelegate doer_;
};

// A target: white chromaticity and luminance, black, tone curves, primaries.
struct TargetSpec {
    const char* name;
    double whiteX, whiteY, luminance;
    enum Tone { Gamma22Curve, LStar, PerChannelCurve } tone;
    bool primaries;
    double primaryXY[6];
    int32_t clipping;
    int32_t policy;
};

inline vora::CPCalibrationTarget makeTarget(const TargetSpec& t)
{
    vora::CPCalibrationTarget target;
    target.brightnessType = 2;
    target.brightness = t.luminance;
    target.white.x = t.whiteX;
    target.white.y = t.whiteY;
    target.blackType = 0;
    target.policy = t.policy;
    target.gamutClipping = t.clipping;
    if (t.tone == TargetSpec::LStar) {
        target.gammaTypeR = target.gammaTypeG = target.gammaTypeB = vora::CPTargetGammaLStar;
    } else {
        std::vector<double> curve(256);
        for (int i = 0; i < 256; ++i)
            curve[static_cast<size_t>(i)] = std::pow(i / 255.0, 2.2);
        target.gammaTypeR = target.gammaTypeG = target.gammaTypeB = vora::CPTargetGammaCurve;
        target.trcR = target.trcG = target.trcB = curve;
    }
    if (t.primaries) {
        target.red.x = t.primaryXY[0];
        target.red.y = t.primaryXY[1];
        target.green.x = t.primaryXY[2];
        target.green.y = t.primaryXY[3];
        target.blue.x = t.primaryXY[4];
        target.blue.y = t.primaryXY[5];
    }
    return target;
}

inline vora::CPCalibrationThreshold defaultThreshold()
{
    vora::CPCalibrationThreshold t;
    t.brightnessTolerance = 1.0;
    t.whiteDeltaE = 0.2;
    t.blackLevelTolerance = 0.1;
    t.blackBalanceDeltaE = 0.5;
    t.grayDeltaELow = 0.5;
    t.grayDeltaEHigh = 0.3;
    t.gamutDeltaE = 1.0;
    return t;
}

// The private world, its three monitors and their reference sensors, in virtual time.
class CalibratorWorld {
public:
    // The world of one of the three monitors.
    explicit CalibratorWorld(const std::string& serial, const WorldOptions& options = WorldOptions())
    {
        const std::string product = serial == kStableS ? kStableP : serial == kUnstableS ? kUnstableP : kWideP;
        sim_.setEnvs(
            {{"TWQZ_COMMON_DATA_DIR", dir_.path() + "/data"}, {"TWQZ_APPKIT_RESOURCES", TWQZ_PATCH_RESOURCES}});
        world_ = sim_.install(worldXml(serial, product, options));
        windows_ = twqz::appkit::WindowServer::current();
        procs_test::ProcsTestConfig::write(dir_.path() + "/measure.log", false);
        if (MDOpen(1, &sensor_) != MD_OK)
            sensor_ = nullptr;
        sim_.takeWaits();
        FrameRecorder::clear();
    }
    ~CalibratorWorld()
    {
        FrameRecorder::forgetScreens();
        FrameRecorder::clear();
        TW_ReleaseNativeColorPatch();
        if (sensor_)
            MDClose(&sensor_);
        TWProcsConfig::Inst()->release();
    }

    void* sensor() { return sensor_; }

    // The journal of the world's calls.
    twqz_test::SimJournal journal() const { return sim_.journal(); }
    // The clock's waits since the world was made (or the last call).
    std::vector<double> takeWaits() { return sim_.takeWaits(); }

    twqz::sim::World& world() { return *world_; }

private:
    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
    std::shared_ptr<twqz::appkit::WindowServer> windows_;
    void* sensor_ = nullptr;
};

// What a fresh measurement of the calibrated monitor says about the target.
struct Verdict {
    double whiteDE2000 = 0, whiteLuminance = 0, luminanceError = 0;
    double blackY = 0;
    double primaryDE2000[3] = {0, 0, 0};
    double worstGrayDE = 0;
    unsigned worstGrayTone = 0;
    std::vector<std::pair<unsigned, double>> grays; // tone, CIE 1976 difference
};

inline colour readPatch(vora::MonitorCalibratorDelegateInterface& d, double r, double g, double b)
{
    colour patch{};
    patch.red = r;
    patch.green = g;
    patch.blue = b;
    colour out{};
    d.measureXYZ(patch, &out);
    Colour_XYZ2xy(&out);
    return out;
}

// ΔE2000 between two chromaticities at the same luminance, against that luminance's white.
inline double chromaDE2000(double x1, double y1, double x2, double y2, double refX, double refY, double Y = 100)
{
    colour a{}, b{}, w{};
    a.Y = b.Y = Y;
    a.x = x1;
    a.y = y1;
    b.x = x2;
    b.y = y2;
    w.Y = 100;
    w.x = refX;
    w.y = refY;
    Colour_Yxy2XYZ_UsingOneStruct(&a);
    Colour_Yxy2XYZ_UsingOneStruct(&b);
    Colour_Yxy2XYZ_UsingOneStruct(&w);
    double de = 0;
    Colour_cieDeltaE2000(a, b, w, &de);
    return de;
}

// The gray tones the gray balance adjusted: the gray patches it showed, white and black aside.
inline std::vector<unsigned> adjustedGrayTones(const TestDelegate& d)
{
    std::vector<unsigned> tones;
    for (size_t i = 0; i < d.shown.size(); ++i) {
        const colour& p = d.shown[i];
        if (d.shownInPhase[i] != vora::CalibrationPhaseGrayBalanceBegin || p.red != p.green || p.red != p.blue ||
            p.red <= 0.0 || p.red >= 1.0)
            continue;
        const unsigned n = static_cast<unsigned>(std::lround(p.red * 255.0));
        if (tones.empty() || tones.back() != n)
            tones.push_back(n);
    }
    return tones;
}

// Reads the calibrated monitor afresh: white and black (three readings each), the primaries
// against the targets moved into the native triangle, and the grays at `tones` against the
// target curve between the fresh white and black.
inline Verdict verify(TestDelegate& d, const vora::CPCalibrationTarget& target, const colour native[3],
                      const std::vector<unsigned>& tones)
{
    Verdict v;
    auto mean3 = [&](double level) {
        colour a = readPatch(d, level, level, level), b = readPatch(d, level, level, level),
               c = readPatch(d, level, level, level);
        colour m{};
        m.X = (a.X + b.X + c.X) / 3;
        m.Y = (a.Y + b.Y + c.Y) / 3;
        m.Z = (a.Z + b.Z + c.Z) / 3;
        Colour_XYZ2xy(&m);
        return m;
    };
    const colour white = mean3(1.0);
    const colour black = mean3(0.0);
    v.whiteLuminance = white.Y;
    v.luminanceError = white.Y - target.brightness;
    v.whiteDE2000 = chromaDE2000(white.x, white.y, target.white.x, target.white.y, target.white.x, target.white.y);
    v.blackY = black.Y;
    if (target.red.x != 0) {
        const colour* goals[3] = {&target.red, &target.green, &target.blue};
        for (int p = 0; p < 3; ++p) {
            const colour m = readPatch(d, p == 0, p == 1, p == 2);
            const colour goal = RecalcTargetxy(*goals[p], native[0], native[1], native[2]);
            v.primaryDE2000[p] = chromaDE2000(m.x, m.y, goal.x, goal.y, white.x, white.y, 100.0 * m.Y / white.Y);
        }
    }
    std::vector<double> curve;
    if (target.gammaTypeR == vora::CPTargetGammaLStar)
        CalcLStarTRC(white.Y, black.Y, curve);
    else
        curve = target.trcR;
    for (unsigned n : tones) {
        const colour m = mean3(n / 255.0);
        const double t = ((white.Y - black.Y) * curve[n] + black.Y) / white.Y;
        colour goal = white;
        goal.X *= t;
        goal.Y *= t;
        goal.Z *= t;
        const double de = calc_formulas::deltaE76(goal, m);
        v.grays.emplace_back(n, de);
        if (de > v.worstGrayDE) {
            v.worstGrayDE = de;
            v.worstGrayTone = n;
        }
    }
    return v;
}

} // namespace calibrator_test
