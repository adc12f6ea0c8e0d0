// The framework's 32-bit result codes: 0 is success, failures have the top bit set.
#pragma once
#include <cstdint>

#include "vora/CodeName.h"

namespace vora {

typedef std::uint32_t ErrorCode;

const ErrorCode kErrorSuccess = 0;
const ErrorCode kErrorGeneral = 0x80000000u;
const ErrorCode kErrorInvalidArgument = 0x80000001u;
const ErrorCode kErrorTooSmall = 0x80000003u;
const ErrorCode kErrorTimeout = 0x80000006u;
const ErrorCode kErrorInvalidConnection = 0x80000007u;
const ErrorCode kErrorNoData = 0x80000008u;
const ErrorCode kErrorEndOfList = 0x8000000Bu;

// Every code of the family with its name and text.
inline constexpr CodeName<ErrorCode> kErrorCodeNames[] = {
    {kErrorSuccess, "kErrorSuccess", "success"},
    {kErrorGeneral, "kErrorGeneral", "general failure"},
    {kErrorInvalidArgument, "kErrorInvalidArgument", "bad argument"},
    {kErrorTooSmall, "kErrorTooSmall", "buffer, record or range too small"},
    {kErrorTimeout, "kErrorTimeout", "cancelled or timed out"},
    {kErrorInvalidConnection, "kErrorInvalidConnection", "invalid connection or not supported"},
    {kErrorNoData, "kErrorNoData", "no data"},
    {kErrorEndOfList, "kErrorEndOfList", "end of list or no data block"},
};

// The code's name ("kErrorNoData"), or "unknown" for a value this family does not define.
inline const char* errorName(ErrorCode code) { return CodeName<ErrorCode>::nameIn(kErrorCodeNames, code); }

// A one-line description of the code.
inline const char* errorText(ErrorCode code) { return CodeName<ErrorCode>::textIn(kErrorCodeNames, code); }

} // namespace vora
