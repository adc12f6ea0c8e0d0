// Sensor correction and correlation data store: correlation records and matrices per sensor and monitor, correctors.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "huecalc/ColourRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
// A sensor date: the built-in sensor's criterion date and every stored date.
typedef struct MDSensorDate {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
} MDSensorDate;
#pragma pack(pop)

#pragma pack(push, 4)
// One correlation of a built-in sensor against a reference sensor (1416 bytes, zero-filled before use).
typedef struct MDOPTK2CorrelationData {
    double whiteY;   // reference white luminance
    double whiteCCT; // reference white colour temperature, kelvin
    int32_t flag;    // 1
    uint8_t userProofCal[192];
    uint8_t userProofMeas[240];
    uint8_t correction[432]; // the 9-point correction
    double greyLevels[9];
    uint8_t greyData[432];
    double gamma;
    int32_t reserved[2];   // 0, 0
    double luminanceLevel; // white Y of the user-proof data, or the luminance level
    // The dimmer output (16 bits, two zero bytes after it) or the luminance-level count: the
    // same int32 either way on a little-endian machine.
    int32_t dimmerOrCount;
} MDOPTK2CorrelationData;

// What the store knows about one correlation data entry.
typedef struct MDCorrelationInfo {
    uint32_t id;
    MDSensorDate date;
    uint8_t pad0[2];
    int32_t builtinId;
    char builtinSerial[24];
    int32_t referenceId;    // byte 40: the device whose emission correction the data stands for
    char referenceName[33]; // byte 44: the reference serial or description
    uint8_t pad1[3];
    char product[17];
    char monitorSerial[9];
    uint16_t revision;
} MDCorrelationInfo;

// What the store knows about one correlation matrix.
typedef struct MDCorrelationMatrixInfo {
    uint32_t id;
    int32_t referenceId;    // byte 4
    char referenceName[33]; // byte 8
    uint8_t pad0[3];
    MDSensorDate date;
    uint8_t pad1[2];
    int32_t builtinId;
    char product[17];
    uint8_t pad2[1];
    uint16_t revision;
    int32_t priority;
} MDCorrelationMatrixInfo;
#pragma pack(pop)

// Newest correlation data for the key; *id = 0 when there is none.
int32_t MDGetLatestCorrelationID(int32_t builtinId, const char* builtinSerial, int32_t referenceId,
                                 const char* referenceSerial, const char* product, const char* monitorSerial,
                                 uint16_t revision, unsigned* id);
// Newest matrix for the key (built-in and monitor serials do not take part); *id = 0 when none.
int32_t MDGetLatestCorrelationMatrixID(int32_t builtinId, int32_t referenceId, const char* referenceSerial,
                                       const char* product, uint16_t revision, unsigned* id);
int32_t MDGetCorrelationDataDate(unsigned id, MDSensorDate* date);
int32_t MDGetCorrelationMatrixDate(unsigned id, MDSensorDate* date);
int32_t MDGetCorrelationInfo(unsigned id, MDCorrelationInfo* info);
int32_t MDGetCorrelationMatrixInfo(unsigned id, MDCorrelationMatrixInfo* info);

// Stores a matrix; `date` null = now; `newId` (optional) receives the new id.
int32_t MDAddCorrelationMatrix(int32_t builtinId, const char* builtinSerial, int32_t referenceId,
                               const char* referenceSerial, const char* product, const char* monitorSerial,
                               uint16_t revision, int32_t priority, int32_t reserved, const double matrix[9],
                               const MDSensorDate* date, int32_t* newId);
// Stores correlation data dated now / with the given date; `reserved` is 0.
int32_t MDAddOPTK2CorrelationDataEx(int32_t builtinId, const char* builtinSerial, int32_t referenceId,
                                    const char* referenceSerial, const char* product, const char* monitorSerial,
                                    uint16_t revision, MDOPTK2CorrelationData data, int32_t reserved);
int32_t MDAddOPTK2CorrelationDataWithDateEx(int32_t builtinId, const char* builtinSerial, int32_t referenceId,
                                            const char* referenceSerial, const char* product, const char* monitorSerial,
                                            uint16_t revision, MDOPTK2CorrelationData data, MDSensorDate date,
                                            int32_t reserved);

// Correctors for a sensor kind and panel; null when none applies. Valid for the life of the process.
void* MDGetEmissionCorrector(int32_t deviceId, int32_t kind, const char* product, uint16_t revision);
void* MDGetPlainCorrectorFor2DegCorrectedMeasurement(int32_t deviceId, const char* product, uint16_t revision);
void* MDGet2DegCorrectorFor10DegCorrectedMeasurement(int32_t deviceId, const char* product, uint16_t revision);
void* MDGet10DegCorrectorFor2DegCorrectedMeasurement(int32_t deviceId, const char* product, int16_t revision);
// Writes the corrected X, Y, Z (and x, y) of `in` into `out`, which may be the input's own record.
int32_t MDCorrectMeasuredValue(void* corrector, colour in, colour* out);

#ifdef __cplusplus
}

static_assert(sizeof(MDSensorDate) == 6, "sensor date is 6 bytes");
static_assert(sizeof(MDOPTK2CorrelationData) == 1416, "correlation record is 1416 bytes");
static_assert(offsetof(MDOPTK2CorrelationData, userProofCal) == 20, "layout");
static_assert(offsetof(MDOPTK2CorrelationData, userProofMeas) == 212, "layout");
static_assert(offsetof(MDOPTK2CorrelationData, correction) == 452, "layout");
static_assert(offsetof(MDOPTK2CorrelationData, greyLevels) == 884, "layout");
static_assert(offsetof(MDOPTK2CorrelationData, greyData) == 956, "layout");
static_assert(offsetof(MDOPTK2CorrelationData, gamma) == 1388, "layout");
static_assert(offsetof(MDOPTK2CorrelationData, reserved) == 1396, "layout");
static_assert(offsetof(MDOPTK2CorrelationData, luminanceLevel) == 1404, "layout");
static_assert(offsetof(MDOPTK2CorrelationData, dimmerOrCount) == 1412, "layout");
static_assert(offsetof(MDCorrelationInfo, referenceId) == 40, "layout");
static_assert(offsetof(MDCorrelationInfo, referenceName) == 44, "layout");
static_assert(offsetof(MDCorrelationMatrixInfo, referenceId) == 4, "layout");
static_assert(offsetof(MDCorrelationMatrixInfo, referenceName) == 8, "layout");
#endif
