#include "measurement/FlexTWCancelMeasurement.h"

#include "measurement/MeasurementProc.h"

bool FlexTWCancelMeasurement::operator()(void*, const unsigned char*, unsigned long)
{
    g_measurementThread.cancel();
    return 0;
}
