/* Result codes of the scripting bridge's functions. */
#pragma once

#include <stdint.h>

#define YPL_OK ((int32_t)0)
#define YPL_E_FAILURE ((int32_t)0x80000000)          /* no controller, or its script failed */
#define YPL_E_UNSUPPORTED_MODE ((int32_t)0x80000001) /* a colour mode other than RGB or CMYK */
#define YPL_E_NOT_SUPPORTED ((int32_t)0x80000007)    /* an operation this interface does not offer */
