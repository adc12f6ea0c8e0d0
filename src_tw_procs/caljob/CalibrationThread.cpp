#include "caljob/CalibrationThread.h"

#include <chrono>
#include <exception>
#include <thread>

#include "TWResultCodes.h"
#include "calibration/ColourFormulas.h"
#include "calibration/EstimateLuminance.h"
#include "caljob/CalibrationJobCodes.h"
#include "caljob/CalibrationMessages.h"
#include "caljob/CalibrationScreenState.h"
#include "caljob/ConnectionRegistry.h"
#include "calutils/CalibrationUtils.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "ovframe/OVFrame.h"
#include "patch/CommonDoerDelegate.h"
#include "tseq/MCInterface.h"
#include "tseq/MCResultCodes.h"
#include "twbase/dxerror_exception.h"
#include "vora/ColorManagement.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

using caljob::code;

namespace {
// How long a begin waits for a run whose connection has gone to finish its cancel: past its cut settle, a
// sequence-library run still rests 3.5 s in its monitor's restore (2 s, 0.5 s, and 1 s with the backlight back on).
const int kAbandonedWaitMs = 5000;
// How long a begin waits for the connection of a running run to be seen as ended after its front end dropped.
const int kDropNoticeMs = 500;
} // namespace

CalibrationThread g_calibrationThread;

CalibrationThread::CalibrationThread() = default;

CalibrationThread::~CalibrationThread()
{
    // Unloaded with a run under way: it ends at its next step rather than at its last.
    stop();
    // The engines are members: the worker must be gone before they are.
    std::lock_guard<std::mutex> serial(endLock_);
    thread_.end();
}

int32_t CalibrationThread::load(void* mediator, const SensorParams& sensor, const std::string& serial,
                                const std::string& product, const vora::CPCalibrationTarget& target,
                                const vora::CPCalibrationThreshold& threshold, const std::string& displayId)
{
    std::lock_guard<std::mutex> guard(lock_);
    return loadLocked(mediator, sensor, serial, product, target, threshold, displayId);
}

int32_t CalibrationThread::loadLocked(void* mediator, const SensorParams& sensor, const std::string& serial,
                                      const std::string& product, const vora::CPCalibrationTarget& target,
                                      const vora::CPCalibrationThreshold& threshold, const std::string& displayId)
{
    // A running or not yet ended run keeps its request: nothing here is touched under its thread.
    if (active_)
        return code(TWCode::kBusy);
    if (!CalibrationRequest::validTarget(target))
        return code(TWCode::kMonitorFailure);
    connection_ = ConnectionRegistry::handleFor(mediator);
    request_.sensor = sensor;
    request_.serial = serial;
    request_.product = product;
    request_.target = target;
    request_.threshold = threshold;
    request_.displayId = displayId;
    currentPhase_ = vora::CalibrationPhaseStart;
    return 0;
}

int32_t CalibrationThread::begin(void* mediator, const SensorParams& sensor, const std::string& serial,
                                 const std::string& product, const vora::CPCalibrationTarget& target,
                                 const vora::CPCalibrationThreshold& threshold, const std::string& displayId)
{
    waitForAbandonedRun();
    // Never waits for an end in progress: that end is joining the worker itself.
    std::unique_lock<std::mutex> ending(endLock_, std::try_to_lock);
    std::lock_guard<std::mutex> guard(lock_);
    if (ending.owns_lock())
        reclaimAbandonedLocked();
    const int32_t loaded = loadLocked(mediator, sensor, serial, product, target, threshold, displayId);
    if (loaded != 0)
        return loaded;
    stage_ = Stage::Preparing;
    cancelPending_ = false;
    stopRequested_ = false;
    if (!thread_.begin(this)) {
        stage_ = Stage::Idle;
        return code(vora::kErrorGeneral);
    }
    active_ = true;
    return 0;
}

void CalibrationThread::waitForAbandonedRun()
{
    // The connection of the run has ended and its cancel is under way beside this begin: a short wait
    // lets the next connection's run start instead of being refused. A front end that has just dropped
    // may not be seen as gone yet (its receive loop ends a moment after the peer closes), so a run whose
    // connection still lives is given kDropNoticeMs to turn out abandoned before it counts as busy.
    for (int waited = 0; waited < kAbandonedWaitMs; waited += 10) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!active_ || stage_ == Stage::Idle || (!connection_.ended() && waited >= kDropNoticeMs))
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void CalibrationThread::reclaimAbandonedLocked()
{
    // A run that finished after its connection ended (or whose connection ended after it finished)
    // will never be sent its end: without this join every later connection would be refused.
    if (!active_ || stage_ != Stage::Idle || !connection_.ended())
        return;
    // The worker's last step was setting Idle under this lock; it never takes it again, so the join is
    // immediate. From the worker itself the join is refused and the run stays active.
    if (thread_.end())
        active_ = false;
}

void CalibrationThread::cancel(void* caller)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!connection_.belongsTo(caller))
        return;
    stopLocked();
}

void CalibrationThread::stop()
{
    std::lock_guard<std::mutex> guard(lock_);
    stopLocked();
}

void CalibrationThread::stopLocked()
{
    if (stage_ == Stage::Preparing) {
        cancelPending_ = true;
        return;
    }
    // Only an engine inside its run is told: its flag would otherwise stop the next run.
    if (stage_ != Stage::Engine)
        return;
    stopRequested_ = true;
    engines_.cancel(request_);
}

bool CalibrationThread::stopAndWait(int boundMs)
{
    for (int waited = 0;; waited += 10) {
        stop();
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stage_ == Stage::Idle)
                return true;
        }
        if (waited >= boundMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void CalibrationThread::abandonedBy(std::uint64_t connection, int boundMs)
{
    if (connection == 0)
        return;
    // Only while the run is still that connection's: once it is joined, a begin of another connection
    // may already have started the next run, which must not be told.
    for (int waited = 0;; waited += 10) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!active_ || connection_.id() != connection)
                return;
            if (stage_ == Stage::Idle)
                break;
            stopLocked();
        }
        if (waited >= boundMs)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> serial(endLock_);
    std::lock_guard<std::mutex> guard(lock_);
    if (connection_.id() == connection)
        reclaimAbandonedLocked();
}

void CalibrationThread::end(void* caller)
{
    std::lock_guard<std::mutex> serial(endLock_);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!active_ || !connection_.belongsTo(caller))
            return;
    }
    // Joined without the run lock: the worker takes it on its way out.
    if (!thread_.end())
        return;
    std::lock_guard<std::mutex> guard(lock_);
    active_ = false;
}

int CalibrationThread::proc()
{
    CalibrationScreenState screen;
    screen.prepare(request_, connection_, doer_);

    vora::CPCalibrationResultData data;
    colour native[4] = {};
    colour correlationTarget{};
    int32_t result = 0;
    try {
        result = runEngine(&data, native, &correlationTarget);
    } catch (const std::exception&) {
        // Whatever an engine let through ends this run as a failure; the screen is still put back.
        result = code(vora::kErrorGeneral);
        std::lock_guard<std::mutex> guard(lock_);
        stage_ = Stage::Finishing;
    }

    screen.restore(request_, result != 0, doer_);
    sendComplete(result, data, native, correlationTarget);
    std::lock_guard<std::mutex> guard(lock_);
    stage_ = Stage::Idle;
    return 0;
}

int32_t CalibrationThread::runEngine(vora::CPCalibrationResultData* data, colour native[4], colour* correlationTarget)
{
    const int32_t id = request_.deviceID();
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (request_.usesLibrary()) {
            // The old calibrator goes before the new one is made; a cancel never sees it half-gone.
            engines_.dropLibraryCalibrator();
            if (id == 305)
                setCorrelationMatrix();
            engines_.makeLibraryCalibrator(request_, this);
        }
        // A cancel before the engine started ends the run before it does anything.
        if (cancelPending_) {
            stage_ = Stage::Finishing;
            return code(TWCode::kCancelled);
        }
        stage_ = Stage::Engine;
    }
    const int32_t result = engines_.calibrate(request_, id, this);
    {
        std::lock_guard<std::mutex> guard(lock_);
        stage_ = Stage::Finishing;
    }
    if (result != 0)
        return result;
    engines_.readResult(request_, id, data, native, correlationTarget);
    return 0;
}

void CalibrationThread::sendComplete(int32_t result, const vora::CPCalibrationResultData& data, const colour native[4],
                                     const colour& correlationTarget)
{
    vora::FlexByteArray out;
    CalibrationMessages::writeComplete(out, request_, result, data, native, correlationTarget);
    send("FlexTWCalibrationComplete", out.data(), static_cast<unsigned>(out.size()));
}
