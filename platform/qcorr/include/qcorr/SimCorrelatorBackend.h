// The automatic correlation library in the simulated world: a table of correlators under the world's journal.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "qcorr/CorrelatorBackend.h"
#include "qcorr/MatrixRun.h"

namespace twqz::qcorr {

class SimCorrelatorBackend : public CorrelatorBackend {
public:
    std::int32_t create(const char* serial, const char* product, void* builtinSensor) override;
    std::int32_t release(std::int32_t handle) override;
    std::int32_t setCallback(std::int32_t handle, SCALProgressCallback progress, SCALMeasureCallback measure,
                             SCALMeasurementValueCallback value, void* user) override;
    std::int32_t execute(std::int32_t handle, std::int32_t level, double targetLuminance,
                         SCALCorrelationResult* results) override;
    std::int32_t cancel(std::int32_t handle) override;
    std::int32_t matrix(std::int32_t handle, double* out) override;

private:
    // Null for an unknown handle. A run keeps its correlator while a release takes it out of the table.
    std::shared_ptr<MatrixRun> find(std::int32_t handle);

    std::mutex mutex_;
    std::int32_t next_ = 1;
    std::map<std::int32_t, std::shared_ptr<MatrixRun>> runs_;
};

} // namespace twqz::qcorr
