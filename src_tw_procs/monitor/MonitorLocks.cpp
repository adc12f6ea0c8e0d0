/*
 * Locks or disables monitor functions and later brings them back to their remembered state. For
 * keys and glimmer sense, a backup call records the monitor's value as both backup and current;
 * the lock and disable calls then alter current only, and the unlock and restore calls consult the
 * backup. The backup therefore has to come first. Self-calibration and the temperature
 * compensations remember nothing and go straight to the library. The states live in one table
 * keyed by serial and product.
 */
#include "monitor/MonitorLocks.h"

#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

namespace {

// The timed key lock is missing when the library answers one of these.
bool noTimedKeyLock(int32_t r)
{
    // The results are signed while the error codes are compared as unsigned 32-bit values, hence
    // the casts.
    return static_cast<uint32_t>(r) == vora::kErrorGeneral || static_cast<uint32_t>(r) == vora::kErrorInvalidConnection;
}

const uint16_t kKeyLockTimeout = 120;
const double kSelfCalibrationStopMs = 10000;

} // namespace

MonitorLocks* MonitorLocks::GetInstance()
{
    // An object, not a leaked pointer: the plug-in can be unloaded, and its
    // statics go with it.
    static MonitorLocks instance;
    return &instance;
}

MonitorLocks::Key MonitorLocks::keyOf(const char* serial, const char* product)
{
    // A null name becomes an empty string, so null and "" share one entry and std::string is never
    // built from null.
    return Key(serial ? serial : "", product ? product : "");
}

MonitorLocks::State MonitorLocks::stateOf(const char* serial, const char* product)
{
    // Returns a copy taken under the lock, so callers can go on to slow library calls without
    // holding it. Looking up an unknown monitor adds no entry.
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = states_.find(keyOf(serial, product));
    return it == states_.end() ? State() : it->second;
}

void MonitorLocks::forgetAll()
{
    std::lock_guard<std::mutex> guard(mutex_);
    states_.clear();
}

// Applies one edit under the lock, creating an all-zero entry for a new monitor. edit is a plain
// function pointer, so its lambdas cannot capture and the value must travel as an argument.
void MonitorLocks::store(const char* serial, const char* product, void (*edit)(State&, int32_t), int32_t value)
{
    std::lock_guard<std::mutex> guard(mutex_);
    edit(states_[keyOf(serial, product)], value);
}

int32_t MonitorLocks::BackupOSDLockState(const char* serial, const char* product)
{
    // A read without a value leaves what was remembered as it was.
    DxCtrlKeyLockState state = 0;
    const int32_t r = DxCtrlGetKeyLockState(serial, product, &state);
    if (dxReadFailed(r))
        return dxReadResult(r);
    store(
        serial, product, [](State& st, int32_t v) { st.osdLockBackup = st.osdLockCurrent = v; }, state);
    return r;
}

// Prefers the timed lock and falls back to the plain key lock only when the library says the timed
// one is missing. Any other answer, success or failure, is returned as it is.
int32_t MonitorLocks::LockOSD(const char* serial, const char* product)
{
    int32_t r = DxCtrlSetTimeoutKeyLock(serial, product, kKeyLockTimeout);
    if (!noTimedKeyLock(r))
        return r;
    // Keys already known to be locked need no second write.
    if (stateOf(serial, product).osdLockCurrent != 0)
        return 0;
    r = DxCtrlSetKeyLockState(serial, product, 1);
    store(
        serial, product, [](State& st, int32_t) { st.osdLockCurrent = 1; }, 0);
    return r;
}

int32_t MonitorLocks::UnlockOSD(const char* serial, const char* product)
{
    // A timeout of 0 is the counterpart of the 120 set by LockOSD.
    int32_t r = DxCtrlSetTimeoutKeyLock(serial, product, 0);
    if (!noTimedKeyLock(r))
        return r;
    // Keys that were locked before the backup stay locked.
    if (stateOf(serial, product).osdLockBackup != 0)
        return 0;
    r = DxCtrlSetKeyLockState(serial, product, 0);
    store(
        serial, product, [](State& st, int32_t) { st.osdLockCurrent = st.osdLockBackup; }, 0);
    return r;
}

int32_t MonitorLocks::BackupGlimmerSenseState(const char* serial, const char* product)
{
    // A read without a value leaves what was remembered as it was.
    uint8_t value = 0;
    const int32_t r = DxCtrlGetGlimmerSense(serial, product, &value);
    if (dxReadFailed(r))
        return dxReadResult(r);
    store(
        serial, product,
        [](State& st, int32_t v) { st.glimmerSenseBackup = st.glimmerSenseCurrent = static_cast<uint8_t>(v); }, value);
    return r;
}

int32_t MonitorLocks::DisableGlimmerSense(const char* serial, const char* product)
{
    // Current is 0 when sensing was backed up as off, was already disabled here, or was never
    // backed up; in each case nothing is written.
    if (stateOf(serial, product).glimmerSenseCurrent == 0)
        return 0;
    int32_t r = DxCtrlSetGlimmerSense(serial, product, 0);
    store(
        serial, product, [](State& st, int32_t) { st.glimmerSenseCurrent = 0; }, 0);
    return r;
}

int32_t MonitorLocks::RestoreGlimmerSense(const char* serial, const char* product)
{
    // Only a backup of 1 is restored. For example, a backup reading 1 sets both fields to 1,
    // disabling drops current to 0, and this call writes 1 to the monitor and returns current to
    // 1.
    if (stateOf(serial, product).glimmerSenseBackup != 1)
        return 0;
    int32_t r = DxCtrlSetGlimmerSense(serial, product, 1);
    store(
        serial, product, [](State& st, int32_t) { st.glimmerSenseCurrent = st.glimmerSenseBackup; }, 0);
    return r;
}

int32_t MonitorLocks::LockSelfCalibration(const char* serial, const char* product)
{
    // The result of this read is not examined; with state starting at 0, a read that delivers
    // nothing goes straight on to the lock.
    DxCtrlSelfCalibrationState state = 0;
    DxCtrlGetSelfCalibrationState(serial, product, &state);
    if (state == 1) {
        DxCtrlSetSelfCalibrationState(serial, product, 0);
        // Blocks the caller, so a loop over several monitors waits once for each one that was
        // calibrating.
        twqz::clock::wait(kSelfCalibrationStopMs);
    }
    return DxCtrlLockSelfCalibration(serial, product, 2, 2);
}

int32_t MonitorLocks::UnlockSelfCalibration(const char* serial, const char* product)
{
    return DxCtrlUnlockSelfCalibration(serial, product, 2);
}

int32_t MonitorLocks::DisableFlatfieldTemperatureCompensation(const char* serial, const char* product)
{
    return DxCtrlSetFlatfieldTCStatus(serial, product, 0);
}

int32_t MonitorLocks::EnableFlatfieldTemperatureCompensation(const char* serial, const char* product)
{
    return DxCtrlSetFlatfieldTCStatus(serial, product, 1);
}

int32_t MonitorLocks::EnableFlatfieldAndGammaTemperatureCompensation(const char* serial, const char* product,
                                                                     unsigned waitMs)
{
    // Flatfield goes first; if gamma then fails, flatfield stays on and the wait is skipped.
    int32_t r = DxCtrlSetFlatfieldTCStatus(serial, product, 1);
    if (r != 0)
        return r;
    r = DxCtrlSetGammaTCStatus(serial, product, 1);
    if (r != 0)
        return r;
    twqz::clock::wait(waitMs);
    return 0;
}
