// The exported DXL functions over the process's one lock controller.
#include "dxlock/dxlock.h"

#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "CLockControl.h"
#include "LockName.h"

namespace {

// Guards the g_control pointer only; calls into the controller run without it.
std::mutex g_controlMutex;
std::shared_ptr<CLockControl> g_control;

// Copies the pointer under the mutex, so a DXLRelease in another thread cannot destroy the
// controller while a call still uses it.
std::shared_ptr<CLockControl> control()
{
    std::lock_guard<std::mutex> lock(g_controlMutex);
    return g_control;
}

// The null tests come first because building a std::string from a null pointer is undefined.
bool safeNames(const char* a, const char* b) { return a && b && IsSafeLockName(a) && IsSafeLockName(b); }

int32_t mapDetail(const DetailError& detail)
{
    switch (detail.code) {
    case DXL_DETAIL_ALREADY_OPEN: return DXL_ERR_ALREADY_OPEN;
    case DXL_DETAIL_NO_LOCK_FILE: return DXL_ERR_NO_LOCK_FILE;
    default: return DXL_ERR_FAILED;
    }
}

// Runs one lock or unlock against the controller; failures inside become codes.
template <typename F>
int32_t withControl(const char* a, const char* b, F&& f)
{
    try {
        // A missing controller is reported before a bad name: without DXLInit even a null name
        // gives DXL_ERR_FAILED.
        auto c = control();
        if (!c)
            return DXL_ERR_FAILED;
        if (!safeNames(a, b))
            return DXL_ERR_BAD_NAME;
        return f(*c, std::string(a), std::string(b));
    } catch (const std::bad_alloc&) {
        // Keeps a failed allocation from unwinding into a C caller.
        return DXL_ERR_FAILED;
    }
}

} // namespace

extern "C" {

int32_t DXLVersion(void) { return 0x01000001; }

int32_t DXLInit(void)
{
    try {
        std::lock_guard<std::mutex> lock(g_controlMutex);
        // A repeated call keeps the present controller and counts nothing, so one DXLRelease
        // undoes any number of inits.
        if (!g_control)
            g_control = std::make_shared<CLockControl>();
        return DXL_OK;
    } catch (const std::bad_alloc&) {
        return DXL_ERR_FAILED;
    }
}

int32_t DXLRelease(void)
{
    // Declared outside the block so that a controller no other call still uses is destroyed after
    // the mutex is free.
    std::shared_ptr<CLockControl> old;
    {
        std::lock_guard<std::mutex> lock(g_controlMutex);
        if (!g_control)
            return DXL_ERR_FAILED;
        old.swap(g_control);
    }
    return DXL_OK; // old closes every semaphore object here
}

int32_t DXLLongProcLock(const char*, const char* a, const char* b)
{
    return withControl(a, b, [](CLockControl& c, const std::string& sa, const std::string& sb) {
        DetailError detail;
        const int r = c.LongProcLock(sa, sb, detail);
        if (r == -2)
            return DXL_ERR_LONG_HELD;
        if (r != 0)
            return mapDetail(detail);
        // The long lock, already held, bars newcomers through this interface, so the wait (1) is
        // for a short holder already in.
        if (c.ShortProcLock(sa, sb, 1, detail) == 0)
            return DXL_OK;
        // Without the short lock the long one must not stay held, or the pair would remain barred.
        c.LongProcUnLock(sa, sb);
        return mapDetail(detail);
    });
}

int32_t DXLLongProcUnlock(const char*, const char* a, const char* b)
{
    return withControl(a, b, [](CLockControl& c, const std::string& sa, const std::string& sb) {
        // Two statements, since a single && would skip the long unlock whenever the short one
        // failed.
        const bool shortOk = c.ShortProcUnLock(sa, sb);
        const bool longOk = c.LongProcUnLock(sa, sb);
        return shortOk && longOk ? DXL_OK : DXL_ERR_FAILED;
    });
}

int32_t DXLShortProcLock(const char*, const char* a, const char* b, signed char wait)
{
    return withControl(a, b, [wait](CLockControl& c, const std::string& sa, const std::string& sb) {
        DetailError detail;
        const int gate = c.LongProcLock(sa, sb, detail);
        if (gate == -2)
            return DXL_ERR_LONG_HELD;
        if (gate != 0)
            return mapDetail(detail);
        const int r = c.ShortProcLock(sa, sb, wait, detail);
        // The gate goes back whatever the outcome. During a wait it stays held, so other callers
        // meanwhile get DXL_ERR_LONG_HELD.
        c.LongProcUnLock(sa, sb);
        if (r == 0)
            return DXL_OK;
        if (r == -2)
            return DXL_ERR_SHORT_BUSY;
        return mapDetail(detail);
    });
}

int32_t DXLShortProcUnlock(const char*, const char* a, const char* b)
{
    return withControl(a, b, [](CLockControl& c, const std::string& sa, const std::string& sb) {
        return c.ShortProcUnLock(sa, sb) ? DXL_OK : DXL_ERR_FAILED;
    });
}

int32_t DXLOrderLock(const char*, const char* a, const char* b)
{
    return withControl(a, b, [](CLockControl& c, const std::string& sa, const std::string& sb) {
        DetailError detail;
        // Unlike the short lock, this does not take the long lock first.
        return c.OrderLock(sa, sb, detail) == 0 ? DXL_OK : mapDetail(detail);
    });
}

int32_t DXLOrderUnlock(const char*, const char* a, const char* b)
{
    return withControl(a, b, [](CLockControl& c, const std::string& sa, const std::string& sb) {
        return c.OrderUnLock(sa, sb) ? DXL_OK : DXL_ERR_FAILED;
    });
}

} // extern "C"
