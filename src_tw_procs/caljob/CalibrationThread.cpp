#include "CalibrationThread.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "CalibrationUtils.h"
#include "ColourFormulas.h"
#include "CommonDoerDelegate.h"
#include "ConnectionRegistry.h"
#include "EstimateLuminance.h"
#include "MCInterface.h"
#include "MCResultCodes.h"
#include "TWMonitorUtils.h"
#include "TWResultCodes.h"
#include "dxc/DxCtrl.h"
#include "dxerror_exception.h"
#include "meterhub/MeterHub.h"
#include "ovframe/OVFrame.h"
#include "sim/SimClock.h"
#include "vora/ColorManagement.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/OSUtilities.h"

CalibrationThread g_calibrationThread;

namespace {
constexpr int32_t code(uint32_t c) { return static_cast<int32_t>(c); }

// The largest table value the front end's fixed point carries with 9 decimals; what a 10-bit
// table reports as clipped becomes this value.
constexpr double kLutMax = 1.000962243;

bool isLibraryModel(const std::string& product) { return product == "RK119" || product == "RK120"; }
bool isSwing(int32_t id) { return id == 9 || id == 301; }
bool isBuiltInOrSwing(int32_t id) { return id == 9 || id == 301 || id == 304 || id == 305; }
bool isTimed(int32_t id) { return id == 5 || id == 7 || id == 12 || id == 13 || id == 17 || id == 18; }

bool overflows(const colour& c)
{
    const double limit = 2147483647.0;
    return c.X * 1000000.0 > limit || c.Y * 1000000.0 > limit || c.Z * 1000000.0 > limit;
}

int32_t packRGB(const colour& patch)
{
    auto part = [](double v) {
        const double scaled = std::trunc(v * 255.0 + 0.5);
        return static_cast<int32_t>(scaled < 0 ? 0 : scaled > 255 ? 255 : scaled);
    };
    return part(patch.red) << 16 | part(patch.green) << 8 | part(patch.blue);
}

double lutValue(double v)
{
    if (!(v >= 0.0))
        return 0.0;
    return v > kLutMax ? kLutMax : v;
}

void writeXYZ(vora::FlexByteArray& out, const colour& c)
{
    out.writeDouble(c.X, 6);
    out.writeDouble(c.Y, 6);
    out.writeDouble(c.Z, 6);
}

void writeXy(vora::FlexByteArray& out, const colour& c)
{
    out.writeDouble(c.x, 6);
    out.writeDouble(c.y, 6);
}

bool validTarget(const vora::CPCalibrationTarget& t)
{
    // Only types 0 and 1 come with what they need; any other type would read its exponent from a
    // curve that the request never carries.
    const std::pair<int32_t, const std::vector<double>*> channels[3] = {
        {t.gammaTypeR, &t.trcR}, {t.gammaTypeG, &t.trcG}, {t.gammaTypeB, &t.trcB}};
    for (const auto& [type, curve] : channels)
        if (type != 0 && type != 1 && curve->empty())
            return false;
    return true;
}

} // namespace

CalibrationThread::CalibrationThread() = default;

CalibrationThread::~CalibrationThread()
{
    // The engines are members: the worker must be gone before they are.
    std::lock_guard<std::mutex> serial(endLock_);
    thread_.end();
}

int32_t CalibrationThread::load(void* mediator, const SensorParams& sensor, const std::string& serial,
                                const std::string& product, const vora::CPCalibrationTarget& target,
                                const vora::CPCalibrationThreshold& threshold, const std::string& displayId)
{
    std::lock_guard<std::mutex> guard(lock_);
    return loadLocked(mediator, sensor, serial, product, target, threshold, displayId);
}

int32_t CalibrationThread::loadLocked(void* mediator, const SensorParams& sensor, const std::string& serial,
                                      const std::string& product, const vora::CPCalibrationTarget& target,
                                      const vora::CPCalibrationThreshold& threshold, const std::string& displayId)
{
    // A running or not yet ended run keeps its request: nothing here is touched under its thread.
    if (active_)
        return code(TWCode::kBusy);
    if (!validTarget(target))
        return code(TWCode::kMonitorFailure);
    connection_ = ConnectionRegistry::handleFor(mediator);
    sensor_ = sensor;
    serial_ = serial;
    product_ = product;
    target_ = target;
    threshold_ = threshold;
    displayId_ = displayId;
    currentPhase_ = vora::CalibrationPhaseStart;
    return 0;
}

int32_t CalibrationThread::begin(void* mediator, const SensorParams& sensor, const std::string& serial,
                                 const std::string& product, const vora::CPCalibrationTarget& target,
                                 const vora::CPCalibrationThreshold& threshold, const std::string& displayId)
{
    // Never waits for an end in progress: that end is joining the worker itself.
    std::unique_lock<std::mutex> ending(endLock_, std::try_to_lock);
    std::lock_guard<std::mutex> guard(lock_);
    if (ending.owns_lock())
        reclaimAbandonedLocked();
    const int32_t loaded = loadLocked(mediator, sensor, serial, product, target, threshold, displayId);
    if (loaded != 0)
        return loaded;
    stage_ = Stage::Preparing;
    cancelPending_ = false;
    if (!thread_.begin(this)) {
        stage_ = Stage::Idle;
        return code(vora::kErrorGeneral);
    }
    active_ = true;
    return 0;
}

void CalibrationThread::reclaimAbandonedLocked()
{
    // A run that finished after its connection ended (or whose connection ended after it finished)
    // will never be sent its end: without this join every later connection would be refused.
    if (!active_ || stage_ != Stage::Idle || !connection_.ended())
        return;
    // The worker's last step was setting Idle under this lock; it never takes it again, so the join is
    // immediate. From the worker itself the join is refused and the run stays active.
    if (thread_.end())
        active_ = false;
}

void CalibrationThread::cancel()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (stage_ == Stage::Preparing) {
        cancelPending_ = true;
        return;
    }
    // Only an engine inside its run is told: its flag would otherwise stop the next run.
    if (stage_ != Stage::Engine)
        return;
    const int32_t id = deviceID();
    if (isSwing(id))
        g2Calibrator_.cancel();
    else if (id == 304)
        ifsCalibrator_.cancel();
    else if (isLibraryModel(product_)) {
        if (sequenceCalibrator_)
            MCCancelCalibration(sequenceCalibrator_->handle());
    } else
        calibrator_.cancel();
}

void CalibrationThread::end()
{
    std::lock_guard<std::mutex> serial(endLock_);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!active_)
            return;
    }
    // Joined without the run lock: the worker takes it on its way out.
    if (!thread_.end())
        return;
    std::lock_guard<std::mutex> guard(lock_);
    active_ = false;
}

int32_t CalibrationThread::deviceID() const { return MDGetDeviceID(sensor_.handle); }

bool CalibrationThread::usesLibrary() const
{
    const int32_t id = deviceID();
    return !isSwing(id) && id != 304 && isLibraryModel(product_);
}

int CalibrationThread::proc()
{
    const char* s = serial_.c_str();
    const char* p = product_.c_str();
    const bool library = isLibraryModel(product_);
    if (DxCtrlSupportedColorDisable(s, p))
        DxCtrlSetColorDisable(s, p, 0);

    char deviceName[256] = {0};
    OVFrameScreenGetDeviceName(displayId_.c_str(), deviceName);
    // The patch delegate asks the front end through the run's handle: nothing once the connection has ended.
    doer_ = std::make_unique<CommonDoerDelegate>(connection_);
    doer_->setScreenName(deviceName);
    doer_->setupHardwarePatch(serial_, product_, sensor_.handle, true);
    if (!library)
        doer_->showColorPatch(colour{});

    double savedR[256] = {}, savedG[256] = {}, savedB[256] = {};
    std::memset(deviceName, 0, sizeof deviceName);
    OVFrameScreenGetDeviceName(displayId_.c_str(), deviceName);
    vora::CMMGetVideoCardGamma(deviceName, savedR, savedG, savedB);

    char deviceId[256] = {0};
    OVFrameScreenGetDeviceID(displayId_.c_str(), deviceId);
    vora::CMMInitProfileForColorPatch(deviceId);
    vora::HideSystemUI();

    double linear[256];
    bool isLinear = true;
    for (int i = 0; i < 256; ++i) {
        linear[i] = i / 255.0;
        const uint16_t want = static_cast<uint16_t>(static_cast<long>(linear[i] * 65535.0 + 0.5));
        for (const double* saved : {savedR, savedG, savedB})
            if (static_cast<uint16_t>(static_cast<long>(saved[i] * 65535.0 + 0.5)) != want)
                isLinear = false;
    }
    if (!isLinear)
        vora::CMMSetVideoCardGamma(deviceName, linear, linear, linear);

    vora::CPCalibrationResultData data;
    colour native[4] = {};
    colour correlationTarget{};
    int32_t result = 0;
    try {
        result = runEngine(&data, native, &correlationTarget);
    } catch (const std::exception&) {
        // Whatever an engine let through ends this run as a failure; the screen is still put back.
        result = code(vora::kErrorGeneral);
        std::lock_guard<std::mutex> guard(lock_);
        stage_ = Stage::Finishing;
    }

    if (result != 0)
        vora::CMMSetVideoCardGamma(deviceName, savedR, savedG, savedB);
    vora::RestoreSystemUI();
    vora::CMMRestoreProfile();
    if (!library)
        doer_->hideColorPatch(true);
    doer_.reset();
    sendComplete(result, data, native, correlationTarget);
    std::lock_guard<std::mutex> guard(lock_);
    stage_ = Stage::Idle;
    return 0;
}

int32_t CalibrationThread::runEngine(vora::CPCalibrationResultData* data, colour native[4], colour* correlationTarget)
{
    const int32_t id = deviceID();
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (usesLibrary()) {
            // The old calibrator goes before the new one is made; a cancel never sees it half-gone.
            sequenceCalibrator_.reset();
            if (id == 305)
                setCorrelationMatrix();
            sequenceCalibrator_ = std::make_unique<MCHCalibrator>(serial_.c_str(), product_.c_str(), sensor_.handle, 2);
            sequenceCalibrator_->setDelegate(this);
            SetCalibrationTarget();
        }
        // A cancel before the engine started ends the run before it does anything.
        if (cancelPending_) {
            stage_ = Stage::Finishing;
            return code(TWCode::kCancelled);
        }
        stage_ = Stage::Engine;
    }
    int32_t result = 0;
    if (isSwing(id)) {
        result = g2Calibrator_.calibrate(serial_, product_, target_, threshold_, this, this);
    } else if (id == 304) {
        result = ifsCalibrator_.calibrate(serial_, product_, target_, threshold_, this, this);
    } else if (!isLibraryModel(product_)) {
        result = calibrator_.calibrate(serial_, product_, target_, threshold_, this);
    } else {
        result = mapLibraryResult(MCExecuteCalibration(sequenceCalibrator_->handle()));
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        stage_ = Stage::Finishing;
    }
    if (result != 0)
        return result;

    if (isSwing(id)) {
        *data = g2Calibrator_.getCalibrationResultData();
        g2Calibrator_.getNativeGamut(&native[0], &native[1], &native[2], &native[3]);
        *correlationTarget = g2Calibrator_.getCorrelationTarget();
    } else if (id == 304) {
        *data = ifsCalibrator_.getCalibrationResultData();
        ifsCalibrator_.getNativeGamut(&native[0], &native[1], &native[2], &native[3]);
        *correlationTarget = ifsCalibrator_.getCorrelationTarget();
    } else if (!isLibraryModel(product_)) {
        *data = calibrator_.getCalibrationResultData();
        calibrator_.getNativeGamut(&native[0], &native[1], &native[2], &native[3]);
    } else {
        MCCalibratorRef handle = sequenceCalibrator_->handle();
        MCCalibrationResult r{};
        MCGetCalibrationResult(handle, &r);
        data->usageTime = r.usageTime;
        data->brightnessStep = static_cast<int32_t>(r.brightnessStep);
        data->contrastStep = static_cast<int32_t>(r.contrastStep);
        data->gainR = r.gainR;
        data->gainG = r.gainG;
        data->gainB = r.gainB;
        data->gamutMatrix = matrixtmp<double>(r.emulationMatrix, 3, 3);
        colour* measured[5] = {&data->measuredRed, &data->measuredGreen, &data->measuredBlue, &data->measuredWhite,
                               &data->measuredBlack};
        const colour* from[5] = {&r.primaries.red, &r.primaries.green, &r.primaries.blue, &r.primaries.white,
                                 &r.primaries.black};
        for (int i = 0; i < 5; ++i) {
            *measured[i] = colour{};
            measured[i]->X = from[i]->X;
            measured[i]->Y = from[i]->Y;
            measured[i]->Z = from[i]->Z;
        }
        // Each table is read by its own size: a shorter green or blue table is never read past its end.
        const MCLUT* luts[3] = {r.lutR, r.lutG, r.lutB};
        std::vector<double>* out[3] = {&data->lutR, &data->lutG, &data->lutB};
        const unsigned long count = MCLUTGetSize(r.lutR);
        for (int c = 0; c < 3; ++c) {
            const double* values = MCLUTGetData(luts[c]);
            const unsigned long n = std::min(count, MCLUTGetSize(luts[c]));
            for (unsigned long i = 0; values && i < n; ++i)
                out[c]->push_back(values[i] == DXC_LUT_CLIPPED ? kLutMax : values[i]);
        }
        MCGetWhiteXYZAfterWhiteAdjustment(handle, &data->whiteAfterAdjustment);
        calibrator_.getNativeGamut(&native[0], &native[1], &native[2], &native[3]);
    }
    return 0;
}

int32_t CalibrationThread::mapLibraryResult(int32_t result)
{
    if (result >= 0)
        return 0;
    switch (result) {
    case MCCode::MonitorFailed: return code(TWCode::kMonitorFailure);
    case MCCode::SensorFailed: return code(TWCode::kSensorFailure);
    case MCCode::BadReading: return code(vora::kErrorGeneral);
    case MCCode::SensorBlind: return code(TWCode::kWhiteBlackTooClose);
    case MCCode::NoColourMatrix: return code(TWCode::kColourCalculation);
    case MCCode::InvalidArgument: return code(TWCode::kNotAccepted);
    case MCCode::Cancelled: return code(TWCode::kCancelled);
    default: return code(vora::kErrorGeneral);
    }
}

vora::CalibrationProgressPhase CalibrationThread::mapLibraryStep(MCProgress step, int32_t policy, int32_t blackType)
{
    const bool balance = policy == 2 || blackType == 2;
    switch (step) {
    case 1:
    case 2:
    case 3: return static_cast<vora::CalibrationProgressPhase>(step);
    case 6:
    case 7: return static_cast<vora::CalibrationProgressPhase>(step - 2);
    case 10:
    case 11:
    case 12:
    case 13: return static_cast<vora::CalibrationProgressPhase>(step - 4);
    case 14: return balance ? vora::CalibrationPhaseBlackBalanceBegin : vora::CalibrationPhaseBlackLevelBegin;
    case 15: return balance ? vora::CalibrationPhaseBlackBalanceEnd : vora::CalibrationPhaseBlackLevelEnd;
    default:
        if (step >= 16 && step <= 21)
            return static_cast<vora::CalibrationProgressPhase>(step - 2);
        return vora::CalibrationPhaseNone;
    }
}

void CalibrationThread::SetCalibrationTarget()
{
    if (!sequenceCalibrator_)
        return;
    MCCalibratorRef h = sequenceCalibrator_->handle();
    const vora::CPCalibrationTarget& t = target_;
    MCSetTargetPolicy(h, t.policy);
    MCBrightness brightness{};
    if (t.brightnessType == 2)
        brightness = {2, t.brightness};
    else if (t.brightnessType == 1)
        brightness = {1, 0.0};
    MCSetTargetBrightness(h, brightness);
    MCBlackLevel black{};
    if (t.blackType == 2) {
        black.type = 2;
        black.level = t.blackLevel;
        black.black = t.black;
    } else if (t.blackType == 1) {
        black.type = 1;
        black.level = t.blackLevel;
    }
    MCSetTargetBlackLevel(h, black);
    MCSetTargetWhite(h, t.white);
    const std::pair<int32_t, const std::vector<double>*> channels[3] = {
        {t.gammaTypeR, &t.trcR}, {t.gammaTypeG, &t.trcG}, {t.gammaTypeB, &t.trcB}};
    for (unsigned c = 0; c < 3; ++c) {
        const auto& [type, curve] = channels[c];
        if (type == 0)
            MCSetTargetGamma(h, c + 1, 1, 0.0, curve->data(), static_cast<unsigned>(curve->size()));
        else if (type == 1)
            MCSetTargetGamma(h, c + 1, 2, 0.0, nullptr, 0);
    }
    MCGamut gamut{t.red, t.green, t.blue};
    MCSetTargetGamut(h, gamut, t.gamutClipping == 1 ? 1 : 0);
    const MCHLGSystemGamma hlg{t.hlgSystemGammaEnabled ? t.hlgSystemGamma : -1};
    MCSetTargetHLGSystemGamma(h, &hlg);
    const MCHLGSystemGammaClipping clipping{t.hlgSystemGammaClipping == 1 ? 1 : 0};
    MCSetTargetHLGSystemGammaClipping(h, &clipping);
    const auto& hs = t.sixColorHueSaturation;
    MCSetAdvancedSettings6ColorHue(h, MC6ColorValue{hs[0].hue, hs[1].hue, hs[2].hue, hs[3].hue, hs[4].hue, hs[5].hue});
    MCSetAdvancedSettings6ColorSaturation(h, MC6ColorValue{hs[0].saturation, hs[1].saturation, hs[2].saturation,
                                                           hs[3].saturation, hs[4].saturation, hs[5].saturation});
    const int32_t* l = t.sixColorLightness;
    MCSetAdvancedSettings6ColorLightness(h, MC6ColorValue{l[0], l[1], l[2], l[3], l[4], l[5]});
}

bool CalibrationThread::onProgress(MCProgress step, const colour* patch, const colour* measured)
{
    const vora::CalibrationProgressPhase phase = mapLibraryStep(step, target_.policy, target_.blackType);
    if (phase == vora::CalibrationPhaseNone || !patch || !measured)
        return progress(phase, 0, 0, colour{}, colour{});
    return progress(phase, 0, 0, *patch, *measured);
}

bool CalibrationThread::checkBrightnessPrecision(double target, double measured)
{
    if (target > 300.0)
        return std::fabs(target - measured) / target < 0.01;
    return std::fabs(target - measured) < threshold_.brightnessTolerance;
}

bool CalibrationThread::checkWhitePrecision(colour target, colour measured)
{
    return calc_formulas::deltaE76(target, measured) < threshold_.whiteDeltaE;
}

bool CalibrationThread::checkBlackLevelPrecision(double target, double measured)
{
    return std::fabs(target - measured) < threshold_.blackLevelTolerance;
}

bool CalibrationThread::checkBlackBalancePrecision(colour target, colour measured)
{
    return calc_formulas::deltaE76(target, measured) < threshold_.blackBalanceDeltaE;
}

bool CalibrationThread::checkGamutPrecision(unsigned, colour target, colour measured)
{
    return calc_formulas::deltaE76(target, measured) < threshold_.gamutDeltaE;
}

bool CalibrationThread::checkGrayPrecision(unsigned tone, colour target, colour measured)
{
    const double limit = tone < 65 ? threshold_.grayDeltaELow : threshold_.grayDeltaEHigh;
    return calc_formulas::deltaE76(target, measured) < limit;
}

bool CalibrationThread::progress(vora::CalibrationProgressPhase phase, int a, int b, const colour& patch,
                                 const colour& measured)
{
    if (phase != vora::CalibrationPhaseNone)
        currentPhase_ = phase;
    applySensorCorrection(static_cast<vora::CalibrationProgressPhase>(currentPhase_));
    vora::FlexByteArray out;
    out.writeInt(currentPhase_);
    out.writeInt(a);
    out.writeInt(b);
    out.writeInt(packRGB(patch));
    try {
        writeXYZ(out, measured);
    } catch (const std::exception&) {
        // A value the fixed point cannot carry is reported as no reading.
        out.clear();
        out.writeInt(currentPhase_);
        out.writeInt(a);
        out.writeInt(b);
        out.writeInt(packRGB(patch));
        writeXYZ(out, colour{});
    }
    send("FlexTWCalibrationProgress", out.data(), static_cast<unsigned>(out.size()));
    return true;
}

int32_t CalibrationThread::applySensorCorrection(vora::CalibrationProgressPhase phase)
{
    void* h = sensor_.handle;
    const int32_t id = deviceID();
    int32_t kind = sensor_.correctionType;
    if (kind == 1 && (phase == vora::CalibrationPhaseGamutBegin || phase == vora::CalibrationPhaseMeasureBegin))
        kind = 0;
    const bool builtIn = isBuiltInOrSwing(id);
    const uint16_t revision = static_cast<uint16_t>(DxCtrlGetPanelRevision(serial_.c_str(), product_.c_str()));
    switch (kind) {
    case 0:
        if (builtIn)
            MDApplyPlainCorrection(h);
        else if (dxIsFailure(MDApplyEmissionCorrection(h, 0, product_.c_str(), revision)))
            MDApplyPlainCorrection(h);
        break;
    case 1:
        if (builtIn) {
            if (dxIsFailure(MDApply10DegCorrectionFor2DegCorrelatedMeasurement(h)))
                MDApplyPlainCorrection(h);
        } else if (dxIsFailure(MDApplyEmissionCorrection(h, 1, product_.c_str(), revision))) {
            MDApplyPlainCorrection(h);
        }
        break;
    case 3:
        MDApplyPlainCorrection(h);
        MDSetExCorrectionIndex(h, static_cast<uint32_t>(sensor_.exCorrectionIndex));
        break;
    default:
        if (builtIn) {
            if ((sensor_.correlationMatrixID != 0 || sensor_.correlationID != 0) &&
                dxIsFailure(MDApplyPlainCorrectionFor2DegCorrelatedMeasurement(h)))
                MDApplyPlainCorrection(h);
        } else {
            MDApplyPlainCorrection(h);
        }
        break;
    }
    return 0;
}

int32_t CalibrationThread::measureWhiteWithIFS(colour* white)
{
    return MeasureWhiteWithIFS(serial_, product_, doer_.get(), white);
}

int32_t CalibrationThread::showColorPatch(const colour* patch)
{
    if (!doer_ || !patch || !doer_->showColorPatch(*patch))
        return code(vora::kErrorGeneral);
    twqz::sim::wait(doer_->useHardwarePatch() ? 400 : 750);
    return 0;
}

int32_t CalibrationThread::measureXYZ(colour* result)
{
    if (!result)
        return code(TWCode::kSensorFailure);
    *result = colour{};
    // Any negative code is a reading that did not happen, the two tolerated codes included:
    // an engine must never go on with an unmeasured, zero colour.
    if (MDMeasureXYZ(sensor_.handle, result) < 0 || overflows(*result)) {
        *result = colour{};
        return code(TWCode::kSensorFailure);
    }
    twqz::sim::wait(10);
    return 0;
}

int32_t CalibrationThread::measureXYZ(colour patch, colour* result)
{
    if (!result)
        return code(vora::kErrorGeneral);
    *result = colour{};
    if (MDMeasureXYZWithPatch(sensor_.handle, patch, result) < 0 || overflows(*result)) {
        *result = colour{};
        return code(vora::kErrorGeneral);
    }
    return 0;
}

int32_t CalibrationThread::measureXYZ(colour* result, colour patch)
{
    if (!result)
        return code(TWCode::kSensorFailure);
    *result = colour{};
    if (MDMeasureXYZWithPatch(sensor_.handle, patch, result) < 0 || overflows(*result)) {
        *result = colour{};
        return code(TWCode::kSensorFailure);
    }
    twqz::sim::wait(10);
    return 0;
}

bool CalibrationThread::isJETISensor()
{
    const int32_t id = deviceID();
    return id == 155 || id == 158;
}

int32_t CalibrationThread::SetSync()
{
    if (!isJETISensor())
        return 0;
    return dxIsFailure(MDSetDeviceOptionValue(sensor_.handle, MD_OPT_SYNCSET, 0)) ? code(TWCode::kSensorFailure) : 0;
}

int32_t CalibrationThread::SetMeasurementTime(colour patch, int* time, std::vector<std::pair<double, double>> history,
                                              double luminance)
{
    if (!time || !isTimed(deviceID()))
        return 0;
    if (luminance == 0 && history.size() != 2)
        return 0;
    void* h = sensor_.handle;
    double estimate = 0;
    int32_t r = EstimateCurrentLuminance(serial_.c_str(), product_.c_str(), patch, history, luminance, &estimate);
    if (!dxIsFailure(r)) {
        const int32_t wanted = estimate > 4.0 ? 2000 : 5000;
        if (*time != wanted) {
            r = MDSetDeviceOptionValue(h, MD_OPT_MEASUREMENT_TIME, wanted);
            if (!dxIsFailure(r))
                *time = wanted;
        }
    }
    if (dxIsFailure(r)) {
        MDSetDeviceOptionValue(h, MD_OPT_MEASUREMENT_TIME, 5000);
        *time = 5000;
        return r == MCCode::MonitorFailed ? code(TWCode::kMonitorFailure) : code(TWCode::kSensorFailure);
    }
    return 0;
}

int32_t CalibrationThread::ResetMeasurementTime(int* time)
{
    if (!isTimed(deviceID()))
        return 0;
    if (dxIsFailure(MDSetDeviceOptionValue(sensor_.handle, MD_OPT_MEASUREMENT_TIME, 5000)))
        return code(TWCode::kSensorFailure);
    if (time)
        *time = 5000;
    return 0;
}

int32_t CalibrationThread::SaveMeasurementResult(double& luminance, std::vector<std::pair<double, double>>& history)
{
    if (!isTimed(deviceID()) || luminance == 0 || history.size() >= 2)
        return 0;
    double ratio = 0;
    if (dxIsFailure(GetBrightnessRatio(serial_.c_str(), product_.c_str(), &ratio)))
        return code(TWCode::kMonitorFailure);
    if (!history.empty() && ratio == history.front().first)
        return 0;
    double raw = 0;
    if (dxIsFailure(CalcRawLuminance(serial_.c_str(), product_.c_str(), luminance, &raw)))
        return 0;
    const bool first = history.empty();
    history.emplace_back(ratio, raw);
    if (first)
        luminance = raw;
    return 0;
}

int32_t CalibrationThread::BlackCancel()
{
    if (doer_)
        doer_->showColorPatch(colour{});
    twqz::sim::wait(1000);
    return dxIsFailure(MDUpdateBlackCancelParam(sensor_.handle)) ? code(TWCode::kSensorFailure) : 0;
}

int32_t CalibrationThread::setCorrelationMatrix()
{
    const int32_t r = MDApplyCorrelationMatrix(sensor_.handle, static_cast<uint32_t>(sensor_.correlationMatrixID));
    return dxIsFailure(r) ? code(TWCode::kSensorFailure) : 0;
}

int32_t CalibrationThread::setCorrelationData(bool keep9Points, const colour* white)
{
    if (!isSwing(deviceID()))
        return 0;
    void* h = sensor_.handle;
    const uint32_t id = static_cast<uint32_t>(sensor_.correlationID);
    const int32_t r = white ? MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(h, id, *white)
                            : MDApplyCorrelationCorrection(h, id);
    if (dxIsFailure(r))
        return code(TWCode::kSensorFailure);
    if (!keep9Points && dxIsFailure(MDClear9PointsCorrelationCorrection(h)))
        return code(TWCode::kSensorFailure);
    return 0;
}

int32_t CalibrationThread::prepareSensor()
{
    const int32_t id = deviceID();
    if (!isSwing(id) && id != 304)
        return 0;
    const char* s = serial_.c_str();
    const char* p = product_.c_str();
    void* h = sensor_.handle;
    try {
        // Only a sensor with an arm can take it out; for the front sensor the call would fail.
        if (MDHasArm(h))
            dxCheck(MDTakeOutArm(h));
        dxCheck(TWMonitorGenerateFillBlackColorPatch(serial_, product_));
        if (isSwing(id)) {
            dxCheck(DxCtrlSetBackLightState(s, p, 0));
            twqz::sim::wait(1000);
            dxCheck(MDCalibrate(h));
            dxCheck(DxCtrlSetBackLightState(s, p, 1));
            dxCheck(DxCtrlHideColorPatch(s, p));
            twqz::sim::wait(10000);
        } else {
            if (DxCtrlSupportedFlatfieldBrightImproveSetting(s, p))
                dxCheck(DxCtrlSetFlatfieldBrightImproveSetting(s, p, 0));
            setCorrelationMatrix();
        }
    } catch (const dxerror_exception&) {
        DxCtrlHideColorPatch(s, p);
        DxCtrlSetBackLightState(s, p, 1);
        return code(TWCode::kSensorFailure);
    }
    return 0;
}

int32_t CalibrationThread::storeSensor()
{
    const int32_t id = deviceID();
    const char* s = serial_.c_str();
    const char* p = product_.c_str();
    void* h = sensor_.handle;
    int32_t r = 0;
    if (isSwing(id)) {
        if (MDHasArm(h))
            r = MDTakeInArm(h);
    } else if (id == 304) {
        if (DxCtrlSupportedFlatfieldBrightImproveSetting(s, p))
            r = DxCtrlSetFlatfieldBrightImproveSettingDefault(s, p);
        if (!dxIsFailure(r) && MDHasArm(h))
            r = MDTakeInArm(h);
    }
    return dxIsFailure(r) ? code(TWCode::kSensorFailure) : 0;
}

void CalibrationThread::send(const char* name, const unsigned char* bytes, unsigned length)
{
    connection_.sendBytesAsync(name, bytes, length);
}

void CalibrationThread::sendComplete(int32_t result, const vora::CPCalibrationResultData& data, const colour native[4],
                                     const colour& correlationTarget)
{
    vora::FlexByteArray out;
    if (result == 0) {
        try {
            writeComplete(out, data, native, correlationTarget);
        } catch (const std::exception&) {
            // A value the message cannot carry: the run is reported failed rather than cut short.
            out.clear();
            result = code(vora::kErrorGeneral);
        }
    }
    if (result != 0)
        out.writeInt(result);
    send("FlexTWCalibrationComplete", out.data(), static_cast<unsigned>(out.size()));
}

void CalibrationThread::writeComplete(vora::FlexByteArray& out, const vora::CPCalibrationResultData& data,
                                      const colour native[4], const colour& correlationTarget)
{
    const char* s = serial_.c_str();
    const char* p = product_.c_str();
    const vora::CPCalibrationTarget& t = target_;
    out.writeInt(0);
    for (const colour* c :
         {&data.measuredRed, &data.measuredGreen, &data.measuredBlue, &data.measuredWhite, &data.measuredBlack})
        writeXYZ(out, *c);
    out.writeInt(data.brightnessStep);
    out.writeInt(data.contrastStep);
    for (const std::vector<double>* lut : {&data.lutR, &data.lutG, &data.lutB}) {
        out.writeInt(static_cast<int>(lut->size()));
        for (double v : *lut)
            out.writeDouble(lutValue(v), 9);
    }
    for (const auto& hs : t.sixColorHueSaturation)
        out.writeInt(hs.hue);
    for (const auto& hs : t.sixColorHueSaturation)
        out.writeInt(hs.saturation);
    out.writeDouble(data.gainR, 6);
    out.writeDouble(data.gainG, 6);
    out.writeDouble(data.gainB, 6);
    double matrix[9] = {};
    data.gamutMatrix.copyToArray(matrix, 9);
    for (double v : matrix)
        out.writeDouble(v, 6);
    if (DxCtrlSupported6ColorsLightness(s, p))
        for (int32_t v : t.sixColorLightness)
            out.writeInt(v);
    const uint64_t usage = static_cast<uint64_t>(data.usageTime);
    out.writeInt(static_cast<int>(static_cast<uint32_t>(usage)));
    out.writeInt(static_cast<int>(static_cast<uint32_t>(usage >> 32)));
    writeXYZ(out, correlationTarget);
    writeXYZ(out, data.whiteAfterAdjustment);
    if (t.measureSelfCorrectionTarget) {
        out.writeDouble(data.selfCorrectionTarget.X / 10000.0, 6);
        out.writeDouble(data.selfCorrectionTarget.Y / 10000.0, 6);
        out.writeDouble(data.selfCorrectionTarget.Z / 10000.0, 6);
    }
    out.writeInt(data.backLightLightingTime);
    out.writeString(product_);
    // Up to three characters from the sixth; a short serial gives what there is.
    out.writeString(serial_.size() > 5 ? serial_.substr(5, 3) : std::string());
    out.writeInt(static_cast<int>(static_cast<uint32_t>(usage)));
    for (int i = 0; i < 4; ++i)
        writeXy(out, native[i]);
    PrimaryColours rgbw{};
    DxCtrlGetRGBWChromaticities(s, p, &rgbw);
    for (const colour* c : {&rgbw.red, &rgbw.green, &rgbw.blue, &rgbw.white})
        writeXy(out, *c);
    double maxCandela = 0;
    if (DxCtrlSupportedMaxCandela(s, p))
        DxCtrlGetMaxCandela(s, p, &maxCandela);
    out.writeDouble(maxCandela, 6);
    if (t.brightnessType == 0) {
        out.writeString("Max");
    } else if (t.brightnessType == 1) {
        out.writeString("Min");
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "%f\n", t.brightness);
        out.writeString(text);
    }
    out.writeDouble(data.measuredWhite.Y, 6);
    out.writeInt(deviceID());
    int32_t usageEach[10] = {};
    if (DxCtrlFSSupportedUsageTimeEachBrightness(s, p))
        DxCtrlFSGetUsageTimeEachBrightness(s, p, usageEach);
    for (int32_t v : usageEach)
        out.writeInt(v);
    double candela = 0;
    int32_t second = 0;
    if (DxCtrlSupportedCandela(s, p))
        DxCtrlGetCandela(s, p, &candela, &second);
    out.writeDouble(candela, 6);
    uint16_t dimmer = 0;
    if (DxCtrlSupportedDimmerOut(s, p))
        DxCtrlGetDimmerOut(s, p, &dimmer);
    out.writeInt(dimmer);
    double temperature = 0, otherTemperature = 0;
    if (DxCtrlSupportedTemperature(s, p, 0x100))
        DxCtrlGetTemperature(s, p, 0x100, &temperature);
    if (DxCtrlSupportedTemperature(s, p, 0))
        DxCtrlGetTemperature(s, p, 0, &temperature);
    if (DxCtrlSupportedTemperature(s, p, 0xFE00))
        DxCtrlGetTemperature(s, p, 0xFE00, &otherTemperature);
    out.writeDouble(temperature, 6);
    out.writeDouble(otherTemperature, 6);
    int32_t lighting = 0;
    if (DxCtrlSupportedBackLightLightingTime(s, p))
        DxCtrlGetBackLightLightingTime(s, p, &lighting);
    out.writeInt(lighting);
}
