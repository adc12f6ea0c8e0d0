// The colorimeter's exported C interface: open, identity, calibrations, laser, precision, measurement.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORBITA_API __attribute__((visibility("default")))

// Results of the interface; a device code c comes back as c - ORBITA_DEVICE_CODE_OFFSET.
enum {
    ORBITA_OK = 0,
    ORBITA_ERR_CREATE = -1,   // the device object could not be made
    ORBITA_ERR_HANDLE = -2,   // no such device (a null or closed handle, or none found)
    ORBITA_ERR_NO_REPLY = -3, // the colorimeter was found but never answered
    ORBITA_ERR_DARK = -4,     // too much light for a dark calibration
    ORBITA_ERR_OVERLOAD = -5, // the sensor stayed overloaded after one retry at a lower gain
    ORBITA_ERR_RANGE = -6,    // a bad argument: an index or state out of range, or a null pointer to fill
    ORBITA_DEVICE_CODE_OFFSET = 10000,
};

// Calibration indices: 0 to 7 internal, 8 to 37 user slots 0 to 29.
enum { ORBITA_INTERNAL_CALS = 8, ORBITA_USER_CALS = 30, ORBITA_CAL_COUNT = 38 };

// The device handle: a pointer-sized integer naming one open device; never issued twice in a process.
typedef long ORBITAdevhdl;

typedef struct ORBITAresult {
    float X;
    float Y;
    float Z;
    int32_t level; // overload flag after a measurement (ORBITAmeas: a level number)
} ORBITAresult;

typedef struct ORBITAparams {
    uint8_t gain;
    uint8_t averaging;
    uint8_t sensitivity;
} ORBITAparams;

struct PR84_EXTENDED_USER_CALIBRATION;

ORBITA_API int ORBITAopen(ORBITAdevhdl* handle, int level);
ORBITA_API void ORBITAclose(ORBITAdevhdl handle);
ORBITA_API int ORBITAgetapiversion(ORBITAdevhdl handle, char* text);
ORBITA_API int ORBITAgetfirmwareversion(ORBITAdevhdl handle, char* text);
ORBITA_API int ORBITAgetserial(ORBITAdevhdl handle, char* text);
ORBITA_API int ORBITAgettemp(ORBITAdevhdl handle, float* temperature);
ORBITA_API int ORBITAsetlaser(ORBITAdevhdl handle, int on);
ORBITA_API void ORBITAsetprecision(ORBITAdevhdl handle, int bits);
ORBITA_API int ORBITAgetdevicecalname(ORBITAdevhdl handle, uint16_t index, char* name);
ORBITA_API int ORBITAgetcurrentdevicecal(ORBITAdevhdl handle, uint16_t* index);
ORBITA_API int ORBITAselectdevicecal(ORBITAdevhdl handle, uint16_t index);
ORBITA_API int ORBITAsetambient(ORBITAdevhdl handle, int state);
ORBITA_API int ORBITAloaddevicecal(ORBITAdevhdl handle, uint16_t index, struct PR84_EXTENDED_USER_CALIBRATION* cal);
ORBITA_API int ORBITAretrievedevicecal(ORBITAdevhdl handle, uint16_t index, struct PR84_EXTENDED_USER_CALIBRATION* cal);
ORBITA_API int ORBITAautomeas(ORBITAdevhdl handle, ORBITAresult* result);
ORBITA_API int ORBITAautocal(ORBITAdevhdl handle);

#ifdef __cplusplus
}
#endif
