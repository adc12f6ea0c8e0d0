#include "MCCalibrationModeCalibrator.h"

#include "MCLUTRefManager.h"
#include "MCResultCodes.h"
#include "logic/MCColourArithmetic.h"

MCCalibrationModeCalibrator::MCCalibrationModeCalibrator(const char* serial, const char* product, void* sensor,
                                                         unsigned flags)
    : MCCalibrator(serial, product, sensor, flags), emulationMatrix_(IdentityMatrix())
{
}

MCCalibrationModeCalibrator::~MCCalibrationModeCalibrator() = default;

void MCCalibrationModeCalibrator::setGrayBalanceTones(const unsigned* tones, unsigned count)
{
    grayBalanceTones_.clear();
    if (tones && count != 0)
        grayBalanceTones_.assign(tones, tones + count);
}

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
    // The step sequence is not built into this calibrator yet.
    return MCCode::Unexpected;
}
