/*
 * Guards one monitor with the short lock from a successful startLock until destruction.
 * Construction takes no lock, so a caller has to call startLock and look at its result before
 * touching the monitor.
 */
#include "device/DxShortProcLocker.h"

#include "dxlock/dxlock.h"
#include "utils/Logger.h"

namespace tw::rizazoru::device {

namespace {

const char kLockApplication[] = "Tintwise";

bool succeeded(int32_t result) { return result >= 0 || result == DXL_ERR_TIMEOUT; }

} // namespace

DxShortProcLocker::DxShortProcLocker(const std::string& serial, const std::string& product)
    : serial_(serial), product_(product)
{
}

DxShortProcLocker::~DxShortProcLocker()
{
    // Without this test, a guard that was refused the lock would still ask for an unlock.
    if (!locked_)
        return;
    if (!succeeded(DXLShortProcUnlock(kLockApplication, serial_.c_str(), product_.c_str())))
        GetLogStream().warning() << product_ << "(" << serial_ << ") Unlock failed." << std::endl;
}

bool DxShortProcLocker::startLock()
{
    // Never waits: a monitor someone else works on is left for a later turn.
    locked_ = succeeded(DXLShortProcLock(kLockApplication, serial_.c_str(), product_.c_str(), 0));
    if (!locked_)
        GetLogStream().warning() << product_ << "(" << serial_ << ") Lock failed." << std::endl;
    return locked_;
}

} // namespace tw::rizazoru::device
