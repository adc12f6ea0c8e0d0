/*
 * Puts the Win32 lock, tick and sleep calls on one std::mutex and the program's replaceable clock,
 * so deadlines follow whichever clock is installed.
 */
#include "Win32Services.h"

#include <cmath>
#include <mutex>

#include "clock/Clock.h"

namespace {

std::mutex& processLock()
{
    static std::mutex* m = new std::mutex; // held across objects; never destroyed under one
    return *m;
}

} // namespace

HANDLE CreateMutex(void*, BOOL, const char*) { return &processLock(); }

DWORD WaitForSingleObject(HANDLE handle, DWORD)
{
    if (!handle)
        return WAIT_FAILED;
    // std::mutex is not recursive: a thread that holds the lock must release it before waiting
    // again.
    static_cast<std::mutex*>(handle)->lock();
    return WAIT_OBJECT_0;
}

BOOL ReleaseMutex(HANDLE handle)
{
    if (!handle)
        return 0;
    static_cast<std::mutex*>(handle)->unlock();
    return 1;
}

BOOL CloseHandle(HANDLE handle) { return handle ? 1 : 0; }

DWORD GetTickCount()
{
    const double ms = std::floor(twqz::clock::monotonicMs());
    // Goes through 64 bits because converting an oversized double straight to 32 bits is
    // undefined; 4294967297 ms becomes tick 1.
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms) & 0xFFFFFFFFu);
}

void Sleep(DWORD ms) { twqz::clock::wait(ms); }
