#include "FlexTWCalibrationEnd.h"

#include "CalibrationThread.h"

bool FlexTWCalibrationEnd::operator()(void*, const unsigned char*, unsigned long)
{
    g_calibrationThread.end();
    return 0;
}
