// What the last open of a semaphore object found, so a failed lock can be told apart.
#pragma once
#include <cstdint>

#include "dxlock/dxlock.h"

struct DetailError {
    uint32_t code = DXL_DETAIL_KEY_OR_SEMAPHORE;
};
