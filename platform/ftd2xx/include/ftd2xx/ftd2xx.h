// D2XX-shaped USB serial-converter library: the native calls a light box is driven through, and the Win32-style
// calls of the colorimeter.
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
typedef int BOOL;
typedef uint8_t UCHAR;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef const char* LPCTSTR;
typedef void* LPOVERLAPPED;
typedef void* LPSECURITY_ATTRIBUTES;
typedef void* HANDLE;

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

// FT_GetDeviceInfoDetail flags word: the device is open (here or in another process).
#define FT_FLAGS_OPENED 1u

// FT_W32_CreateFile: access, creation and what the name is.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FT_OPEN_BY_SERIAL_NUMBER 1u
#define FT_OPEN_BY_DESCRIPTION 2u
#define FT_INVALID_HANDLE_VALUE ((FT_HANDLE)(intptr_t)-1)

// FT_W32_PurgeComm.
#define PURGE_TXABORT 0x01u
#define PURGE_RXABORT 0x02u
#define PURGE_TXCLEAR 0x04u
#define PURGE_RXCLEAR 0x08u

// Serial settings in the Win32 DCB layout.
enum { DTR_CONTROL_DISABLE = 0, DTR_CONTROL_ENABLE = 1, DTR_CONTROL_HANDSHAKE = 2 };
enum { RTS_CONTROL_DISABLE = 0, RTS_CONTROL_ENABLE = 1, RTS_CONTROL_HANDSHAKE = 2, RTS_CONTROL_TOGGLE = 3 };
enum { NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4 };
enum { ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2 };

typedef struct _FTDCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
} FTDCB, *LPFTDCB;

// Read and write time-outs, milliseconds.
typedef struct _FTTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
} FTTIMEOUTS, *LPFTTIMEOUTS;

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

// Builds the list FT_GetDeviceInfoDetail reads; its size into *count.
FTD2XX_API FT_STATUS FT_CreateDeviceInfoList(LPDWORD count);
// One entry of the list last built: flags (FT_FLAGS_OPENED), type, id, location, serial (16 bytes), description
// (64 bytes) and the handle of this process when it has the device open. Any output may be null.
FTD2XX_API FT_STATUS FT_GetDeviceInfoDetail(DWORD index, LPDWORD flags, LPDWORD type, LPDWORD id, LPDWORD locId,
                                            LPVOID serialNumber, LPVOID description, FT_HANDLE* handle);
FTD2XX_API FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR latencyMs);
// Bytes received and not read yet.
FTD2XX_API FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, LPDWORD bytesWaiting);

// Opens a device by serial (FT_OPEN_BY_SERIAL_NUMBER) or description in attributes; FT_INVALID_HANDLE_VALUE when
// none of that name is free.
FTD2XX_API FT_HANDLE FT_W32_CreateFile(LPCTSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                       DWORD create, DWORD attributes, HANDLE templateFile);
FTD2XX_API BOOL FT_W32_CloseHandle(FT_HANDLE handle);
// Reads what is there, waiting up to the read time-outs for the rest; true with fewer bytes when they ran out.
FTD2XX_API BOOL FT_W32_ReadFile(FT_HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesReturned,
                                LPOVERLAPPED overlapped);
FTD2XX_API BOOL FT_W32_WriteFile(FT_HANDLE handle, LPVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                                 LPOVERLAPPED overlapped);
FTD2XX_API BOOL FT_W32_GetCommState(FT_HANDLE handle, LPFTDCB dcb);
// Baud rate, byte size, parity, stop bits and the DTR and RTS lines of the record reach the device.
FTD2XX_API BOOL FT_W32_SetCommState(FT_HANDLE handle, LPFTDCB dcb);
FTD2XX_API BOOL FT_W32_GetCommTimeouts(FT_HANDLE handle, FTTIMEOUTS* timeouts);
FTD2XX_API BOOL FT_W32_SetCommTimeouts(FT_HANDLE handle, FTTIMEOUTS* timeouts);
// flags: PURGE_RXCLEAR | PURGE_RXABORT drop what was received; the transmit flags what is on its way.
FTD2XX_API BOOL FT_W32_PurgeComm(FT_HANDLE handle, DWORD flags);

#ifdef __cplusplus
}
#endif
