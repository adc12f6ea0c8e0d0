// Calibrator of the full calibration-mode sequence, with its emulation matrix, gray tones and result.
#pragma once

#include <memory>
#include <vector>

#include "MCCalibrator.h"

class MCCalibrationModeCalibrator : public MCCalibrator {
public:
    MCCalibrationModeCalibrator(const char* serial, const char* product, void* sensor, unsigned flags);
    ~MCCalibrationModeCalibrator() override;

    std::vector<unsigned> grayBalanceTones() const override { return grayBalanceTones_; }
    matrixtmp<double> emulationMatrix() const override { return emulationMatrix_; }
    void setEmulationMatrix(const matrixtmp<double>& m) override { emulationMatrix_ = m; }
    void setGrayBalanceTones(const unsigned* tones, unsigned count) override;
    void setMinimumAdjustBrightness(double v) override { minimumAdjustBrightness_ = v; }
    double minimumAdjustBrightness() const override { return minimumAdjustBrightness_; }
    DxError calibrate() override;

    // Takes ownership; the earlier result's tables go back to the LUT manager first.
    void setResult(MCCalibrationResult* result);
    MCCalibrationResult* result() const { return result_.get(); }

private:
    matrixtmp<double> emulationMatrix_;
    std::vector<unsigned> grayBalanceTones_;
    double minimumAdjustBrightness_ = 0.0;
    // The tables stay with the LUT manager when the calibrator goes, so callers' copies stay readable.
    std::unique_ptr<MCCalibrationResult> result_;
};
