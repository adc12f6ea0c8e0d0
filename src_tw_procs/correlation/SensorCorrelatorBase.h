// One handle of the outside correlation library, released with its owner, and its callbacks bound to a delegate.
#pragma once

#include <cstdint>

#include "correlation/SensorCorrelatorDelegate.h"

namespace vora::scal {

class SensorCorrelatorBase {
public:
    virtual ~SensorCorrelatorBase();
    SensorCorrelatorBase(const SensorCorrelatorBase&) = delete;
    SensorCorrelatorBase& operator=(const SensorCorrelatorBase&) = delete;

    // Null unbinds the callbacks.
    void setDelegate(SensorCorrelatorDelegate* delegate);
    int32_t handle() const { return handle_; }

protected:
    explicit SensorCorrelatorBase(int32_t handle) : handle_(handle) {}

private:
    static void progressCallback(unsigned correlator, int step, int total, void* user);
    static bool measureCallback(colour* out, void* user);
    static void valueCallback(SCALSensorValueType type, colour first, colour second, void* user);

    int32_t handle_ = 0;
};

} // namespace vora::scal
