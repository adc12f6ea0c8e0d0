/*
 * Hands the end command to g_calibrationThread with the caller's mediator.
 */
#include "caljob/FlexTWCalibrationEnd.h"

#include "caljob/CalibrationThread.h"

bool FlexTWCalibrationEnd::operator()(void* mediator, const unsigned char*, unsigned long)
{
    g_calibrationThread.end(mediator);
    return 0;
}
