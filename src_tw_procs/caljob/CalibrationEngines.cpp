/*
 * Runs a calibration on one of four engines and hides their differences from the job. The sensor's
 * ID picks the engine first, and the monitor's product decides only when the ID does not. A
 * library run needs makeLibraryCalibrator beforehand, because calibrate and readResult take that
 * object's handle without a check; the other three engines are plain members. calibrate records
 * which engine it enters, and cancel uses that record. After a run, readResult copies the engine's
 * own record into the common one, and the two map functions turn library codes and steps into the
 * job's.
 */
#include "caljob/CalibrationEngines.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "caljob/CalibrationJobCodes.h"
#include "caljob/CalibrationMessages.h"
#include "caljob/CalibrationServices.h"
#include "dxc/DxCtrl.h"
#include "tseq/MCInterface.h"

using caljob::code;

// The order of the tests matters: sensor 304 on an RK119 gives FrontSensor, although the product
// alone would give Library. Sensor 305 has no case here, so it goes by product like an external
// sensor.
CalibrationEngines::Engine CalibrationEngines::engineFor(int32_t id, const CalibrationRequest& request)
{
    if (CalibrationRequest::isSwing(id))
        return Engine::Swing;
    if (id == 304)
        return Engine::FrontSensor;
    return request.libraryModel() ? Engine::Library : Engine::InHouse;
}

void CalibrationEngines::dropLibraryCalibrator() { sequenceCalibrator_.reset(); }

// The assignment builds the new calibrator before it destroys the old one, so a caller that needs
// the old one gone first calls dropLibraryCalibrator. The target goes in last because
// setLibraryTarget returns silently while there is no calibrator.
void CalibrationEngines::makeLibraryCalibrator(const CalibrationRequest& request, MCHCalibratorDelegate* delegate)
{
    sequenceCalibrator_ =
        std::make_unique<MCHCalibrator>(request.serial.c_str(), request.product.c_str(), request.sensor.handle, 2);
    sequenceCalibrator_->setDelegate(delegate);
    setLibraryTarget(request.target);
}

void CalibrationEngines::cancel(const CalibrationRequest& request)
{
    // A value of -1 means that no run has started, and only then is the engine worked out from the
    // request. The value is not reset after a run, so it keeps naming the last engine.
    const int started = started_.load();
    switch (started >= 0 ? static_cast<Engine>(started) : engineFor(request.deviceID(), request)) {
    case Engine::Swing: g2Calibrator_.cancel(); break;
    case Engine::FrontSensor: ifsCalibrator_.cancel(); break;
    case Engine::Library:
        // There is nothing to stop between dropLibraryCalibrator and the next
        // makeLibraryCalibrator.
        if (sequenceCalibrator_)
            MCCancelCalibration(sequenceCalibrator_->handle());
        break;
    case Engine::InHouse: calibrator_.cancel(); break;
    }
}

int32_t CalibrationEngines::calibrate(const CalibrationRequest& request, int32_t id, CalibrationServices* services)
{
    const std::string& s = request.serial;
    const std::string& p = request.product;
    const Engine engine = engineFor(id, request);
    // Stored before the engine is entered, so that a cancel arriving during the run finds it.
    started_.store(static_cast<int>(engine));
    switch (engine) {
    case Engine::Swing: return g2Calibrator_.calibrate(s, p, request.target, request.threshold, services, services);
    case Engine::FrontSensor:
        return ifsCalibrator_.calibrate(s, p, request.target, request.threshold, services, services);
    case Engine::InHouse: return calibrator_.calibrate(s, p, request.target, request.threshold, services);
    case Engine::Library: break;
    }
    // The target is not passed here, unlike in the calls above: the library calibrator received it
    // when it was made. A target changed since then would have no effect on this run.
    return mapLibraryResult(MCExecuteCalibration(sequenceCalibrator_->handle()));
}

void CalibrationEngines::readResult(const CalibrationRequest& request, int32_t id, vora::CPCalibrationResultData* data,
                                    colour native[4], colour* correlationTarget)
{
    // The engine is chosen again from id and not from started_, so the caller must pass the same
    // id and request as it gave to calibrate.
    switch (engineFor(id, request)) {
    case Engine::Swing:
        *data = g2Calibrator_.getCalibrationResultData();
        g2Calibrator_.getNativeGamut(&native[0], &native[1], &native[2], &native[3]);
        *correlationTarget = g2Calibrator_.getCorrelationTarget();
        return;
    case Engine::FrontSensor:
        *data = ifsCalibrator_.getCalibrationResultData();
        ifsCalibrator_.getNativeGamut(&native[0], &native[1], &native[2], &native[3]);
        *correlationTarget = ifsCalibrator_.getCorrelationTarget();
        return;
    // This branch and the library one leave correlationTarget untouched, so the caller's initial
    // value is what gets reported.
    case Engine::InHouse:
        *data = calibrator_.getCalibrationResultData();
        calibrator_.getNativeGamut(&native[0], &native[1], &native[2], &native[3]);
        return;
    case Engine::Library: break;
    }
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
    // The two arrays pair up by index, so both must keep the order red, green, blue, white, black.
    // Only X, Y and Z are taken over; the reset to colour{} clears whatever else the record held
    // from before.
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
    // The red table's size caps all three: with 256 red and 1024 green entries, green gives 256.
    const unsigned long count = MCLUTGetSize(r.lutR);
    for (int c = 0; c < 3; ++c) {
        const double* values = MCLUTGetData(luts[c]);
        const unsigned long n = std::min(count, MCLUTGetSize(luts[c]));
        // A null data pointer leaves that channel's table empty. The values are appended, so the
        // tables in data must be empty on entry or old entries would stay in front.
        for (unsigned long i = 0; values && i < n; ++i)
            out[c]->push_back(values[i] == DXC_LUT_CLIPPED ? CalibrationMessages::kLutMax : values[i]);
    }
    MCGetWhiteXYZAfterWhiteAdjustment(handle, &data->whiteAfterAdjustment);
    calibrator_.getNativeGamut(&native[0], &native[1], &native[2], &native[3]);
}

int32_t CalibrationEngines::mapLibraryResult(int32_t result)
{
    // Positive library codes count as success too: a result of 1 is reported as 0. Negative codes
    // without a case below become the general error.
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

// The library's numbering has gaps that the job's phases do not have, so each block of steps is
// shifted: 6 becomes 4, 10 becomes 6, 13 becomes 9, 16 becomes 14 and 21 becomes 19.
vora::CalibrationProgressPhase CalibrationEngines::mapLibraryStep(MCProgress step, int32_t policy, int32_t blackType)
{
    // Steps 14 and 15 do not say which kind of black adjustment is running, so the target decides:
    // policy 2 or black type 2 makes it a balance, anything else a level.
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
    // Steps 4, 5, 8 and 9 and anything above 21 have no phase of their own; progress then keeps
    // the phase it last had.
    default:
        if (step >= 16 && step <= 21)
            return static_cast<vora::CalibrationProgressPhase>(step - 2);
        return vora::CalibrationPhaseNone;
    }
}

void CalibrationEngines::setLibraryTarget(const vora::CPCalibrationTarget& t)
{
    if (!sequenceCalibrator_)
        return;
    MCCalibratorRef h = sequenceCalibrator_->handle();
    MCSetTargetPolicy(h, t.policy);
    // Type 2 carries its value and type 1 needs none. For any other type the zero-initialised
    // record goes to the library as it is.
    MCBrightness brightness{};
    if (t.brightnessType == 2)
        brightness = {2, t.brightness};
    else if (t.brightnessType == 1)
        brightness = {1, 0.0};
    MCSetTargetBrightness(h, brightness);
    // Type 2 takes both the level and the black colour, type 1 the level alone; other types send
    // zeros.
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
    // The library counts channels from 1, hence c + 1 for red, green and blue. Type 0 sends the
    // request's curve and type 1 sends none; for any other type no call is made, so the channel
    // keeps the gamma the library already has.
    for (unsigned c = 0; c < 3; ++c) {
        const auto& [type, curve] = channels[c];
        if (type == 0)
            MCSetTargetGamma(h, c + 1, 1, 0.0, curve->data(), static_cast<unsigned>(curve->size()));
        else if (type == 1)
            MCSetTargetGamma(h, c + 1, 2, 0.0, nullptr, 0);
    }
    MCGamut gamut{t.red, t.green, t.blue};
    MCSetTargetGamut(h, gamut, t.gamutClipping == 1 ? 1 : 0);
    // A disabled HLG system gamma is sent as -1 rather than left out, so the library gets a value
    // either way.
    const MCHLGSystemGamma hlg{t.hlgSystemGammaEnabled ? t.hlgSystemGamma : -1};
    MCSetTargetHLGSystemGamma(h, &hlg);
    const MCHLGSystemGammaClipping clipping{t.hlgSystemGammaClipping == 1 ? 1 : 0};
    MCSetTargetHLGSystemGammaClipping(h, &clipping);
    // Hue and saturation share one array of pairs while lightness has its own, and index i must
    // mean the same colour in both.
    const auto& hs = t.sixColorHueSaturation;
    MCSetAdvancedSettings6ColorHue(h, MC6ColorValue{hs[0].hue, hs[1].hue, hs[2].hue, hs[3].hue, hs[4].hue, hs[5].hue});
    MCSetAdvancedSettings6ColorSaturation(h, MC6ColorValue{hs[0].saturation, hs[1].saturation, hs[2].saturation,
                                                           hs[3].saturation, hs[4].saturation, hs[5].saturation});
    const int32_t* l = t.sixColorLightness;
    MCSetAdvancedSettings6ColorLightness(h, MC6ColorValue{l[0], l[1], l[2], l[3], l[4], l[5]});
}
