// What the automatic correlation library runs on: the simulated world's correlators, unless a test installed others.
#pragma once

#include <cstdint>
#include <memory>

#include "qcorr/QCorr.h"

namespace twqz::qcorr {

class CorrelatorBackend {
public:
    virtual ~CorrelatorBackend() = default;

    // The exported functions' work, their pointers checked; a handle or a result code.
    virtual std::int32_t create(const char* serial, const char* product, void* builtinSensor) = 0;
    virtual std::int32_t release(std::int32_t handle) = 0;
    virtual std::int32_t setCallback(std::int32_t handle, SCALProgressCallback progress, SCALMeasureCallback measure,
                                     SCALMeasurementValueCallback value, void* user) = 0;
    virtual std::int32_t execute(std::int32_t handle, std::int32_t level, double targetLuminance,
                                 SCALCorrelationResult* results) = 0;
    virtual std::int32_t cancel(std::int32_t handle) = 0;
    virtual std::int32_t matrix(std::int32_t handle, double* out) = 0;

    // The process's back end: the simulated world's unless a test installed another.
    static std::shared_ptr<CorrelatorBackend> current();
    // Replaces the process's back end (tests); nullptr brings the simulated one back.
    static void install(std::shared_ptr<CorrelatorBackend> backend);
};

} // namespace twqz::qcorr
