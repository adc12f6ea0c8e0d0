/*
 * Builds the steps of the full calibration and keeps that mode's settings and result. calibrate()
 * makes one object per step, some from the target or the sensor's device id, and passes them in
 * working order to the base class's runSequence, which gives each step this calibrator to work on.
 * The result is owned here, but its look-up tables belong to the shared LUT manager and must be
 * released there by handle.
 */
#include "MCCalibrationModeCalibrator.h"

#include "MCLUTRefManager.h"
#include "logic/MCAdjustBrightness.h"
#include "logic/MCColourArithmetic.h"
#include "logic/MCFinishSensor.h"
#include "logic/MCInitSensor.h"
#include "logic/MCMeasurePrimaryColors.h"
#include "logic/cal/MCAdjustBlack.h"
#include "logic/cal/MCAdjustGamut.h"
#include "logic/cal/MCAdjustGray.h"
#include "logic/cal/MCAdjustWhite.h"
#include "logic/cal/MCCalFinishMonitor.h"
#include "logic/cal/MCCalInitMonitor.h"
#include "logic/cal/MCCalMeasureCalibratedColors.h"
#include "logic/cal/MCInitGain.h"
#include "tseq/MCResultCodes.h"

MCCalibrationModeCalibrator::MCCalibrationModeCalibrator(const char* serial, const char* product, void* sensor,
                                                         unsigned flags)
    : MCCalibrator(serial, product, sensor, flags), emulationMatrix_(IdentityMatrix())
{
}

MCCalibrationModeCalibrator::~MCCalibrationModeCalibrator() = default;

// The tones are copied, so the caller's array may go afterwards. Null or a count of 0 leaves the
// list empty.
void MCCalibrationModeCalibrator::setGrayBalanceTones(const unsigned* tones, unsigned count)
{
    grayBalanceTones_.clear();
    if (tones && count != 0)
        grayBalanceTones_.assign(tones, tones + count);
}

// Handles that callers copied from the earlier result become invalid here. Passing the pointer
// already held changes nothing, and null releases the tables and drops the result.
void MCCalibrationModeCalibrator::setResult(MCCalibrationResult* result)
{
    if (result_ && result_.get() != result) {
        MCLUTRefManager& luts = MCLUTRefManager::Inst();
        luts.release(result_->lutR);
        luts.release(result_->lutG);
        luts.release(result_->lutB);
    }
    if (result_.get() != result)
        result_.reset(result);
}

DxError MCCalibrationModeCalibrator::calibrate()
{
    const int32_t id = deviceID();
    const MCTarget& t = target();
    // Every step exists before the first runs.
    Logic::MCCalInitMonitor initMonitor;
    const auto initSensor = Logic::MCInitSensor::New(id);
    Logic::MCMeasurePrimaryColors primaries;
    Logic::MCInitGain gain;
    const auto brightness = Logic::MCAdjustBrightness::New(t.brightness);
    Logic::MCAdjustWhite white;
    const auto black = Logic::MCAdjustBlack::New(t.policy, t.blackLevel);
    Logic::MCAdjustGamut gamut;
    const auto gray = Logic::MCAdjustGray::New(serial(), product(), t.policy, t.gamma);
    Logic::MCCalMeasureCalibratedColors measure;
    const auto finishSensor = Logic::MCFinishSensor::New(id);
    Logic::MCCalFinishMonitor finishMonitor;

    // The lists hold bare pointers, so the locals above must live until this call returns. If
    // making a step throws, this point is not reached and neither list runs.
    return runSequence({&initMonitor, initSensor.get(), &primaries, &gain, brightness.get(), &white, black.get(),
                        &gamut, gray.get(), &measure},
                       {finishSensor.get(), &finishMonitor});
}
