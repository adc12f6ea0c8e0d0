// A light-booth job: brings one light box to a target luminance on its own worker, measured with a colour sensor.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "ConnectionJob.h"
#include "huecalc/ColourRecords.h"
#include "vora/FlexByteArray.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class LightBoothAdjustmentProc : public ConnectionJob, public vora::ThreadDelegateInterface {
public:
    // The tools run around a job's life (the USB serial driver's unload and load); tests put their own.
    struct DriverTools {
        bool (*unload)();
        bool (*load)();
    };
    // Null members bring the real tools back.
    static void setDriverTools(DriverTools tools);

    // Unloads the USB serial driver, so that the boxes on USB can be reached directly.
    explicit LightBoothAdjustmentProc(void* mediator);
    // Cancels and joins a worker still running, then loads the driver again.
    ~LightBoothAdjustmentProc() override;

    // Begin's arguments after the handle: sensor handle text, booth index, spare value, target
    // (cd/m2). Starts the worker. While any adjustment runs in the process, or when the worker
    // cannot start, it sends a failed Complete and starts nothing. False, with nothing sent, for a
    // request that came up short.
    bool begin(vora::FlexByteArray& args);
    // Waits for the worker to finish and joins it; at once when none runs.
    void end();
    // The next reading fails, and the tuner ends at its next round.
    void cancel();
    // Whether a worker has started and not yet sent its Complete.
    bool running() const { return running_; }

    int proc() override;

    // The Complete code for a tuner result.
    static uint32_t completeCode(int32_t tunerResult);
    // Whether a reading can be carried: X, Y and Z each at most 2147.483647 (6 decimals in an int32).
    static bool carried(const colour& c);
    // Held by a worker for its whole run and by a device list while it scans: both drive the
    // process-wide light-box table.
    static std::mutex& boxesLock();

private:
    static unsigned char MeasureXYZ(colour* c);
    static void DidBoothTuner(int32_t result);
    unsigned char measureXYZ(colour* c);
    // Sends the reading and the target; false when either cannot be carried.
    bool progress(const colour& c);
    void complete(int32_t result) { result_ = result; }
    void sendComplete(uint32_t code, const colour& last);

    // The job whose worker runs: the tuner's callbacks are process-wide, so one adjustment at a time.
    static std::atomic<LightBoothAdjustmentProc*> s_delegate_;

    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
    void* sensor_ = nullptr;
    int32_t boothIndex_ = -1;
    int32_t spare_ = -1; // kept, not used
    double target_ = 0.0;
    std::atomic<int32_t> result_{0};
    // Readings this run accepted: a run without one reports no stale reading of an earlier run.
    int accepted_ = 0;
    bool started_ = false;
    // Last: joined before anything the worker uses goes.
    vora::Thread thread_;
};
