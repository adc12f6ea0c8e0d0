// The result check of monitor control: a failing library result is logged with its place and raised.
#pragma once

#include <cstdint>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// Returns result when it is success (0 or more, or the time-out). Otherwise writes the debug line
// "<Monitor> Error at: <place>" and throws DxErrorException "Error: <result as unsigned>." with
// the result as its code.
std::int32_t CheckResult(std::int32_t result, int place);

} // namespace tw::rizazoru::device

// The check at this line of the source.
#define TW_DX_CHECK(result) ::tw::netagent::device::CheckResult((result), __LINE__)
