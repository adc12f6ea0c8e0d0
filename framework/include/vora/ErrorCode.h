// The framework's 32-bit result codes: 0 is success, failures have the top bit set.
#pragma once
#include <cstdint>

namespace vora {

typedef std::uint32_t ErrorCode;

const ErrorCode kErrorSuccess = 0;
const ErrorCode kErrorGeneral = 0x80000000u;
const ErrorCode kErrorInvalidArgument = 0x80000001u;
const ErrorCode kErrorTimeout = 0x80000006u;
const ErrorCode kErrorInvalidConnection = 0x80000007u;
const ErrorCode kErrorNoData = 0x80000008u;

} // namespace vora
