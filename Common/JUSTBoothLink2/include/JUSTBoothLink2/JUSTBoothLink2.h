// Light-box communication library: find one light box on USB or a serial port and drive it over its ASCII protocol.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define JBL_API __attribute__((visibility("default")))

// Which value a status reply yields.
typedef int32_t JUSTBoothLink2DataType;
enum {
    kJUSTBoothLink2Brightness1 = 0,
    kJUSTBoothLink2Brightness2 = 1,
    kJUSTBoothLink2Counter1 = 2,
    kJUSTBoothLink2Counter2 = 3,
};

// The connection test's answer: 0 when the box answered as it should, 1 otherwise.
typedef struct {
    int32_t status;
} JUSTBoothLink2Connect;

// Results: 0 success, 1 failure (and 1 with no box current); SetDevice gives 2 when there is no box at all.
JBL_API int32_t JUSTBoothLink2GetNumDevice(int32_t* count);
JBL_API int32_t JUSTBoothLink2SetDevice(int32_t index);
JBL_API int32_t JUSTBoothLink2ReleaseDevice(void);
JBL_API int32_t JUSTBoothLink2RemoteMode(void);
JBL_API int32_t JUSTBoothLink2NormalMode(void);
// Percentages, each clamped to 0..100.
JBL_API int32_t JUSTBoothLink2SetBrightness(int32_t brightness1, int32_t brightness2);
JBL_API int32_t JUSTBoothLink2SetBrightness1(int32_t brightness1);
JBL_API int32_t JUSTBoothLink2SetBrightness2(int32_t brightness2);
JBL_API int32_t JUSTBoothLink2GetBrightness(int32_t* brightness1, int32_t* brightness2);
JBL_API int32_t JUSTBoothLink2GetBrightness1(int32_t* brightness1);
JBL_API int32_t JUSTBoothLink2GetBrightness2(int32_t* brightness2);
JBL_API int32_t JUSTBoothLink2GetCounter1(int32_t* value);
JBL_API int32_t JUSTBoothLink2GetCounter2(int32_t* value);
JBL_API int32_t JUSTBoothLink2CheckConnect(JUSTBoothLink2Connect* connect);
// The current box's texts, "" with no box.
JBL_API const char* JUSTBoothLink2GetSerialNumber(void);
JBL_API const char* JUSTBoothLink2GetDescription(void);
// The current box's converter facts, 0 with no box.
JBL_API int32_t JUSTBoothLink2GetType(void);
JBL_API int32_t JUSTBoothLink2GetID(void);
JBL_API int32_t JUSTBoothLink2GetFlags(void);
// The D2XX handle of a box on USB, else null.
JBL_API void* JUSTBoothLink2GetftHandle(void);
JBL_API int32_t JUSTBoothLink2GetLocId(void);

#ifdef __cplusplus
}
#endif
