// Measurement-device library: enumerate, open, set up and read colour sensors (external and built-in).
#pragma once

#include <stdint.h>

#include "huecalc/ColourRecords.h"
#include "meterhub/MeterHubResultCodes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Sensor kind; 0 = no sensor.
typedef int32_t MDDeviceID;

enum {
    kMDDeviceNone = 0,
    kMDDeviceReferenceColorimeter = 1,
    kMDDeviceHIDSwingSensor = 9,
    kMDDeviceReferenceSpectro = 15,
    kMDDeviceOptionColorimeter = 102,
    kMDDeviceSpectroradiometer155 = 155,
    kMDDeviceSpectroradiometer158 = 158,
    kMDDeviceSwingSensor = 301,
    kMDDeviceIntegratedFrontSensorV3 = 304,
    kMDDeviceSwingSensorV2 = 305,
};

// Where the sensor's optics are: on the screen measuring, or parked (a swing sensor's arm in).
typedef int32_t MDSensorPosition;
enum { kMDSensorPositionMeasuring = 0, kMDSensorPositionParked = 1 };

// Aiming marker of a spectroradiometer: 0 off, 1 on.
typedef uint32_t MDTargetMarkerStatus;
enum { kMDTargetMarkerOff = 0, kMDTargetMarkerOn = 1 };

// Measuring modes and observers of MDSetMode.
enum { kMDModeEmission = 0, kMDModeReflectance = 1, kMDModeAmbient = 2 };
enum { kMDObserver2Deg = 0, kMDObserver10Deg = 1 };

// Device options of MDSetDeviceOptionValue.
#define MD_OPT_SYNCSET "OPT_SYNCSET"
#define MD_OPT_MEASUREMENT_TIME "OPT_MEASUREMENT_TIME"

// Result codes: meterhub/MeterHubResultCodes.h.

// Connected external sensors, index 0, 1, ...; MD_END_OF_LIST after the last. The device pointer
// stays the same while the sensor stays connected.
int32_t MDEnumConnectedDevices(int32_t index, MDDeviceID* id, void** device);

// Opening fills *handle only on success.
int32_t MDOpen(MDDeviceID id, void** handle);
int32_t MDOpenWithOptions(MDDeviceID id, void** handle, int32_t options);
int32_t MDOpenWithIndividualID(void* device, void** handle);
// A monitor's built-in sensor, by the HID handle the monitor-control library gives.
int32_t MDOpenWithHIDHandle(void* hid, void** handle);
// Closes and sets *handle to null.
int32_t MDClose(void** handle);

// For a handle that is not open: 0, "", null, null.
MDDeviceID MDGetDeviceID(void* handle);
const char* MDGetName(void* handle);
const char* MDGetSerialNumber(void* handle);
void* MDGetHIDHandle(void* handle);
// "" for an unknown kind.
const char* MDGetNameFromDeviceID(MDDeviceID id);

// 1 yes, 0 no (also for a handle that is not open).
int32_t MDIsCalibrationNecessary(void* handle);
int32_t MDHasArm(void* handle);
int32_t MDHasMultipleSensorPosition(void* handle);
int32_t MDSupportsAmbient(void* handle);
int32_t MDSupportsReflectance(void* handle);
int32_t MDHasTargetMarker(void* handle);

int32_t MDSetMode(void* handle, int32_t mode, int32_t observer);
int32_t MDCalibrate(void* handle);
int32_t MDTakeOutArm(void* handle);
int32_t MDTakeInArm(void* handle);
int32_t MDUpdateBlackCancelParam(void* handle);
// Writes X, Y, Z, x, y of *result (other fields untouched); nothing on failure.
int32_t MDMeasureXYZ(void* handle, colour* result);
int32_t MDMeasureXYZWithPatch(void* handle, colour patch, colour* result);
int32_t MDGetSensorPosition(void* handle, MDSensorPosition* position);
int32_t MDSetTargetMarker(void* handle, MDTargetMarkerStatus status);
int32_t MDSetDeviceOptionValue(void* handle, const char* option, int32_t value);
int32_t MDOpenXRiteControlPanel(void);

int32_t MDGetExCorrectionCount(void* handle);
int32_t MDGetExCorrectionIndex(void* handle, int32_t* current);
// buffer null: only *length (without the terminator); else the name into 256 bytes.
int32_t MDGetExCorrectionName(void* handle, int32_t index, char* buffer, int32_t* length);
int32_t MDSetExCorrectionIndex(void* handle, uint32_t index);

int32_t MDApplyPlainCorrection(void* handle);
int32_t MDApplyEmissionCorrection(void* handle, int32_t kind, const char* text, uint16_t number);
int32_t MDApplyPaperWhiteCorrection(void* handle, int32_t on);
int32_t MDApply10DegCorrectionFor2DegCorrelatedMeasurement(void* handle);
int32_t MDApplyPlainCorrectionFor2DegCorrelatedMeasurement(void* handle);
// Correlation data / matrix of the correction store; id 0 switches it off.
int32_t MDApplyCorrelationCorrection(void* handle, uint32_t id);
int32_t MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(void* handle, uint32_t id, colour white);
int32_t MDClear9PointsCorrelationCorrection(void* handle);
int32_t MDApplyCorrelationMatrix(void* handle, uint32_t id);
// 0 while an entry exists, MD_END_OF_LIST after the last. number = id, text1 = reference serial,
// text2 = monitor product, text3 = monitor serial, value = reference device id.
int32_t MDEnumCorrelationCorrection(void* handle, int32_t index, int32_t* number, char text1[33], char text2[33],
                                    char text3[17], uint32_t* value);
// Matrices of this sensor kind for the panel: number = id, text = reference serial, value = reference id.
int32_t MDEnumCorrelationMatrix(void* handle, const char* product, uint16_t revision, int32_t index, int32_t* number,
                                char text[33], uint32_t* value);

#ifdef __cplusplus
}
#endif
