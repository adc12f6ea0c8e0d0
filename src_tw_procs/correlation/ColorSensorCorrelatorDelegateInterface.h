// What a built-in sensor correlator asks of the job that runs it: progress, and readying the reference sensor.
#pragma once

#include <cstdint>

namespace vora {

class ColorSensorCorrelatorDelegateInterface {
public:
    // False stops the correlation as cancelled.
    virtual bool progress(unsigned step, unsigned total) = 0;
    // Readies a reference sensor that needs it for its next reading; the correlator ignores the result.
    virtual int32_t SetSync() = 0;

protected:
    // Not deleted through this interface: the job owns itself.
    ~ColorSensorCorrelatorDelegateInterface() = default;
};

} // namespace vora
