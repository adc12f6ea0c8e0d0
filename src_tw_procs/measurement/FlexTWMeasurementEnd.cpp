/*
 * Lets the owning connection join its run, which frees the job for the next start.
 */
#include "measurement/FlexTWMeasurementEnd.h"

#include "measurement/MeasurementProc.h"

bool FlexTWMeasurementEnd::operator()(void* mediator, const unsigned char*, unsigned long)
{
    g_measurementThread.end(mediator);
    return 0;
}
