#include "caldata/CALDataShortLock.h"

#include "dxlock/dxlock.h"
#include "session/SessionLocks.h"

namespace {
const char kApp[] = "Tintwise";
}

CALDataShortLock::CALDataShortLock(bool wanted, const std::string& serial, const std::string& product)
    : serial_(serial), product_(product)
{
    if (!wanted)
        return;
    SessionLocks::instance().ensureInitialised();
    result_ = DXLShortProcLock(kApp, serial_.c_str(), product_.c_str(), 0);
    taken_ = result_ == DXL_OK;
}

CALDataShortLock::~CALDataShortLock()
{
    // A lock held by someone else (another program's long lock, a busy short lock) is theirs to give back.
    if (taken_)
        DXLShortProcUnlock(kApp, serial_.c_str(), product_.c_str());
}
