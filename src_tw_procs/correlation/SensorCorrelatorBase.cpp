/*
 * Releases a correlator handle when its owner is destroyed and turns the library's plain callbacks
 * into calls on a delegate, which travels as the user pointer.
 */
#include "correlation/SensorCorrelatorBase.h"

namespace vora::scal {

SensorCorrelatorBase::~SensorCorrelatorBase()
{
    if (handle_ != 0)
        SCALReleaseCorrelator(handle_);
    handle_ = 0;
}

void SensorCorrelatorBase::setDelegate(SensorCorrelatorDelegate* delegate)
{
    // The raw delegate pointer is handed over, so the delegate must live until it is unbound or
    // the handle is released.
    if (delegate)
        SCALSetCallback(handle_, &progressCallback, &measureCallback, &valueCallback, delegate);
    else
        SCALSetCallback(handle_, nullptr, nullptr, nullptr, nullptr);
}

void SensorCorrelatorBase::progressCallback(unsigned correlator, int step, int total, void* user)
{
    if (user)
        static_cast<SensorCorrelatorDelegate*>(user)->onProgress(correlator, step, total);
}

bool SensorCorrelatorBase::measureCallback(colour* out, void* user)
{
    return user ? static_cast<SensorCorrelatorDelegate*>(user)->onMeasure(out) : false;
}

void SensorCorrelatorBase::valueCallback(SCALSensorValueType type, colour first, colour second, void* user)
{
    if (user)
        static_cast<SensorCorrelatorDelegate*>(user)->onMeasurementValue(type, first, second);
}

} // namespace vora::scal
