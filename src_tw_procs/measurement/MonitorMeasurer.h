// The measurement sequence: sensor preparation, position check, gray re-adjustment, primaries, L* LUTs.
#pragma once

#include <atomic>

#include "huecalc/ColourRecords.h"
#include "measurement/MonitorMeasurementDelegateInterface.h"

namespace vora {

class MonitorMeasurer {
public:
    MonitorMeasurer();

    // Runs the whole sequence with delegate; 0 or the plug-in's failure code. Whatever happens
    // the monitor's six colours, black insertion, sensor arm and correlation are put back.
    int measure(MonitorMeasurementDelegateInterface* delegate);
    // Asks a running sequence to stop at its next check; cleared when the sequence returns.
    void cancel() { cancel_ = true; }
    // Forgets a request that came while no sequence ran.
    void clearCancel() { cancel_ = false; }

    colour red() const { return red_; }
    colour green() const { return green_; }
    colour blue() const { return blue_; }
    colour white() const { return white_; }
    colour black() const { return black_; }
    colour whitePQR() const { return whitePQR_; }

private:
    void checkCancel();
    void show(const colour& patch);
    colour measureOnce(const colour& patch);
    void checkSensorPosition();
    void measureColors();
    void readjustGrayBalance();
    void recalcLStarLUT();
    void measureSelfCorrectionTarget();
    void writeLuts(double (*luts)[256]);

    colour red_, green_, blue_, white_, black_;
    std::atomic<bool> cancel_;
    MonitorMeasurementDelegateInterface* delegate_;
    colour whitePQR_;
};

} // namespace vora
