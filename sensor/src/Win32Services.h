// The operating-system services the colorimeter class uses, under their Win32 names.
#pragma once

#include <cstdint>

using HANDLE = void*;
using DWORD = std::uint32_t;
using BOOL = int;

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD INFINITE = 0xFFFFFFFFu;

// The one process-wide lock every device object shares; the arguments are not consulted.
HANDLE CreateMutex(void* attributes, BOOL initialOwner, const char* name);
// Takes the lock, waiting as long as needed; WAIT_FAILED for a null handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);
BOOL ReleaseMutex(HANDLE handle);
// The lock outlives every handle on it: another object may hold it, so it is never destroyed.
BOOL CloseHandle(HANDLE handle);
// Milliseconds of a steady clock in 32 bits; compare two readings by their unsigned difference, which survives the
// wrap and a change of the system time.
DWORD GetTickCount();
// Sleeps on the system's wait (the world's clock in tests).
void Sleep(DWORD ms);
