// The calibration job's result codes as its replies and messages carry them (signed 32-bit).
#pragma once

#include <cstdint>

#include "TWResultCodes.h"
#include "tseq/MCResultCodes.h"
#include "vora/ErrorCode.h"

namespace caljob {

constexpr int32_t code(uint32_t c) { return static_cast<int32_t>(c); }

} // namespace caljob
