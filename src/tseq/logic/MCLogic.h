// Base of every calibration step: frames the step's work with progress reports and cancel checks.
#pragma once

#include "tseq/MCTypes.h"

class MCCalibrator;

namespace Logic {

class MCLogic {
public:
    MCLogic(MCProgress start, MCProgress end, bool cancellable) : start_(start), end_(end), cancellable_(cancellable) {}
    MCLogic(const MCLogic&) = delete;
    MCLogic& operator=(const MCLogic&) = delete;
    virtual ~MCLogic() = default;

    // Runs the step; failures leave as dxerror_exception.
    void exec(MCCalibrator* calibrator);

    MCProgress startProgress() const { return start_; }
    MCProgress endProgress() const { return end_; }
    bool isCancellable() const { return cancellable_; }

protected:
    virtual void doExec(MCCalibrator* calibrator) = 0;
    virtual bool isReportProgress() const { return true; }

private:
    void report(MCCalibrator* calibrator, MCProgress code);

    MCProgress start_;
    MCProgress end_;
    bool cancellable_;
};

} // namespace Logic
