// Calibrator of the standard-mode sequence, with its candela map and result.
#pragma once

#include <memory>
#include <vector>

#include "MCCalibrator.h"

class MCStandardModeCalibrator : public MCCalibrator {
public:
    MCStandardModeCalibrator(const char* serial, const char* product, void* sensor, unsigned flags);
    ~MCStandardModeCalibrator() override;

    // The brightness a standard mode is fitted to when the caller sets none, by model.
    static MCBrightness DefaultBrightness(const char* serial, const char* product);

    bool targetWhiteEnabled() const override { return false; }
    bool isMaxCandelaAdjusted() const override { return maxCandelaAdjusted_; }
    DxError calibrate() override;

    void setResult(MCStandardModeCalibrationResult* result) { result_.reset(result); }
    MCStandardModeCalibrationResult* result() const { return result_.get(); }
    void setMaxCandelaAdjusted(bool v) { maxCandelaAdjusted_ = v; }

    const std::vector<double>& candelaMapTarget() const { return candelaMapTarget_; }
    void setCandelaMapTarget(const double* ratios, unsigned count);
    void setCandelaMapResult(const std::vector<MCCandelaMapResult>& r) { candelaMapResult_ = r; }
    // With null entries: the number of entries into count. Otherwise count must
    // match and the entries are copied in measuring order.
    DxError getCandelaMapResult(MCCandelaMapResult* entries, unsigned* count) const;

private:
    std::unique_ptr<MCStandardModeCalibrationResult> result_;
    bool maxCandelaAdjusted_ = false;
    std::vector<double> candelaMapTarget_;
    std::vector<MCCandelaMapResult> candelaMapResult_;
};
