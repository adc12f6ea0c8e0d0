// What the outside matrix correlator asks of the job that runs it: progress, each reference reading, and the values.
#pragma once

#include "huecalc/ColourRecords.h"
#include "qcorr/QCorr.h"

namespace vora::scal {

class SensorCorrelatorDelegate {
public:
    virtual void onProgress(unsigned correlator, int step, int total) = 0;
    // One reading of the reference sensor; false fails the run.
    virtual bool onMeasure(colour* out) = 0;
    virtual void onMeasurementValue(SCALSensorValueType, colour, colour) {}

protected:
    // Not deleted through this interface: the job owns itself.
    ~SensorCorrelatorDelegate() = default;
};

} // namespace vora::scal
