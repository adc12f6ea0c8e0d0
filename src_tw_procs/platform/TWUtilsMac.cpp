/*
 * Gives the command handlers bool functions, mostly by turning the lower tier's one-byte results
 * into true or false. The lock shared with the other product is kept here: TW_LockMonotintPro()
 * leaves the open semaphore in g_UniSem, and TW_UnlockMonotintPro() posts and closes it, both
 * under g_uniSemMutex. A successful lock therefore needs a later unlock before the next lock can
 * succeed.
 */
#include "platform/TWUtilsMac.h"

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <syslog.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "TWProcsConfig.h"
#include "clock/Clock.h"
#include "platform/libtwutil.h"

namespace {

// sem_open() returns SEM_FAILED only on failure, so it can mark "nothing held" without clashing
// with a real semaphore.
sem_t* const kNoSemaphore = SEM_FAILED;
// The other product's semaphore while this process holds it.
sem_t* g_UniSem = kNoSemaphore;
// Lock and unlock come from the command threads of several connections.
std::mutex g_uniSemMutex;

} // namespace

extern "C" {

bool TerminateTW5Agent(void) { return TWUTIL_TerminateTW5Agent() != 0; }
bool CheckTintwiseIsRunning(void) { return TWUTIL_CheckTintwiseIsRunning() != 0; }
bool Checki1ProfilerApplicationIsRunning(void) { return TWUTIL_Checki1ProfilerApplicationIsRunning() != 0; }
bool LaunchTintwiseDummy(void) { return TWUTIL_LaunchTintwiseDummy() != 0; }
bool TerminateTintwiseDummy(void) { return TWUTIL_TerminateTintwiseDummy() != 0; }
bool FTDIKextLoad(void) { return TWUTIL_FTDIKextLoad() != 0; }
bool FTDIKextUnload(void) { return TWUTIL_FTDIKextUnload() != 0; }

bool TW_SetLoginItem(bool add)
{
    const bool qz = TWProcsConfig::Inst()->getIsQZ();
    const char* name = qz ? "Tintwise QZ" : "Tintwise 6";
    const char* path = qz ? "/Applications/Tintwise QZ.app" : "/Applications/Tintwise 6.app";
    return TWUTIL_SetLoginItem(add, name, path) != 0;
}

bool TW_LockMonotintPro(void)
{
    std::lock_guard<std::mutex> guard(g_uniSemMutex);
    // The lock does not nest: a second call returns false while the first hold stays in force.
    if (!TWUTIL_IsRunningMonotintPro() || g_UniSem != kNoSemaphore)
        return false;
    const std::string name = twutil::otherProductSemaphoreName();
    // The initial value 1 makes a newly created semaphore free for one holder. When the name
    // exists already, sem_open() ignores both the mode and the value.
    sem_t* sem = ::sem_open(name.c_str(), O_CREAT, 0777, 1);
    if (sem == SEM_FAILED)
        return false;
    if (::sem_trywait(sem) == 0) {
        g_UniSem = sem;
        // This wait runs with g_uniSemMutex held, so a lock or unlock from another thread blocks
        // until it ends.
        twqz::clock::wait(5000);
        return true;
    }
    // Busy: the other product has it, and this process holds nothing.
    ::sem_close(sem);
    twqz::clock::wait(1000);
    return false;
}

bool TW_UnlockMonotintPro(void)
{
    std::lock_guard<std::mutex> guard(g_uniSemMutex);
    if (g_UniSem == kNoSemaphore)
        return false;
    ::sem_post(g_UniSem);
    ::sem_close(g_UniSem);
    // The name stays: the other product opens the same semaphore.
    g_UniSem = kNoSemaphore;
    return true;
}

bool TW_IsMissionControlUsingSeparateWorkSpaces(void) { return TWUTIL_IsMissionControlUsingSeparateWorkSpaces() != 0; }

// Only one system version had the profile defect, and it is not this one.
bool TW_IsIccProfileDefectOS(void) { return false; }

bool TW_TerminateExistedCore(void)
{
    char buffer[4096];
    // readlink() adds no terminating zero, so the string is built from n. A completely filled
    // buffer may hold a cut path and is not used.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n > 0 && static_cast<size_t>(n) < sizeof buffer)
        twutil::signalSameExecutable(std::string(buffer, static_cast<size_t>(n)), ::getpid(), ::getuid(), SIGKILL);
    // True does not tell whether a process was found or signalled.
    return true;
}

bool TW_SetFilePermission(const char* path, const char* mode)
{
    if (!path || !mode)
        return false;
    const twutil::PermissionResult r = twutil::setFilePermission(path, mode, twutil::permissionFolders());
    if (r == twutil::PermissionRefusedPath)
        ::syslog(LOG_WARNING, "file permission refused (code %d): %s is not a file of the data folders", r, path);
    else if (r == twutil::PermissionBadMode)
        ::syslog(LOG_WARNING, "file permission refused (code %d): unreadable mode %s", r, mode);
    // PermissionFailed also gives false, but without a log line here.
    return r == twutil::PermissionChanged;
}

bool TW_NotifyAppStatus(unsigned int) { return false; }

} // extern "C"
