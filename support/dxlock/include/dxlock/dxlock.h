/* Named, counted inter-process locks (one System V semaphore and one lock file per name pair and kind). */
#ifndef DXLOCK_DXLOCK_H
#define DXLOCK_DXLOCK_H

#include <stdint.h>

/* Result codes of the DXL functions. */
#define DXL_OK ((int32_t)0)
#define DXL_ERR_FAILED ((int32_t)0x80000000u)
/* A time-out, which callers take as success. */
#define DXL_ERR_TIMEOUT ((int32_t)0x80000006u)
#define DXL_ERR_BAD_NAME ((int32_t)0x80000001u)
#define DXL_ERR_LONG_HELD ((int32_t)0x8000000Eu)
#define DXL_ERR_SHORT_BUSY ((int32_t)0x8000000Fu)
#define DXL_ERR_ALREADY_OPEN ((int32_t)0x80000018u)
#define DXL_ERR_NO_LOCK_FILE ((int32_t)0x80000019u)

/* Detail codes the last open of a lock's semaphore leaves; a failed lock maps them to the codes above. */
#define DXL_DETAIL_OPENED 0u
#define DXL_DETAIL_KEY_OR_SEMAPHORE 0x80000001u /* also the value before every lock */
#define DXL_DETAIL_ALREADY_OPEN 0x80000002u
#define DXL_DETAIL_NO_LOCK_FILE 0x80000003u

/* The result code's name ("DXL_ERR_LONG_HELD"), or "DXL_ERR_UNKNOWN" for another value. */
static inline const char* DXLErrorName(int32_t code)
{
    switch (code) {
    case DXL_OK: return "DXL_OK";
    case DXL_ERR_FAILED: return "DXL_ERR_FAILED";
    case DXL_ERR_BAD_NAME: return "DXL_ERR_BAD_NAME";
    case DXL_ERR_LONG_HELD: return "DXL_ERR_LONG_HELD";
    case DXL_ERR_SHORT_BUSY: return "DXL_ERR_SHORT_BUSY";
    case DXL_ERR_ALREADY_OPEN: return "DXL_ERR_ALREADY_OPEN";
    case DXL_ERR_NO_LOCK_FILE: return "DXL_ERR_NO_LOCK_FILE";
    default: return "DXL_ERR_UNKNOWN";
    }
}

/* A one-line description of the result code. */
static inline const char* DXLStrError(int32_t code)
{
    switch (code) {
    case DXL_OK: return "success";
    case DXL_ERR_FAILED: return "failure (also: not initialised)";
    case DXL_ERR_BAD_NAME: return "bad lock name";
    case DXL_ERR_LONG_HELD: return "the pair's long lock is held";
    case DXL_ERR_SHORT_BUSY: return "the short lock is busy";
    case DXL_ERR_ALREADY_OPEN: return "a lock failed on a semaphore this process had opened before";
    case DXL_ERR_NO_LOCK_FILE: return "the shared folder or the lock file is not available";
    default: return "unknown result code";
    }
}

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
