// Base of the validators: sensor preparation by kind, monitor settings around a measurement, patches, results.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "huecalc/ColourRecords.h"

class CommonDoerDelegate;

typedef int SensorCorrectionType;

class MonitorValidator {
public:
    // What a validation job hands every validator.
    struct Setup {
        std::string serial, product;
        void* sensor = nullptr; // open measurement-device handle
        SensorCorrectionType correctionType = 0;
        unsigned correlationIndex = 0;
        unsigned correlationMatrixIndex = 0;
        colour correlationWhite{}; // Y, x, y; a Y of 0 or less asks for a measured white
        unsigned extraCorrectionIndex = 0;
        int viewerX = 0, viewerY = 0;
        std::string screenId;
        std::vector<colour> patches;
    };

    // The display is the job's patch display and progress sender, not owned; null shows nothing.
    MonitorValidator(CommonDoerDelegate* display, Setup setup);
    virtual ~MonitorValidator();
    MonitorValidator(const MonitorValidator&) = delete;
    MonitorValidator& operator=(const MonitorValidator&) = delete;

    virtual bool setupViewer(unsigned* applicationId) = 0;
    virtual bool cleanupViewer(bool wait) = 0;
    virtual bool preparePatch() = 0;
    // One measurement: monitor and sensor prepared, the subclass's loop, both always put back.
    virtual bool measurePatches();
    // From the connection's thread while a measurement runs.
    virtual void cancelMeasurement();
    virtual void resetCancel();

    colour getReferenceWhite() const { return referenceWhite_; }
    const std::vector<colour>& getMeasuredValues() const { return measured_; }
    const std::vector<double>& getDeltaE76() const { return deltaE76_; }
    const std::vector<double>& getDeltaH76() const { return deltaH76_; }
    const std::vector<double>& getDeltaE94() const { return deltaE94_; }
    const std::vector<double>& getDeltaE2000() const { return deltaE2000_; }
    bool isCancelled() const { return cancel_; }
    // Null outputs are skipped; both are written whatever the monitor answered.
    void getUsageTime(unsigned* hours, int* second) const;

protected:
    virtual bool doMeasurePatches() = 0;
    // Shows the patch and waits for it to settle; false without a display.
    virtual bool showColorPatch(const colour& patch);
    virtual bool hideColorPatch();
    virtual void progress(int done, int total);

    // Throws the cancel request as a failure.
    void checkCancel() const;
    // Synchronises the two sensor kinds that need it before a white reading.
    int SetSync();

    // A reading the front end's fixed point (six decimals in 32 bits) cannot carry.
    static bool beyondFixedPoint(const colour& c);
    // Appends one measured patch and its four differences.
    void record(const colour& measured, double dE76, double dH76, double dE94, double dE2000);

    CommonDoerDelegate* display() const { return display_; }
    const Setup& setup() const { return setup_; }
    void* sensor() const { return setup_.sensor; }
    void setReferenceWhite(const colour& white) { referenceWhite_ = white; }

private:
    void initMonitor();
    void restoreMonitor();
    void prepareSensor(int deviceId);
    void applyPlainCorrectionByType();
    void calibrateSwingSensor();
    void iniSwingSensorV2();
    colour measureCorrelationRecalcWhite();

    CommonDoerDelegate* display_;
    Setup setup_;
    std::atomic<bool> cancel_{false};
    colour referenceWhite_{};
    std::vector<colour> measured_;
    std::vector<double> deltaE76_, deltaH76_, deltaE94_, deltaE2000_;
    int32_t savedBlackInsertion_ = 0;
};
