#include "caljob/FlexTWCancelCalibration.h"

#include "caljob/CalibrationThread.h"

bool FlexTWCancelCalibration::operator()(void*, const unsigned char*, unsigned long)
{
    g_calibrationThread.cancel();
    return 0;
}
