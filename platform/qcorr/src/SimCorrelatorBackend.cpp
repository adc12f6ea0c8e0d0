/*
 * Keeps the simulated correlators in a table keyed by handle and runs each exported call under
 * sim::CallGuard, with the function's name and its arguments as text. create() adds a MatrixRun;
 * setCallback(), execute(), cancel() and matrix() look it up through find() and pass the work on;
 * release() drops it from the table. mutex_ covers the table alone, and a MatrixRun guards its own
 * state, so a cancel can reach a run that is still executing.
 */
#include "qcorr/SimCorrelatorBackend.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "meterhub/MeterHub.h"
#include "sim/CallGuard.h"

namespace twqz::qcorr {

namespace {

std::string text(std::int32_t handle) { return std::to_string(handle); }

} // namespace

std::shared_ptr<MatrixRun> SimCorrelatorBackend::find(std::int32_t handle)
{
    std::lock_guard<std::mutex> g(mutex_);
    auto it = runs_.find(handle);
    // The copied pointer outlives the lock, so the caller can use the run after another thread has
    // released the handle.
    return it == runs_.end() ? nullptr : it->second;
}

std::int32_t SimCorrelatorBackend::create(const char* serial, const char* product, void* builtinSensor)
{
    std::int32_t handle = 0;
    const std::int32_t code =
        sim::CallGuard::run("SCALCreateMatrixCorrelator", std::string(serial) + " " + product, [&](sim::World&) {
            // Only an open built-in sensor can be correlated.
            if (MDGetHIDHandle(builtinSensor) == nullptr)
                return SCAL_ERR_BAD_ARGUMENT;
            std::lock_guard<std::mutex> g(mutex_);
            // Handles wrap from INT32_MAX back to 1, never to 0, which means failure. After a wrap
            // the loop skips handles still in use.
            do {
                handle = next_;
                next_ = next_ == INT32_MAX ? 1 : next_ + 1;
            } while (runs_.count(handle));
            runs_[handle] = std::make_shared<MatrixRun>(handle, serial, product, builtinSensor);
            return SCAL_OK;
        });
    return code == SCAL_OK ? handle : 0;
}

std::int32_t SimCorrelatorBackend::release(std::int32_t handle)
{
    return sim::CallGuard::run("SCALReleaseCorrelator", text(handle), [&](sim::World&) {
        std::lock_guard<std::mutex> g(mutex_);
        // erase() returns the number removed: 1 for a known handle, 0 for an unknown or already
        // released one.
        return runs_.erase(handle) ? SCAL_OK : SCAL_ERR_BAD_ARGUMENT;
    });
}

std::int32_t SimCorrelatorBackend::setCallback(std::int32_t handle, SCALProgressCallback progress,
                                               SCALMeasureCallback measure, SCALMeasurementValueCallback value,
                                               void* user)
{
    return sim::CallGuard::run("SCALSetCallback", text(handle), [&](sim::World&) {
        std::shared_ptr<MatrixRun> run = find(handle);
        if (!run)
            return SCAL_ERR_BAD_ARGUMENT;
        run->setCallbacks(progress, measure, value, user);
        return SCAL_OK;
    });
}

std::int32_t SimCorrelatorBackend::execute(std::int32_t handle, std::int32_t level, double targetLuminance,
                                           SCALCorrelationResult* results)
{
    char args[64];
    std::snprintf(args, sizeof args, "%d %d %.1f", handle, level, targetLuminance);
    return sim::CallGuard::run("SCALExecuteAutomaticCorrelationForUserMode", args, [&](sim::World&) {
        // The table lock is already free again once find() returns; holding it through a run would
        // block the cancel.
        std::shared_ptr<MatrixRun> run = find(handle);
        return run ? run->execute(level, targetLuminance, results) : SCAL_ERR_BAD_ARGUMENT;
    });
}

std::int32_t SimCorrelatorBackend::cancel(std::int32_t handle)
{
    return sim::CallGuard::run("SCALCancelCorrelation", text(handle), [&](sim::World&) {
        std::shared_ptr<MatrixRun> run = find(handle);
        if (!run)
            return SCAL_ERR_BAD_ARGUMENT;
        run->cancel();
        return SCAL_OK;
    });
}

std::int32_t SimCorrelatorBackend::matrix(std::int32_t handle, double* out)
{
    return sim::CallGuard::run("SCALGetMatrixCorrelationData", text(handle), [&](sim::World&) {
        std::shared_ptr<MatrixRun> run = find(handle);
        return run ? run->matrix(out) : SCAL_ERR_BAD_ARGUMENT;
    });
}

} // namespace twqz::qcorr
