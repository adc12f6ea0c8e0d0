// Result codes of the measurement libraries (device library, correction store, built-in sensor), with their names and
// one-line texts.
#pragma once

#include <stdint.h>

// 0 or more success, negative failure. The library never answers 0x80000006 or 0x80000007 (callers
// take those as success); MD_ERR_TIMEOUT and MD_ERR_INVALID_CONNECTION name them for such checks.
#define MD_OK 0
#define MD_ERR_FAILURE ((int32_t)0x80000000)
#define MD_ERR_BAD_ARGUMENT ((int32_t)0x80000001)
#define MD_ERR_TIMEOUT ((int32_t)0x80000006)
#define MD_ERR_INVALID_CONNECTION ((int32_t)0x80000007)
#define MD_ERR_NO_DATA ((int32_t)0x80000008)
#define MD_END_OF_LIST ((int32_t)0x8000000B)

// The code's name ("MD_ERR_FAILURE"), or "MD_ERR_UNKNOWN" for another value.
static inline const char* MDErrorName(int32_t code)
{
    switch (code) {
    case MD_OK: return "MD_OK";
    case MD_ERR_FAILURE: return "MD_ERR_FAILURE";
    case MD_ERR_BAD_ARGUMENT: return "MD_ERR_BAD_ARGUMENT";
    case MD_ERR_TIMEOUT: return "MD_ERR_TIMEOUT";
    case MD_ERR_INVALID_CONNECTION: return "MD_ERR_INVALID_CONNECTION";
    case MD_ERR_NO_DATA: return "MD_ERR_NO_DATA";
    case MD_END_OF_LIST: return "MD_END_OF_LIST";
    default: return "MD_ERR_UNKNOWN";
    }
}

// A one-line description of the code.
static inline const char* MDStrError(int32_t code)
{
    switch (code) {
    case MD_OK: return "success";
    case MD_ERR_FAILURE: return "failure";
    case MD_ERR_BAD_ARGUMENT: return "bad argument";
    case MD_ERR_TIMEOUT: return "timed out (taken as success by callers)";
    case MD_ERR_INVALID_CONNECTION: return "invalid connection (taken as success by callers)";
    case MD_ERR_NO_DATA: return "no data";
    case MD_END_OF_LIST: return "end of list";
    default: return "unknown result code";
    }
}
