// Switches a monitor's keys, ambient sensing, self-calibration and uniformity compensation aside, remembering what to
// restore.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

class MonitorLocks {
public:
    // The process's one instance, created on first use and never deleted.
    static MonitorLocks* GetInstance();

    // Each returns the library's result, or 0 when there was nothing to do.
    int32_t BackupOSDLockState(const char* serial, const char* product);
    int32_t LockOSD(const char* serial, const char* product);
    int32_t UnlockOSD(const char* serial, const char* product);
    int32_t BackupGlimmerSenseState(const char* serial, const char* product);
    int32_t DisableGlimmerSense(const char* serial, const char* product);
    int32_t RestoreGlimmerSense(const char* serial, const char* product);
    // Stops a running self-calibration (then waits 10 s) before locking it.
    int32_t LockSelfCalibration(const char* serial, const char* product);
    int32_t UnlockSelfCalibration(const char* serial, const char* product);
    int32_t DisableFlatfieldTemperatureCompensation(const char* serial, const char* product);
    int32_t EnableFlatfieldTemperatureCompensation(const char* serial, const char* product);
    // Both compensations on, then waits waitMs.
    int32_t EnableFlatfieldAndGammaTemperatureCompensation(const char* serial, const char* product, unsigned waitMs);

    // The states remembered for one monitor (all 0 for one never seen).
    struct State {
        int32_t osdLockBackup = 0;
        int32_t osdLockCurrent = 0;
        uint8_t glimmerSenseBackup = 0;
        uint8_t glimmerSenseCurrent = 0;
    };
    State stateOf(const char* serial, const char* product);
    // For tests: forgets every monitor's states.
    void forgetAll();

private:
    MonitorLocks() {}

    typedef std::pair<std::string, std::string> Key;
    static Key keyOf(const char* serial, const char* product);
    void store(const char* serial, const char* product, void (*edit)(State&, int32_t), int32_t value);

    // Kept per monitor, so restoring one monitor never writes another's state. The
    // lock guards the table only; no library call runs under it.
    std::mutex mutex_;
    std::map<Key, State> states_;
};
