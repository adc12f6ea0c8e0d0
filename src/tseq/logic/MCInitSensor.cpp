/*
 * Picks the sensor preparation by device id and holds the backlight and contrast helpers that the
 * preparations share. The plain preparation is the contrast check alone; the special ones run it
 * near their end, once the sensor is ready.
 */
#include "logic/MCInitSensor.h"

#include "MCCalibrator.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCInitIFSv3.h"
#include "logic/MCInitSSv2.h"
#include "logic/MCInitSwingSensor.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCSensorUtil.h"
#include "logic/MCStepUtil.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

std::unique_ptr<MCInitSensor> MCInitSensor::New(int32_t deviceID)
{
    switch (deviceID) {
    case MCBuiltInSensor::kIFSv3: return std::make_unique<MCInitIFSv3>();
    case MCBuiltInSensor::kSSv2: return std::make_unique<MCInitSSv2>();
    case MCBuiltInSensor::kSwingSensorHID:
    case MCBuiltInSensor::kSwingSensor: return std::make_unique<MCInitSwingSensor>();
    default: return std::make_unique<MCInitSensor>();
    }
}

void MCInitSensor::doExec(MCCalibrator* c) { checkPosition(c); }

void MCInitSensor::checkPosition(MCCalibrator* c)
{
    // The dark gray stands in for black where the sensor cannot read black.
    constexpr double kDarkGray = 0.12549;
    double darkY;
    if (MCSensorCanMeasureBlack(c, false)) {
        MCShowPatch(c, 0.0, 0.0, 0.0);
        c->measureOrThrow(&c->nativeXYZ().black, 1);
        darkY = c->nativeXYZ().black.Y;
    } else {
        MCShowPatch(c, kDarkGray, kDarkGray, kDarkGray);
        // The gray reading stays local: it is not the native black, so the calibrator's black
        // keeps what it held before.
        colour gray{};
        c->measureOrThrow(&gray, 1);
        darkY = gray.Y;
    }
    c->checkCancel();
    MCShowPatch(c, 1.0, 1.0, 1.0);
    // A white of 120 over a dark of 0.2 gives 119.8 and passes; a white of 9.5 gives 9.3 and
    // throws.
    c->measureOrThrow(&c->nativeXYZ().white, 1);
    // NaN never passes.
    if (!(c->nativeXYZ().white.Y - darkY >= 10.0))
        MCThrow(MCCode::SensorBlind);
}

void MCInitSensor::setBackLight(MCCalibrator* c, bool on)
{
    if (dxIsFailure(MCMonitorControl::current().setBackLightState(c->serial(), c->product(), on ? 1 : 0)))
        MCThrow(MCCode::MonitorFailed);
}

} // namespace Logic
