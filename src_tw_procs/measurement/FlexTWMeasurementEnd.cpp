#include "measurement/FlexTWMeasurementEnd.h"

#include "measurement/MeasurementProc.h"

bool FlexTWMeasurementEnd::operator()(void*, const unsigned char*, unsigned long)
{
    g_measurementThread.end();
    return 0;
}
