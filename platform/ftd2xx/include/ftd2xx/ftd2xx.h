// D2XX-shaped USB serial-converter library: the native calls a light box is driven through.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FTD2XX_API __attribute__((visibility("default")))

typedef void* FT_HANDLE;
typedef uint32_t FT_STATUS;
typedef uint32_t DWORD;
typedef DWORD* LPDWORD;
typedef uint32_t FT_DEVICE;
typedef char* PCHAR;
typedef void* PVOID;
typedef void* LPVOID;

// Call results: 0 is success, every other value a failure.
enum {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_OTHER_ERROR = 18,
};

// FT_ListDevices: the number of devices only, every device of any kind.
#define FT_LIST_NUMBER_ONLY 0x80000000u

// FT_SetDataCharacteristics.
enum { FT_BITS_8 = 8, FT_BITS_7 = 7 };
enum { FT_STOP_BITS_1 = 0, FT_STOP_BITS_2 = 2 };
enum { FT_PARITY_NONE = 0, FT_PARITY_ODD = 1, FT_PARITY_EVEN = 2, FT_PARITY_MARK = 3, FT_PARITY_SPACE = 4 };

// FT_Purge.
enum { FT_PURGE_RX = 1, FT_PURGE_TX = 2 };

// FT_GetDeviceInfo: the device type of the converter a light box carries.
enum { FT_DEVICE_232R = 5 };

// The number of devices when flags is FT_LIST_NUMBER_ONLY (into *(DWORD*)arg1); other forms are refused.
FTD2XX_API FT_STATUS FT_ListDevices(PVOID arg1, PVOID arg2, DWORD flags);
// Opens the index-th device (0-based) of the present list; one handle per device at a time.
FTD2XX_API FT_STATUS FT_Open(int deviceNumber, FT_HANDLE* handle);
FTD2XX_API FT_STATUS FT_Close(FT_HANDLE handle);
FTD2XX_API FT_STATUS FT_SetBaudRate(FT_HANDLE handle, DWORD baudRate);
FTD2XX_API FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits, uint8_t parity);
// mask: FT_PURGE_RX | FT_PURGE_TX; what the device sent and was not read yet is dropped.
FTD2XX_API FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask);
FTD2XX_API FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readTimeoutMs, DWORD writeTimeoutMs);
// serialNumber: 16 bytes, description: 64 bytes, both NUL-terminated; any output may be null.
FTD2XX_API FT_STATUS FT_GetDeviceInfo(FT_HANDLE handle, FT_DEVICE* type, LPDWORD id, PCHAR serialNumber,
                                      PCHAR description, LPVOID reserved);
FTD2XX_API FT_STATUS FT_Write(FT_HANDLE handle, LPVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten);
// Waits up to the read time-out (1000 ms unless set) for bytesToRead bytes; FT_OK with fewer when it ran out.
FTD2XX_API FT_STATUS FT_Read(FT_HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesReturned);

#ifdef __cplusplus
}
#endif
