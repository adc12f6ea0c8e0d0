// The process's measurement job: the worker thread's body and the measurement sequence's monitor and sensor side.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "calibrator/CalibrationParams.h"
#include "caljob/ConnectionHandle.h"
#include "huecalc/ColourRecords.h"
#include "measurement/MonitorMeasurementDelegateInterface.h"
#include "measurement/MonitorMeasurer.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class CommonDoerDelegate;

class MeasurementProc : public vora::ThreadDelegateInterface, public vora::MonitorMeasurementDelegateInterface {
public:
    // One request of the front end, as it arrives.
    struct Request {
        void* mediator = nullptr;
        ::SensorParams sensor;
        std::string serial, product;
        int32_t toneCurve[3] = {0, 0, 0}; // R, G, B; 1 = CIE L*
        int32_t policy = 0;
        std::string screenId;
        int32_t pqr = 0;
    };

    MeasurementProc();
    ~MeasurementProc() override;

    // Takes the request and starts the worker; false (nothing changed) while a run has not been ended,
    // unless that run has finished and its connection has ended (then it is joined here).
    bool start(const Request& request);
    // Joins the worker; a run not started, or another connection's, is nothing to end.
    void end(void* caller);
    // Asks the run to stop, when the caller's connection is the one that started it.
    void cancel(void* caller);
    // The process is stopping: a run under way is cancelled, whichever connection started it. It
    // does not wait; the worker is joined when the job goes.
    void stop();
    // The same, then waits up to boundMs for a run to end (cancelled again while it waits): the worker
    // must be done before the process exits. False when it is still running at the bound.
    bool stopAndWait(int boundMs);
    // The connection of that identity (ConnectionRegistry::idOf) has ended: a run it started is cancelled,
    // waited for up to boundMs and ended, so that the next connection's measurement is not refused.
    // Past the bound the run is ended by the next start once it has finished.
    void abandonedBy(std::uint64_t connection, int boundMs);

    int proc() override;

    void resetSixColors() override;
    void storeSixColors() override;
    void restoreSixColors() override;
    void storeBlackInsertion() override;
    void stopBlackInsertion() override;
    void restoreBlackInsertion() override;
    int preparebuiltinSensor() override;
    int storebuiltinSensor() override;
    int setInitialCorrelationData() override;
    int showColorPatch(const colour* patch) override;
    int applySensorCorrection() override;
    int measureXYZ(colour patch, colour* result) override;
    int measureWhiteWithIFS(colour* out) override;
    int recalcSensorCalibData() override;
    bool isReadjustGrayBalance() override;
    void getIsRecalcLStarLUT(bool* r, bool* g, bool* b) override;
    int getLut(int channel, double (*lut)[256]) override;
    int getLut(double (*r)[1024], double (*g)[1024], double (*b)[1024]) override;
    int setLut(int channel, double (*lut)[256]) override;
    int setLut(int channel, double (*lut)[1024]) override;
    int getEmulationMatrix(double (*matrix)[9]) override;
    bool getMeasurePQRFlag() override;
    void progress(vora::MeasurementProgressPhase phase) override;
    bool isJETISensor() override;
    int SetSync() override;
    bool support10bitColorPatch() override;

private:
    int32_t deviceID() const;
    int32_t presetMode() const;
    void sendComplete(int result);
    int recalcSwingSensor();

    Request request_;
    // The run's way back to the connection that asked for it; it drops what is sent after that ended.
    ConnectionHandle connection_;
    bool blackInsertionStored_ = false;
    int32_t blackInsertion_ = 0;
    int32_t hue_[6] = {}, saturation_[6] = {}, lightness_[6] = {};
    colour recalibrationWhite_;
    vora::MonitorMeasurer measurer_;
    std::unique_ptr<CommonDoerDelegate> doer_;

    std::mutex lock_;
    bool active_ = false; // from start() until end()
    // Set by the worker as its last step; not under lock_, which end() holds while it joins.
    std::atomic<bool> finished_{false};
    std::atomic<bool> running_{false}; // from just before the worker starts until its run is over
    vora::Thread thread_;
};

extern MeasurementProc g_measurementThread;
