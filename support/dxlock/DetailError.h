// What the last open of a semaphore object found, so a failed lock can be told apart.
#pragma once
#include <cstdint>

struct DetailError {
    static constexpr uint32_t kOpened = 0;
    static constexpr uint32_t kKeyOrSemaphore = 0x80000001u; // also the value before every lock
    static constexpr uint32_t kAlreadyOpen = 0x80000002u;
    static constexpr uint32_t kNoLockFile = 0x80000003u;

    uint32_t code = kKeyOrSemaphore;
};
