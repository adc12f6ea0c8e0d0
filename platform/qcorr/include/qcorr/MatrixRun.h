// One matrix correlator: shows patches on its monitor, reads them with both sensors and fits the 3 x 3 matrix.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "huecalc/ColourRecords.h"
#include "qcorr/QCorr.h"

namespace twqz::qcorr {

class MatrixRun {
public:
    using Matrix = std::array<double, 9>; // row-major

    MatrixRun(std::int32_t handle, std::string serial, std::string product, void* builtinSensor);

    void setCallbacks(SCALProgressCallback progress, SCALMeasureCallback measure, SCALMeasurementValueCallback value,
                      void* user);
    // A result code; `results` holds four records afterwards (zeros unless the run finished).
    std::int32_t execute(std::int32_t level, double targetLuminance, SCALCorrelationResult* results);
    // Any thread; the request stays until a run has seen it.
    void cancel() { cancelRequested_ = true; }
    // SCAL_ERR_NO_DATA before a run finished.
    std::int32_t matrix(double* out) const;

    // The M minimising the sum of |M b - r|^2 over the pairs (builtin b, reference r); false when
    // the built-in readings do not span three dimensions or a value is not finite.
    static bool fit(const std::vector<std::array<double, 3>>& builtin,
                    const std::vector<std::array<double, 3>>& reference, Matrix& out);

private:
    struct Callbacks {
        SCALProgressCallback progress = nullptr;
        SCALMeasureCallback measure = nullptr;
        SCALMeasurementValueCallback value = nullptr;
        void* user = nullptr;
    };
    struct Reading {
        colour patch{};
        colour reference{};
        colour raw{};
    };

    bool stopRequested() const;
    // Shows, settles and reads one patch; a result code.
    std::int32_t readPatch(const Callbacks& cb, int step, double r, double g, double b, Reading& out);
    std::int32_t measureAll(const Callbacks& cb, std::int32_t level, std::vector<Reading>& readings);

    const std::int32_t handle_;
    const std::string serial_, product_;
    void* const builtin_;
    std::atomic<bool> cancelRequested_{false};
    std::atomic<bool> running_{false};
    mutable std::mutex mutex_;
    Callbacks callbacks_;
    bool hasMatrix_ = false;
    Matrix matrix_{};
};

} // namespace twqz::qcorr
