/*
 * Hands the cancel to g_calibrationThread with the caller's mediator.
 */
#include "caljob/FlexTWCancelCalibration.h"

#include "caljob/CalibrationThread.h"

bool FlexTWCancelCalibration::operator()(void* mediator, const unsigned char*, unsigned long)
{
    g_calibrationThread.cancel(mediator);
    return 0;
}
