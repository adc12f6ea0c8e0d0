/*
 * Passes the caller on, so that only the run's own connection can cancel it.
 */
#include "measurement/FlexTWCancelMeasurement.h"

#include "measurement/MeasurementProc.h"

bool FlexTWCancelMeasurement::operator()(void* mediator, const unsigned char*, unsigned long)
{
    g_measurementThread.cancel(mediator);
    return 0;
}
