/* Named, counted inter-process locks (one System V semaphore and one lock file per name pair and kind). */
#ifndef DXLOCK_DXLOCK_H
#define DXLOCK_DXLOCK_H

#include <stdint.h>

/* Result codes of the DXL functions. */
#define DXL_OK ((int32_t)0)
#define DXL_ERR_FAILED ((int32_t)0x80000000u)
#define DXL_ERR_BAD_NAME ((int32_t)0x80000001u)
#define DXL_ERR_LONG_HELD ((int32_t)0x8000000Eu)
#define DXL_ERR_SHORT_BUSY ((int32_t)0x8000000Fu)
#define DXL_ERR_ALREADY_OPEN ((int32_t)0x80000018u)
#define DXL_ERR_NO_LOCK_FILE ((int32_t)0x80000019u)

/* The folder shared by all users that holds the "VORA" lock folder; default below. */
#define DXL_SHARED_DIR_ENV "TWQZ_SHARED_DIR"
#define DXL_SHARED_DIR_DEFAULT "/var/tmp/twqz-shared"

#ifdef __cplusplus
extern "C" {
#endif

int32_t DXLVersion(void);
int32_t DXLInit(void);
int32_t DXLRelease(void);

/* app is accepted and not read; a and b name the lock (a monitor's serial and product). */
int32_t DXLLongProcLock(const char* app, const char* a, const char* b);
int32_t DXLLongProcUnlock(const char* app, const char* a, const char* b);
int32_t DXLShortProcLock(const char* app, const char* a, const char* b, signed char wait);
int32_t DXLShortProcUnlock(const char* app, const char* a, const char* b);
int32_t DXLOrderLock(const char* app, const char* a, const char* b);
int32_t DXLOrderUnlock(const char* app, const char* a, const char* b);

#ifdef __cplusplus
}
#endif

#endif
