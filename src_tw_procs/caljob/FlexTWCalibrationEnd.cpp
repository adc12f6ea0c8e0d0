#include "caljob/FlexTWCalibrationEnd.h"

#include "caljob/CalibrationThread.h"

bool FlexTWCalibrationEnd::operator()(void*, const unsigned char*, unsigned long)
{
    g_calibrationThread.end();
    return 0;
}
