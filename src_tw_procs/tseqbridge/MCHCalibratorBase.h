// Owns one calibration-sequence library handle and registers a delegate's callbacks with it.
#pragma once

#include "tseq/MCInterface.h"

class MCHCalibratorDelegate;

class MCHCalibratorBase {
public:
    virtual ~MCHCalibratorBase();

    MCHCalibratorBase(const MCHCalibratorBase&) = delete;
    MCHCalibratorBase& operator=(const MCHCalibratorBase&) = delete;

    // Null clears every registration. The delegate is not owned and must outlive the runs.
    void setDelegate(MCHCalibratorDelegate* delegate);
    MCHCalibratorDelegate* delegate() const { return delegate_; }
    // Null when the library could not create the calibrator.
    MCCalibratorRef handle() const { return handle_; }

protected:
    explicit MCHCalibratorBase(MCCalibratorRef handle) : handle_(handle) {}

private:
    MCCalibratorRef handle_;
    MCHCalibratorDelegate* delegate_ = nullptr;
};
