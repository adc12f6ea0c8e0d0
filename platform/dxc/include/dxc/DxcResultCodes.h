/* Result codes of the monitor-control library, with their names and one-line texts. */
#pragma once

#include <stdint.h>

/* 0 or more is success. The library never answers DXC_E_TIMEOUT or DXC_E_INVALID_CONNECTION:
 * several callers take them as success. A feature the monitor lacks, an unknown or unplugged
 * monitor and a monitor that refuses (self-calibration locked) all answer DXC_E_FAILURE, the one
 * code every caller reads as a failure. */
#define DXC_OK ((int32_t)0)
#define DXC_E_FAILURE ((int32_t)0x80000000)
#define DXC_E_ARGUMENT ((int32_t)0x80000001)
#define DXC_E_TOO_SMALL ((int32_t)0x80000003)
#define DXC_E_TIMEOUT ((int32_t)0x80000006)
#define DXC_E_INVALID_CONNECTION ((int32_t)0x80000007)
#define DXC_E_NO_DATA ((int32_t)0x80000008)
#define DXC_E_END_OF_LIST ((int32_t)0x8000000B)
#define DXC_E_UNSUPPORTED DXC_E_FAILURE
#define DXC_E_NO_MONITOR DXC_E_FAILURE

/* The code's name ("DXC_E_FAILURE"), or "DXC_E_UNKNOWN" for another value. */
static inline const char* DxCtrlErrorName(int32_t code)
{
    switch (code) {
    case DXC_OK: return "DXC_OK";
    case DXC_E_FAILURE: return "DXC_E_FAILURE";
    case DXC_E_ARGUMENT: return "DXC_E_ARGUMENT";
    case DXC_E_TOO_SMALL: return "DXC_E_TOO_SMALL";
    case DXC_E_TIMEOUT: return "DXC_E_TIMEOUT";
    case DXC_E_INVALID_CONNECTION: return "DXC_E_INVALID_CONNECTION";
    case DXC_E_NO_DATA: return "DXC_E_NO_DATA";
    case DXC_E_END_OF_LIST: return "DXC_E_END_OF_LIST";
    default: return "DXC_E_UNKNOWN";
    }
}

/* A one-line description of the code. */
static inline const char* DxCtrlStrError(int32_t code)
{
    switch (code) {
    case DXC_OK: return "success";
    case DXC_E_FAILURE: return "failure (also unsupported feature, no such monitor or refused)";
    case DXC_E_ARGUMENT: return "bad argument";
    case DXC_E_TOO_SMALL: return "buffer or record too small";
    case DXC_E_TIMEOUT: return "timed out (taken as success by callers)";
    case DXC_E_INVALID_CONNECTION: return "invalid connection (taken as success by callers)";
    case DXC_E_NO_DATA: return "no data";
    case DXC_E_END_OF_LIST: return "end of list";
    default: return "unknown result code";
    }
}
