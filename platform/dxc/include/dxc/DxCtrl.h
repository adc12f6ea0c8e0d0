// The monitor-control library: types, records and every DxCtrl function the suite calls.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "dxc/DxcResultCodes.h"
#include "huecalc/ColourRecords.h"

#if defined(__GNUC__)
// Exports the function from a shared library even where the build hides symbols by default. Where
// __GNUC__ is not defined the macro is empty.
#define DXC_API __attribute__((visibility("default")))
#else
#define DXC_API
#endif

/* Names this library gives to operations its callers use without naming them:
 *   DxCtrlSupportedSignalResolution, DxCtrlSupportedSignalInformation,
 *   DxCtrlSelfCalTargetV5Get<Field> for every target field (White, Red, Green, Blue, Luminance,
 *   BlackLuminance, ColorTemperature, ColorGamut, GamutClipping, GammaIndex, GammaValue, LUTValue,
 *   HLGSystemGamma, HLGClipping, CalPriority, GammaType) and DxCtrlSelfCalTargetV5SetGammaType,
 *   DxCtrlSelfCalResultV5GetBlack, DxCtrlSelfCalResultV5GetTargetGammaIndex,
 *   DxCtrlSelfCalResultSettingV5GetGammaValue, DxCtrlSelfCalResultSettingV5GetGammaIndex,
 *   DxCtrlSelfCalibrationTargetLegacy and DxCtrlSelfCalibrationResultLegacy (record types).
 * There is no black-level getter: nobody reads the black level back. */

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes: dxc/DxcResultCodes.h ------------------------------------------------- */

/* ---- Types and enumerations ------------------------------------------------------------------ */
typedef uint32_t DxCtrlCommunicationPass;          /* any value searches every connected monitor */
// The kinds for preset 10 lie four above the ordinary ones: green is 2 elsewhere and 6 there. The
// value 4 belongs to neither range.
typedef int32_t DxCtrlLUTKind;                     /* 1..3 red, green, blue; 5..7 in preset 10 */
// Two of the states are locked ones, so a test for a locked monitor compares with 0 and not with
// 1.
typedef int32_t DxCtrlKeyLockState;                /* 0 unlocked, 1 locked, 2 locked for CAL-data work */
typedef int32_t DxCtrlSelfCalibrationState;        /* 0 idle, 1 running */
// Codes with gaps between them. The ones a monitor supports come from
// DxCtrlEnumSupportedSelfCalibrationScheduleType, not from counting from 17 to 53.
typedef int32_t DxCtrlSelfCalibrationScheduleType; /* 17, 31, 32, 33, 50..53 */
// This and the aliases below are all int32_t, so the compiler cannot tell them apart:
// DXC_GAMUT_NATIVE passed to DxCtrlSetGammaIndex compiles.
typedef int32_t DxCtrlColorTemperatureIndex;
typedef int32_t DxCtrlGammaIndex;
typedef int32_t DxCtrlGamutIndex;
// Code n stands for 1.0 + n / 10, so 2 is a system gamma of 1.2. DXC_HLG_NONE has to be tested for
// before that sum is made.
typedef int32_t DxCtrlHLGSystemGamma; /* 0..5 = 1.0..1.5, DXC_HLG_NONE none */
typedef int32_t DxCtrlRangeExtension;
typedef int32_t DxCtrlInputRange;
typedef int32_t DxCtrlBitDepth;
typedef int32_t DxCtrlEOTF;
typedef int32_t DxCtrlInputPort;

/* A preset mode; only its number is compared. */
typedef struct DxCtrlPresetMode {
    // Some calls take the whole record and others the bare number: DxCtrlSetPresetMode wants the
    // record, DxCtrlHasPresetMode wants this field. The record is a type of its own, so mixing the
    // two does not compile.
    int32_t number;
} DxCtrlPresetMode;

// Zero names no flavour, so a zero-initialised variable can be told from an answer.
enum {
    DXC_FLAVOR_STANDARD = 1,
    DXC_FLAVOR_CALIBRATION = 2,
};

// The numbers have gaps, so presets are walked by position with DxCtrlGetPresetModeCount and
// DxCtrlEnumPresetMode rather than by counting. The three CAL presets are consecutive, which ties
// them to the self-calibration bits: preset 29 is 1 << (29 - 28) = 2, DXC_SELFCAL_MODE_CAL2.
enum {
    DXC_PRESET_SRGB = 4,
    DXC_PRESET_CALIBRATION = 7,
    DXC_PRESET_EMULATION = 10,
    DXC_PRESET_REC709 = 18,
    DXC_PRESET_EBU = 19,
    DXC_PRESET_SMPTEC = 20,
    DXC_PRESET_DCI = 21,
    DXC_PRESET_CAL1 = 28,
    DXC_PRESET_CAL2 = 29,
    DXC_PRESET_CAL3 = 30,
    DXC_PRESET_ADOBE_RGB = 32,
    DXC_PRESET_PAPER = 34,
};

// Apart from this zero, the codes carry 0x10000000, which keeps them far from any plain
// temperature in kelvin: DXC_CT_D65 is 268500953. They still fit a positive int32_t, and the cast
// gives them the type of DxCtrlColorTemperatureIndex.
#define DXC_CT_UNCHANGED ((int32_t)0)
#define DXC_CT_ADOBE_RGB ((int32_t)0x1000FFD0)
#define DXC_CT_SRGB ((int32_t)0x1000FFD1)
#define DXC_CT_EBU ((int32_t)0x1000FFD2)
#define DXC_CT_REC709 ((int32_t)0x1000FFD3)
#define DXC_CT_REC1886 ((int32_t)0x1000FFD4)
#define DXC_CT_SMPTEC ((int32_t)0x1000FFD5)
#define DXC_CT_DCI ((int32_t)0x1000FFD6)
#define DXC_CT_REC2020 ((int32_t)0x1000FFD7)
#define DXC_CT_D50 ((int32_t)0x1000FFD8)
#define DXC_CT_D65 ((int32_t)0x1000FFD9)
// These three lie outside the run from 0x1000FFD0 to 0x1000FFD9, so a range test for the named
// standards leaves them out.
#define DXC_CT_NATIVE ((int32_t)0x10000000)
#define DXC_CT_USER ((int32_t)0x1000FFFD)
#define DXC_CT_STANDARD ((int32_t)0x1000FFFE)

// Codes from 256 up do not fit one byte: DXC_GAMMA_SRGB, 257, would be cut to 1. Keep them in an
// int32_t. The run has a gap from 265 to 267, so counting through it meets numbers without a name.
enum {
    DXC_GAMMA_UNCHANGED = 0,
    DXC_GAMMA_LSTAR = 240, /* self-calibration targets */
    DXC_GAMMA_STANDARD = 253,
    DXC_GAMMA_USER = 254, /* also "LUT" in self-calibration targets */
    DXC_GAMMA_NONE = 255,
    DXC_GAMMA_ADOBE_RGB = 256,
    DXC_GAMMA_SRGB = 257,
    DXC_GAMMA_EBU = 258,
    DXC_GAMMA_REC709 = 259,
    DXC_GAMMA_REC1886 = 260,
    DXC_GAMMA_SMPTEC = 261,
    DXC_GAMMA_DCI = 262,
    DXC_GAMMA_PAPER = 263,
    DXC_GAMMA_REC2020 = 264,
    DXC_GAMMA_PQ300 = 268,
    DXC_GAMMA_PQ500 = 269,
    DXC_GAMMA_PQ1000 = 270,
    DXC_GAMMA_PQ4000 = 271,
    DXC_GAMMA_PQ10000 = 272,
    DXC_GAMMA_HLG = 273,
};

// Not a fixed distance from the gamma codes. Up to DCI the gap is 254, as in 8 and 262, but Rec.
// 2020 is 9 here and 264 there, so 9 + 254 would give DXC_GAMMA_PAPER. Convert by name.
enum {
    DXC_GAMUT_UNCHANGED = 0,
    DXC_GAMUT_NATIVE = 1,
    DXC_GAMUT_ADOBE_RGB = 2,
    DXC_GAMUT_SRGB = 3,
    DXC_GAMUT_EBU = 4,
    DXC_GAMUT_REC709 = 5,
    DXC_GAMUT_REC1886 = 6,
    DXC_GAMUT_SMPTEC = 7,
    DXC_GAMUT_DCI = 8,
    DXC_GAMUT_REC2020 = 9,
};

#define DXC_HLG_NONE ((int32_t)INT32_MIN)

/* Self-calibration colour-mode bits (presets 28, 29, 30) and the standard-mode flag. */
enum {
    // One bit per preset, so modes combine by or: presets 28 and 30 together are 1 | 4 = 5. The
    // standard flag is bit 15 and leaves the low bits free.
    DXC_SELFCAL_MODE_CAL1 = 1,
    DXC_SELFCAL_MODE_CAL2 = 2,
    DXC_SELFCAL_MODE_CAL3 = 4,
    DXC_SELFCAL_MODE_STANDARD = 0x8000,
};

/* Target-ID markers the agent writes; the monitor never changes an ID. */
enum {
    // They fit the uint16_t target IDs of the records below. Read as a signed 16-bit number they
    // turn negative, 60000 becoming -5536, so comparisons must stay unsigned.
    DXC_TARGET_ID_APPLIED = 60000,
    DXC_TARGET_ID_PREPARED = 61000,
    DXC_TARGET_ID_CANCELLED = 62000,
};

/* Save flags of DxCtrlSave and groups of DxCtrlReset. */
enum {
    // Not interchangeable with the reset groups that follow: DXC_SAVE_EMULATION1 is 3, which
    // DxCtrlReset takes as DXC_RESET_3DLUT.
    DXC_SAVE_CALIBRATION = 0,
    DXC_SAVE_STANDARD = 1,
    DXC_SAVE_3DLUT = 2,
    DXC_SAVE_EMULATION1 = 3,
    DXC_SAVE_EMULATION2 = 4,
};
// The value 2 is absent here, so DXC_SAVE_3DLUT passed as a group matches none of these names.
enum {
    DXC_RESET_COLOR = 1,
    DXC_RESET_3DLUT = 3,
    DXC_RESET_EMULATION1 = 4,
    DXC_RESET_EMULATION2 = 5,
};

/* An entry of a 10-bit or front LUT read as exactly this value was clipped. */
#define DXC_LUT_CLIPPED 32768.0

/* ---- Record layouts: little-endian, packed to 4 bytes ------------------------------------------ */
#pragma pack(push, 4)

typedef struct DXC_3DLUT_VALUE_DIRECT {
    // Three 16-bit values without padding, so entries in an array are 6 bytes apart.
    uint16_t R, G, B;
} DXC_3DLUT_VALUE_DIRECT;

/* First-form schedule; the library fills the next run's date (bytes 12 to 15) when read. */
typedef struct DxCtrlSelfCalibrationSchedule {
    // Zero switches the schedule off whatever the other fields hold, so a cleared record is an off
    // schedule.
    int32_t timing; /* 0 off, 1 PowerSave, 2 Immediate */
    // Decides how fields is to be read; the same byte means something else under each kind. The
    // first byte is a number of months, a number of weeks or the low byte of an hour count.
    uint8_t kind;   /* 0 months, 1 weeks, 2 hours */
    uint8_t zero5;
    // Starts at offset 6. For kind 2 the interval is little-endian: 300 hours is 0x012C, stored as
    // 2C 01.
    uint8_t fields[5]; /* kind 0: months, week of month, weekday, hour, minute; kind 1: weeks, weekday,
                          hour, minute; kind 2: uint16 interval hours in fields[0..1] */
    uint8_t zero11;
    // These three make up bytes 12 to 15. They come from the library on reading, so a record that
    // was read and is compared with one built by hand can differ here alone.
    uint16_t nextYear;
    uint8_t nextMonth;
    uint8_t nextDay;
} DxCtrlSelfCalibrationSchedule;

// The wider form gives each part of the time a field of its own instead of packing it by kind.
// Explicit zero bytes stand where alignment would leave gaps, which puts weekday at offset 16 and
// intervalHours at 24.
typedef struct DxCtrlSelfCalibrationScheduleV2 {
    int32_t timing;
    int32_t kind;
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t week;
    uint8_t zero13[3];
    int32_t weekday;
    uint8_t hour;
    uint8_t minute;
    uint8_t zero22[2];
    int32_t intervalHours;
} DxCtrlSelfCalibrationScheduleV2;

#pragma pack(push, 2)
// With a uint16_t and four bytes the record is 6 bytes long. The marker for no time is therefore
// six bytes of 0xFF, and a reader has to test for it before using the year, which would read as
// 65535.
typedef struct DxCtrlSelfCalibrationClockTime {
    uint16_t year; /* 0xFFFF with every other field 0xFF: no time */
    uint8_t month, day, hour, minute;
} DxCtrlSelfCalibrationClockTime;
#pragma pack(pop)

/* Legacy target and result (the type names are ours). */
typedef struct DxCtrlSelfCalibrationTargetLegacy {
    // The two halves take 4 bytes and colour1 starts right after them. With pad147 at offset 147 a
    // colour comes to 147 - 7 = 140 bytes.
    uint16_t a, b;
    colour colour1;
    uint16_t c;
    uint8_t d;
    uint8_t pad147;
    colour colour2, colour3, colour4;
    int32_t e;
} DxCtrlSelfCalibrationTargetLegacy;

typedef struct DxCtrlSelfCalibrationResultLegacy {
    // Four colours of 140 bytes follow the first 4 bytes, so the last field lies at 4 + 560 = 564.
    uint16_t a, b;
    colour colour1, colour2, colour3, colour4;
    uint32_t f;
} DxCtrlSelfCalibrationResultLegacy;

// The packing to 4 bytes matters for this record: luminance lies at offset 4 and white at 12. With
// natural alignment of the double both would move, and the record would no longer match the
// asserted offsets.
typedef struct DxCtrlSelfCalibrationTargetV3 {
    uint8_t active;
    uint8_t pad1;
    uint16_t targetID;
    double luminance;
    colour white;
    int32_t colorTemperature;
    // The value 255 is not among the DXC_GAMUT codes, which end at 9. It says that red, green and
    // blue carry the gamut.
    int32_t gamut; /* 1 native, 255 the primaries below */
    colour red, green, blue;
    int32_t gammaIndex;
    uint8_t gamutClipping;
    // Brings the size from 585 to 588, a multiple of 4.
    uint8_t pad585[3];
} DxCtrlSelfCalibrationTargetV3;

typedef struct DxCtrlSelfCalibrationResultV4 {
    // The initial value is 65535 in this unsigned field, not -1. A test for failure must set it
    // apart, since a calibration that has not run yet is non-zero as well.
    uint16_t error; /* 0xFFFF none yet, 0 success */
    uint16_t reserved2;
    double whiteLuminance;
    // Five colours of 140 bytes from offset 12: white 12, red 152, green 292, blue 432 and black
    // 572. The gamma index follows at 712.
    colour white, red, green, blue, black;
    uint32_t targetGammaIndex;
} DxCtrlSelfCalibrationResultV4;

typedef struct DxCtrlSelfCalibrationResultSetting {
    int32_t brightness;
    int32_t contrast;
    // Nine doubles from offset 8, followed by the emulation matrix at 8 + 72 = 80. Packing to 4
    // adds nothing between them.
    double gainMatrix[9];
    double emulationMatrix[9];
} DxCtrlSelfCalibrationResultSetting;

// The doubles start at offset 4, so the record has 4 + 24 = 28 bytes where natural alignment would
// make 32.
typedef struct DxCtrlSelfCorrectionTarget {
    uint8_t active;
    uint8_t pad1;
    uint16_t targetID;
    double P, Q, R;
} DxCtrlSelfCorrectionTarget;

typedef struct DxCtrlSelfCorrectionResult {
    // Takes the place that the active flag and its padding have in the target record, so the two
    // records are alike in size but must not be cast into each other.
    uint16_t error; /* 0 = a valid result */
    uint16_t reserved2;
    double P, Q, R;
} DxCtrlSelfCorrectionResult;

/* Usage time: the low 32 bits are the hours, so the record also reads as one 64-bit value. */
typedef struct DxCtrlUsageTime {
    // Read as one 64-bit number the record equals the hours only while the other half is 0; with 1
    // there it would be 4294967296 higher. Use this field when only the hours are wanted.
    uint32_t hours;
    int32_t other;
} DxCtrlUsageTime;

/* Hardware patch as record callers build it; they pass its fields to DxCtrlShowColorPatch. */
typedef struct DxCtrlColorPatch {
    // Field order is the argument order of DxCtrlShowColorPatch. A field moved here leaves that
    // call compiling, as neighbouring arguments share a type, so both have to change together.
    double R, G, B;
    int32_t mode1, mode2;
    int32_t x, y, width, height;
} DxCtrlColorPatch;

typedef struct DxCtrlSensorMeasurementRect {
    // Unsigned 16-bit parts, while DxCtrlGetSensorMeasurementPosition reports its coordinates
    // through int pointers; the two results cannot share variables.
    uint16_t x, y, width, height;
} DxCtrlSensorMeasurementRect;

typedef struct DxCtrlPMInformation {
    // Test the byte against zero, not against 1, since any non-zero value means yes. The same goes
    // for the feature record below.
    uint8_t bytes[12]; /* byte 1 non-zero: contrast adjustable */
} DxCtrlPMInformation;

typedef struct DxCtrlSupportedFeatureRecord {
    uint8_t bytes[32]; /* byte 5 non-zero: hue adjustable */
} DxCtrlSupportedFeatureRecord;

/* Six values in the order red, green, blue, cyan, magenta, yellow. */
typedef struct DxCtrlSixColors {
    // A long has 8 bytes on the 64-bit Unix platforms, which makes 6 * 8 = 48. The single-colour
    // setters take int32_t, so a value moved between the two forms changes its width.
    long red, green, blue, cyan, magenta, yellow;
} DxCtrlSixColors;

typedef struct DxCtrlFirmwareVersion {
    // A version comparison has to look at this number first and at the next one only when the
    // first is equal.
    uint32_t system; /* the first two numbers are the pair the firmware checks compare */
    uint32_t controller;
    uint32_t dp;
} DxCtrlFirmwareVersion;

typedef struct DxCtrlSignalInformation {
    int32_t field0;
    int32_t field4;
    // Look at this before relying on anything in DxCtrlSignalInfoFrame.
    int32_t infoFrameInvalid; /* 1: the info-frame fields are meaningless */
    int32_t field12;
    int32_t field16;
    // Five 4-byte fields put it at offset 20, which is not a multiple of 8. It depends on the
    // packing; natural alignment would move it to 24.
    double value20;
} DxCtrlSignalInformation;

typedef struct DxCtrlSignalInfoFrame {
    int32_t field0;
    DxCtrlInputRange inputRange;
    DxCtrlBitDepth bitDepth;
    int32_t field12;
    int32_t field16;
    // The value -1 means unknown and not an ordinary range, so a test such as eotf != 2 also
    // catches signals nothing is known about.
    DxCtrlEOTF eotf; /* 2 PQ, 3 HLG, -1 unknown */
} DxCtrlSignalInfoFrame;

#pragma pack(pop)

/* Fifth-generation self-calibration objects: counted handles, each released exactly once. */
typedef struct DxCtrlSelfCalTargetV5Object* DxCtrlSelfCalTargetV5;
// Each object kind is a pointer to a struct type of its own that is not defined here. Callers
// cannot look inside, and in C++ a result handle passed to a target function does not compile.
typedef struct DxCtrlSelfCalResultV5Object* DxCtrlSelfCalResultV5;
typedef struct DxCtrlSelfCalResultSettingV5Object* DxCtrlSelfCalResultSettingV5;

/* ---- A. Search, identity and fixed facts -------------------------------------------------------
 * Per-monitor calls name the monitor by serial and product alone; it must be connected, it need not
 * have been found by the last search. */
DXC_API int DxCtrlFind(const DxCtrlCommunicationPass* paths, int count);
// An alternative to DxCtrlFind that takes no list of paths.
DXC_API int DxCtrlFindWithFile(int flags); /* searches the monitors the world file lists */
// Gives the number of monitors to go through with DxCtrlGetSerialProduct, which turns a position
// into the serial and product that the per-monitor calls below expect.
DXC_API int DxCtrlGetNumMonitors(void);
DXC_API int32_t DxCtrlRelease(void);
// The buffers need 9 and 17 bytes: up to 8 and 16 characters and the closing NUL. No sizes are
// passed, so the function cannot notice a shorter buffer.
DXC_API int32_t DxCtrlGetSerialProduct(int index, char* serial /*9*/, char* product /*17*/);
// The answer and the failure share the return value, so test the sign first. Most getters here
// differ: they return a result code and write the value through a pointer.
DXC_API int32_t DxCtrlGetPanelRevision(const char* s, const char* p); /* negative on failure */
// Support queries take no result pointer; the answer is the return value itself. That makes them
// unlike the int32_t calls, where the return value is a result code.
DXC_API int DxCtrlSupportedFirmwareVersion(const char* s, const char* p);
DXC_API int32_t DxCtrlGetFirmwareVersion(const char* s, const char* p, DxCtrlFirmwareVersion* version);
DXC_API int32_t DxCtrlGetNativeResolution(const char* s, const char* p, unsigned* width, unsigned* height);
/* 1 with a built-in sensor (the model's sensor kind, 1 unless set, written to *kind when kind is not null), else 0. */
DXC_API int DxCtrlHasSensor(const char* s, const char* p, uint8_t* kind);
/* The handle is the built-in sensor's serial, a NUL-terminated text the library keeps. */
DXC_API int32_t DxCtrlGetHIDHandle(const char* s, const char* p, void** handle);
// Both coordinates come back through pointers, while the rectangle call below fills one record.
// Each has its own notion of support: the rectangle has a query, this call has none.
DXC_API int32_t DxCtrlGetSensorMeasurementPosition(const char* s, const char* p, int* x, int* y, int which);
DXC_API int DxCtrlSupportedSensorMeasurementRect(const char* s, const char* p);
DXC_API int32_t DxCtrlGetSensorMeasurementRect(const char* s, const char* p, DxCtrlSensorMeasurementRect* rect);
// The record holds raw bytes, so its meaning depends on the offset. Byte 5 answers whether hue can
// be adjusted in the given mode.
DXC_API int32_t DxCtrlGetSupportedFeature(const char* s, const char* p, int mode, DxCtrlSupportedFeatureRecord* out);
// Ask DxCtrlSupportedTemperature with the same kind first; support is reported per kind and not
// per monitor.
DXC_API int32_t DxCtrlGetTemperature(const char* s, const char* p, int kind, double* t);
DXC_API int DxCtrlSupportedTemperature(const char* s, const char* p, int kind);
DXC_API int DxCtrlSupportedDimmerOut(const char* s, const char* p);
DXC_API int32_t DxCtrlGetDimmerOut(const char* s, const char* p, uint16_t* value);
DXC_API int32_t DxCtrlGetUsageTime(const char* s, const char* p, DxCtrlUsageTime* usage);
DXC_API int DxCtrlFSSupportedUsageTimeEachBrightness(const char* s, const char* p);
// In a parameter the array is a plain pointer, so the compiler does not check its length. The
// caller must provide ten int32_t.
DXC_API int32_t DxCtrlFSGetUsageTimeEachBrightness(const char* s, const char* p, int32_t times[10]);
DXC_API int DxCtrlSupportedBackLightLightingTime(const char* s, const char* p);
DXC_API int32_t DxCtrlGetBackLightLightingTime(const char* s, const char* p, int32_t* time);
DXC_API int DxCtrlSupportedKeyPushCount(const char* s, const char* p);
DXC_API int32_t DxCtrlGetKeyPushCount(const char* s, const char* p, int key, int32_t* count);
DXC_API int DxCtrlSupportedPowerSaveTime(const char* s, const char* p);
DXC_API int32_t DxCtrlGetPowerSaveTime(const char* s, const char* p, int32_t* time);
DXC_API int32_t DxCtrlGetPower(const char* s, const char* p, uint8_t* on);

/* ---- B. Saving and resetting --------------------------------------------------------------------
 * Every setting reaches the monitor's store at once; DxCtrlSave checks the flag and the feature. */
DXC_API int32_t DxCtrlSave(const char* s, const char* p, int flag);
// Takes a DXC_RESET group, whose numbers differ from the DXC_SAVE flags of the call above.
DXC_API int32_t DxCtrlReset(const char* s, const char* p, int group);
// The last two arguments are both int, so a kind and a slot given in the wrong order still
// compile.
DXC_API int32_t DxCtrlSaveAtIndex(const char* s, const char* p, int kind, int slot);
DXC_API int32_t DxCtrlResetAtIndex(const char* s, const char* p, int kind, int index);
DXC_API int DxCtrlSupportedCalibrationDataCopy(const char* s, const char* p);
// The source port comes first. Swapped arguments compile and copy the other way, so the data meant
// to be kept would be overwritten.
DXC_API int32_t DxCtrlCopyCalibrationData(const char* s, const char* p, int fromPort, int toPort);

/* ---- C. Colour modes and preset modes ------------------------------------------------------------ */
DXC_API int DxCtrlSupportedMode(const char* s, const char* p);
DXC_API int DxCtrlGetModeCount(const char* s, const char* p);
DXC_API int32_t DxCtrlGetMode(const char* s, const char* p, int32_t* index);
DXC_API int32_t DxCtrlSetMode(const char* s, const char* p, int32_t index);
// Ask for the size, allocate that many bytes and pass the same number to DxCtrlGetModeName. As the
// NUL is included, no extra byte is needed. A size of 0 has to be handled first: there are no
// names to fetch.
DXC_API int DxCtrlGetModeNameSize(const char* s, const char* p); /* includes the NUL; 0 = no names */
DXC_API int32_t DxCtrlGetModeName(const char* s, const char* p, int index, char* buffer, int size);
DXC_API int32_t DxCtrlSetModeName(const char* s, const char* p, int index, const char* name);
DXC_API int DxCtrlSupportedFlavor(const char* s, const char* p);
DXC_API int32_t DxCtrlGetFlavor(const char* s, const char* p, int32_t* flavour);
DXC_API int32_t DxCtrlSetFlavor(const char* s, const char* p, int32_t flavour);
// Asks about a preset given by number, so it can be used for a preset other than the current one.
// The setter for flavours has no such form.
DXC_API int32_t DxCtrlGetPresetFlavor(const char* s, const char* p, int mode, int32_t* flavour);
DXC_API int DxCtrlSupportedPresetMode(const char* s, const char* p);
DXC_API int32_t DxCtrlGetPresetMode(const char* s, const char* p, DxCtrlPresetMode* preset);
DXC_API int32_t DxCtrlSetPresetMode(const char* s, const char* p, DxCtrlPresetMode preset);
// Takes the number itself, unlike the calls around it; pass preset.number when a DxCtrlPresetMode
// is at hand.
DXC_API int DxCtrlHasPresetMode(const char* s, const char* p, int preset);
// The position is a place in the monitor's list, not a preset number. The number comes out in the
// record and is what the other calls need.
DXC_API int32_t DxCtrlEnumPresetMode(const char* s, const char* p, int position, DxCtrlPresetMode* out);
DXC_API int DxCtrlGetPresetModeCount(const char* s, const char* p);
DXC_API int DxCtrlGetPresetModeNameSize(const char* s, const char* p); /* includes the NUL */
// The buffer follows the same pattern as the mode names: DxCtrlGetPresetModeNameSize gives the
// bytes to allocate, NUL included.
DXC_API int32_t DxCtrlGetPresetModeName(const char* s, const char* p, DxCtrlPresetMode preset, char* buffer, int size);
DXC_API int32_t DxCtrlSetPresetModeName(const char* s, const char* p, DxCtrlPresetMode preset, const char* name);
DXC_API int DxCtrlSupportedPMFunction(const char* s, const char* p, int preset, int function);
DXC_API int32_t DxCtrlGetPMInformation(const char* s, const char* p, int preset, DxCtrlPMInformation* out);
DXC_API int32_t DxCtrlGetCurrentCalibrationPM(const char* s, const char* p, DxCtrlPresetMode* out);
// The rows argument is an array of pointers to rows, one per port, each with one flag per mode. A
// two-dimensional C array has another layout and cannot be passed; build the list of row pointers
// first.
DXC_API int32_t DxCtrlGetModeSkipAll(const char* s, const char* p, signed char** rows, int portCount, int modeCount);
// The two counts keep the order of the getter: number of rows, then length of a row. Both are int,
// so swapping them compiles but describes another table.
DXC_API int32_t DxCtrlSetModeSkipAll(const char* s, const char* p, signed char** rows, int rowCount, int rowLength);
// One port's row as a flat array, for callers that do not need the pointer table.
DXC_API int32_t DxCtrlGetModeSkipAtPort(const char* s, const char* p, int port, signed char* flags, int count);

/* ---- D. Brightness, contrast and luminance ------------------------------------------------------- */
DXC_API int DxCtrlSupportedBrightness(const char* s, const char* p);
// Steps are long, while hue, saturation and luminance-warning values are int32_t. The pointer
// types differ, so a variable of one kind cannot receive the other.
DXC_API int32_t DxCtrlGetBrightnessForStep(const char* s, const char* p, long* step);
DXC_API int32_t DxCtrlSetBrightnessForStep(const char* s, const char* p, long step);
// The maximum comes first here. DxCtrlGetRangeGain has the minimum first and the hue and
// saturation ranges have the low end first. The two pointers share a type, so a swapped pair
// compiles and yields an empty range.
DXC_API int32_t DxCtrlGetRangeBrightnessForStep(const char* s, const char* p, long* max, long* min);
DXC_API int32_t DxCtrlGetBrightnessForPercentage(const char* s, const char* p, double* fraction);
// Takes a double where the step form takes a long; a step passed here by mistake is silently
// converted.
DXC_API int32_t DxCtrlSetBrightnessForPercentage(const char* s, const char* p, double fraction);
DXC_API int DxCtrlSupportedContrast(const char* s, const char* p);
DXC_API int32_t DxCtrlGetContrastForStep(const char* s, const char* p, long* step);
DXC_API int32_t DxCtrlSetContrastForStep(const char* s, const char* p, long step);
/* `third` may be null; it receives the default step. */
DXC_API int32_t DxCtrlGetRangeContrastForStep(const char* s, const char* p, long* max, long* min, long* third);
DXC_API int32_t DxCtrlGetContrastForPercentage(const char* s, const char* p, double* fraction);
DXC_API int32_t DxCtrlSetContrastForPercentage(const char* s, const char* p, double fraction);
DXC_API int DxCtrlSupportedCandela(const char* s, const char* p);
/* `second` may be null and is left as the caller preset it. */
DXC_API int32_t DxCtrlGetCandela(const char* s, const char* p, double* candela, int32_t* second);
DXC_API int32_t DxCtrlSetCandela(const char* s, const char* p, double candela);
// The order is again maximum, minimum. DxCtrlGetCandelaParam has the same parameter list, so one
// call can stand where the other was meant without a compile error.
DXC_API int32_t DxCtrlGetRangeCandela(const char* s, const char* p, double* max, double* min, double* third);
DXC_API int32_t DxCtrlGetCandelaParam(const char* s, const char* p, double* max, double* min, double* third);
DXC_API int DxCtrlSupportedCandelaOSDRangeHDR(const char* s, const char* p);
DXC_API int DxCtrlGetCandelaOSDRangeHDRCount(const char* s, const char* p);
// The array needs as many doubles as DxCtrlGetCandelaOSDRangeHDRCount reports, and the same number
// goes into count.
DXC_API int32_t DxCtrlGetCandelaOSDRangeHDR(const char* s, const char* p, double* values, int count);
DXC_API int DxCtrlSupportedMaxCandela(const char* s, const char* p);
DXC_API int32_t DxCtrlGetMaxCandela(const char* s, const char* p, double* candela);
// Paired with DxCtrlRollbackMaxCandela, which takes no value: the caller does not have to keep the
// old maximum to go back.
DXC_API int32_t DxCtrlSetMaxCandela(const char* s, const char* p, double candela);
DXC_API int32_t DxCtrlRollbackMaxCandela(const char* s, const char* p);
// Writes a 64-bit state that the restore call below takes back by value. Keep it unchanged until
// then; it has to outlive the luminance update in between, including a path on which that update
// fails.
DXC_API int32_t DxCtrlDisableColorForCandelaUpdate(const char* s, const char* p, uint64_t* state);
DXC_API int32_t DxCtrlRestoreDisableColorForCandelaUpdate(const char* s, const char* p, uint64_t state);
DXC_API int DxCtrlSupportedBrightRegulator(const char* s, const char* p);
DXC_API int32_t DxCtrlSetBrightRegulator(const char* s, const char* p, int on);
DXC_API int DxCtrlSupportedLuminanceWarning(const char* s, const char* p);
DXC_API int32_t DxCtrlGetLuminanceWarning(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetLuminanceWarning(const char* s, const char* p, int32_t value);

/* ---- E. Gains, colour matrices, LUTs, 3D LUT and media emulation -------------------------------- */
DXC_API int DxCtrlSupportedGain(const char* s, const char* p);
// The value is read as uint32_t but set and ranged as int32_t. Convert it before comparing with
// the range, since a mixed comparison turns a negative limit into a huge unsigned number.
DXC_API int32_t DxCtrlGetGain(const char* s, const char* p, uint32_t* value, int channel);
// The value comes before the channel, as in the getter. Both are integers, so a swapped call
// compiles.
DXC_API int32_t DxCtrlSetGain(const char* s, const char* p, int32_t value, int channel);
// Minimum first, the reverse of the brightness and contrast ranges.
DXC_API int32_t DxCtrlGetRangeGain(const char* s, const char* p, int32_t* min, int32_t* max);
DXC_API int DxCtrlSupportedColorMatrix(const char* s, const char* p);
// Gives the number of matrices; the index of the calls below has the same 16-bit type.
DXC_API int32_t DxCtrlGetColorMatrixCount(const char* s, const char* p, uint16_t* count);
DXC_API int32_t DxCtrlGetColorMatrix(const char* s, const char* p, uint16_t index, double m[9]);
// Nine doubles, and as a parameter the array is a bare pointer: a shorter one is not noticed.
DXC_API int32_t DxCtrlSetColorMatrix(const char* s, const char* p, uint16_t index, const double m[9]);
/* Raw registers: value x 1024, rounded and held to 16 bits. */
DXC_API int32_t DxCtrlGetColorMatrixDirect(const char* s, const char* p, uint16_t index, int16_t v[9]);
// A coefficient of 1.0 is the register value 1024, and 0.7 becomes 717 from 716.8. Sixteen signed
// bits reach from -32.0 to just under 32.0, so larger coefficients end at the limit and do not
// read back as they were set.
DXC_API int32_t DxCtrlSetColorMatrixDirect(const char* s, const char* p, uint16_t index, const int16_t v[9]);
DXC_API int DxCtrlSupportedLUT(const char* s, const char* p, int kind);
/* `reserved` must be null. */
DXC_API int32_t DxCtrlGetLUT(const char* s, const char* p, DxCtrlLUTKind kind, double table[256], void* reserved);
// One table of 256 entries for one channel, so a full load takes three calls, with kinds 1, 2 and
// 3 or, in preset 10, with 5, 6 and 7.
DXC_API int32_t DxCtrlSetLUT(const char* s, const char* p, DxCtrlLUTKind kind, const double table[256], void* reserved);
DXC_API int DxCtrlSupportedLUT10bit(const char* s, const char* p);
// All three channels at once with 2^10 = 1024 entries each. Compare entries with DXC_LUT_CLIPPED
// before computing with them. An exact comparison works, as 32768 has an exact double form.
DXC_API int32_t DxCtrlGetLUT10bit(const char* s, const char* p, double r[1024], double g[1024], double b[1024]);
DXC_API int32_t DxCtrlSetLUT10bit(const char* s, const char* p, const double* r, const double* g, const double* b);
// The length to allocate for each of the three front-LUT arrays and to pass as count. The bits
// argument of those calls is a separate matter and does not replace it.
DXC_API int DxCtrlGetFrontLUTSize(const char* s, const char* p);
DXC_API int32_t DxCtrlGetFrontLUT(const char* s, const char* p, int bits, double* r, double* g, double* b, int count);
DXC_API int32_t DxCtrlSetFrontLUT(const char* s, const char* p, int bits, const double* r, const double* g,
                                  const double* b, int count);
DXC_API int32_t DxCtrlGetFrontLUTPrecision(const char* s, const char* p, int* precision);
DXC_API int DxCtrlGetSelfCalLUTSize(const char* s, const char* p);
DXC_API int DxCtrlSupported3DLUT(const char* s, const char* p);
DXC_API int32_t DxCtrlEnable3DLUT(const char* s, const char* p, int on);
DXC_API uint16_t DxCtrlGet3DLUTGridCount(const char* s, const char* p);
// Sized by DxCtrlGet3DLUTGridCount, which has to be asked first; its uint16_t answer widens to the
// int count without loss.
DXC_API int32_t DxCtrlGet3DLUTGridLevels(const char* s, const char* p, uint16_t* levels, int count);
// The entries are 6-byte records, so the buffer is counted in records and not in 16-bit numbers.
DXC_API int32_t DxCtrlGet3DLUTDirect(const char* s, const char* p, DXC_3DLUT_VALUE_DIRECT* entries, int gridCount);
DXC_API int32_t DxCtrlSet3DLUTDirect(const char* s, const char* p, const DXC_3DLUT_VALUE_DIRECT* entries,
                                     int gridCount);
DXC_API int DxCtrlSupportedMediaEmu(const char* s, const char* p);
DXC_API int DxCtrlGetMediaEmuCount(const char* s, const char* p);
DXC_API int32_t DxCtrlGetMediaEmuSelection(const char* s, const char* p, int32_t* first, int32_t* second);
// Both selections are passed in one call, so changing one of them means reading the pair first and
// handing the other back unchanged.
DXC_API int32_t DxCtrlSetMediaEmuSelection(const char* s, const char* p, int32_t first, int32_t second);
DXC_API int32_t DxCtrlGetMediaEmuEnable(const char* s, const char* p, bool* first, bool* second);
// As with the selections, the two flags are set together; read them first to keep the one that is
// not meant to change.
DXC_API int32_t DxCtrlSetMediaEmuEnable(const char* s, const char* p, bool first, bool second);
DXC_API int DxCtrlSupportedREC709GamutWarningForREC2020(const char* s, const char* p);
DXC_API int DxCtrlSupportedXYZFormat(const char* s, const char* p);
DXC_API int32_t DxCtrlSetXYZFormat(const char* s, const char* p, int format);

/* ---- F. Hue, saturation, lightness and black level ---------------------------------------------- */
DXC_API int DxCtrlSupported6ColorsHue(const char* s, const char* p, int flag);
DXC_API int DxCtrlSupported6ColorsSaturation(const char* s, const char* p, int flag);
// The result pointer stands before the colour argument, and the setter likewise has the value
// before the colour. In the setter both are int32_t or int, so a swapped pair compiles.
DXC_API int32_t DxCtrlGet6ColorsHue(const char* s, const char* p, int32_t* value, int colour);
DXC_API int32_t DxCtrlSet6ColorsHue(const char* s, const char* p, int32_t value, int colour);
DXC_API int32_t DxCtrlGet6ColorsSaturation(const char* s, const char* p, int32_t* value, int colour);
DXC_API int32_t DxCtrlSet6ColorsSaturation(const char* s, const char* p, int32_t value, int colour);
// Low end first. The limits are long while the values are int32_t, so a limit used as a value has
// to be narrowed.
DXC_API int32_t DxCtrlGetRange6ColorsHue(const char* s, const char* p, long* low, long* high, int flag);
DXC_API int32_t DxCtrlGetRange6ColorsSaturation(const char* s, const char* p, long* low, long* high, int flag);
// The forms ending in 2 take no flag, and they are the ones whose names match the per-colour
// functions below.
DXC_API int32_t DxCtrlGetRange6ColorsHue2(const char* s, const char* p, long* low, long* high);
DXC_API int32_t DxCtrlGetRange6ColorsSaturation2(const char* s, const char* p, long* low, long* high);
DXC_API int DxCtrlSupported6ColorsLightness(const char* s, const char* p);
DXC_API int32_t DxCtrlGetRange6ColorsLightness(const char* s, const char* p, long* low, long* high);

// From here on the colour is part of the function name instead of an argument. Each of the six
// colours has a getter and a setter for hue, saturation and lightness, 36 functions in all, with
// one shared signature per direction. A call for the wrong colour or property therefore compiles.
DXC_API int32_t DxCtrlGetRedHue2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetRedHue2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetRedSaturation2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetRedSaturation2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetRedLightness(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetRedLightness(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetGreenHue2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetGreenHue2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetGreenSaturation2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetGreenSaturation2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetGreenLightness(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetGreenLightness(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetBlueHue2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetBlueHue2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetBlueSaturation2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetBlueSaturation2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetBlueLightness(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetBlueLightness(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetCyanHue2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetCyanHue2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetCyanSaturation2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetCyanSaturation2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetCyanLightness(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetCyanLightness(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetMagentaHue2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetMagentaHue2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetMagentaSaturation2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetMagentaSaturation2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetMagentaLightness(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetMagentaLightness(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetYellowHue2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetYellowHue2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetYellowSaturation2(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetYellowSaturation2(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetYellowLightness(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetYellowLightness(const char* s, const char* p, int32_t value);

// Sets six colours in one call. The record is passed by value with its fields in the order red,
// green, blue, cyan, magenta, yellow. Every field is sent, so fill in the colours that should stay
// as they are with their current values.
DXC_API int32_t DxCtrlSet6ColorsAllHue2(const char* s, const char* p, DxCtrlSixColors values);
DXC_API int32_t DxCtrlSet6ColorsAllSaturation2(const char* s, const char* p, DxCtrlSixColors values);
DXC_API int32_t DxCtrlSet6ColorsAllLightness(const char* s, const char* p, DxCtrlSixColors values);
DXC_API int DxCtrlSupportedBlackLevel(const char* s, const char* p, int kind);
// A caller that needs the level later has to remember what it set. The value stands before the
// kind.
DXC_API int32_t DxCtrlSetBlackLevel(const char* s, const char* p, int32_t value, int kind);

/* ---- G. Preset-mode parameters --------------------------------------------------------------------- */
DXC_API int DxCtrlSupportedColorTemperatureIndex(const char* s, const char* p);
// Answers with one of the DXC_CT codes or another index the monitor lists, so the number is to be
// compared with codes and not used as kelvin.
DXC_API int32_t DxCtrlGetColorTemperatureIndex(const char* s, const char* p, int32_t* index);
DXC_API int32_t DxCtrlSetColorTemperatureIndex(const char* s, const char* p, DxCtrlColorTemperatureIndex index);
// Lists the supported values one position at a time; the value that comes out is what
// DxCtrlSetColorTemperatureIndex takes, not the position.
DXC_API int32_t DxCtrlEnumColorTemperatureIndex(const char* s, const char* p, int position,
                                                DxCtrlColorTemperatureIndex* value);
// Takes the temperature itself, such as 6500. The index setter above takes a code such as
// DXC_CT_D65. A code given here would be read as more than 268 million kelvin.
DXC_API int32_t DxCtrlSetColorTemperature(const char* s, const char* p, unsigned kelvin);
DXC_API int DxCtrlSupportedGammaIndex(const char* s, const char* p);
DXC_API int32_t DxCtrlGetGammaIndex(const char* s, const char* p, int32_t* index);
// Takes a DXC_GAMMA code. A plain exponent such as 2.2 goes to DxCtrlSetGamma; given here it would
// be cut to 2 by the conversion to an integer.
DXC_API int32_t DxCtrlSetGammaIndex(const char* s, const char* p, DxCtrlGammaIndex index);
DXC_API int32_t DxCtrlEnumGammaIndex(const char* s, const char* p, int position, DxCtrlGammaIndex* value);
DXC_API int32_t DxCtrlSetGamma(const char* s, const char* p, double gamma);
DXC_API int DxCtrlSupportedGamutIndex(const char* s, const char* p);
DXC_API int32_t DxCtrlGetGamutIndex(const char* s, const char* p, int32_t* index);
// Takes a DXC_GAMUT code; the gamma and temperature codes of the same standard have other numbers.
DXC_API int32_t DxCtrlSetGamutIndex(const char* s, const char* p, DxCtrlGamutIndex index);
DXC_API int32_t DxCtrlEnumGamutIndex(const char* s, const char* p, int position, DxCtrlGamutIndex* value);
DXC_API int DxCtrlSupportedClipping(const char* s, const char* p);
DXC_API int32_t DxCtrlGetClipping(const char* s, const char* p, bool* on);
DXC_API int32_t DxCtrlSetClipping(const char* s, const char* p, bool on);
DXC_API int DxCtrlSupportedHLGSystemGamma(const char* s, const char* p);
DXC_API int32_t DxCtrlGetHLGSystemGammaEnable(const char* s, const char* p, bool* on);
// A switch separate from the value: the enable calls take a bool, the value calls the codes 0 to
// 5.
DXC_API int32_t DxCtrlSetHLGSystemGammaEnable(const char* s, const char* p, bool on);
DXC_API int32_t DxCtrlGetHLGSystemGamma(const char* s, const char* p, DxCtrlHLGSystemGamma* value);
/* DXC_HLG_NONE leaves the value as it is. */
DXC_API int32_t DxCtrlSetHLGSystemGamma(const char* s, const char* p, DxCtrlHLGSystemGamma value);
DXC_API int DxCtrlSupportedHLGSystemGammaClipping(const char* s, const char* p);
// Writes a uint8_t although its setter takes a bool, so the address of a bool variable does not
// fit and an intermediate is needed.
DXC_API int32_t DxCtrlGetHLGSystemGammaClipping(const char* s, const char* p, uint8_t* on);
DXC_API int32_t DxCtrlSetHLGSystemGammaClipping(const char* s, const char* p, bool on);
DXC_API int32_t DxCtrlSetGammaAdjustmentState(const char* s, const char* p, int8_t state);

/* ---- H. Chromaticities (x and y of red, green, blue and white) ----------------------------------- */
DXC_API int DxCtrlSupportedSystemChromaticity(const char* s, const char* p);
// Filled through a pointer, while the setter takes the record by value. To change one primary,
// read the record, edit it and pass back the whole.
DXC_API int32_t DxCtrlGetSystemChromaticity(const char* s, const char* p, PrimaryColours* out);
DXC_API int32_t DxCtrlSetSystemChromaticity(const char* s, const char* p, PrimaryColours colours);
// Undoes a setting without being given the old colours; which selects what is rolled back.
DXC_API int32_t DxCtrlRollbackSystemChromaticity(const char* s, const char* p, int which);
/* X, Y, Z, x and y of red, green, blue and white as the monitor now shows them. */
DXC_API int32_t DxCtrlGetRGBWChromaticities(const char* s, const char* p, PrimaryColours* out);

/* ---- I. Panel functions, controls and locks ------------------------------------------------------- */
DXC_API int DxCtrlSupportedColorDisable(const char* s, const char* p);
// The argument says off, so non-zero disables the colour. It runs opposite to calls such as
// DxCtrlSetBackLightState, whose argument is named on.
DXC_API int32_t DxCtrlSetColorDisable(const char* s, const char* p, int off);
// Unlike the setter above it also reports through result, so the pointer is part of the call and
// not an optional extra.
DXC_API int32_t DxCtrlDisableColor(const char* s, const char* p, int8_t value, int8_t* result);
DXC_API int DxCtrlSupportedBlackInsertion(const char* s, const char* p);
DXC_API int32_t DxCtrlGetBlackInsertion(const char* s, const char* p, int32_t* value);
DXC_API int32_t DxCtrlSetBlackInsertion(const char* s, const char* p, int32_t value);
DXC_API int32_t DxCtrlGetBackLightState(const char* s, const char* p, bool* on);
// The setter takes an int but the getter fills a bool, so a value that was read converts back
// without loss.
DXC_API int32_t DxCtrlSetBackLightState(const char* s, const char* p, int on);
DXC_API int DxCtrlSupportedFlatfieldTCStatus(const char* s, const char* p);
DXC_API int32_t DxCtrlGetFlatfieldTCStatus(const char* s, const char* p, int32_t* status);
// Setting the flat-field status has a getter and a support query to go with it. The gamma status
// call below has neither.
DXC_API int32_t DxCtrlSetFlatfieldTCStatus(const char* s, const char* p, int32_t status);
DXC_API int32_t DxCtrlSetGammaTCStatus(const char* s, const char* p, int32_t status);
DXC_API int DxCtrlSupportedFlatfieldBrightImproveSetting(const char* s, const char* p);
DXC_API int32_t DxCtrlSetFlatfieldBrightImproveSetting(const char* s, const char* p, int8_t value);
// Takes no value, so the caller does not need to know the default it goes back to.
DXC_API int32_t DxCtrlSetFlatfieldBrightImproveSettingDefault(const char* s, const char* p);
DXC_API int DxCtrlSupportedFlatfieldPriority(const char* s, const char* p);
DXC_API int32_t DxCtrlGetFlatfieldPriority(const char* s, const char* p, int32_t* priority);
DXC_API int32_t DxCtrlSetFlatfieldPriority(const char* s, const char* p, int32_t priority);
DXC_API int DxCtrlSupportedGlimmerSense(const char* s, const char* p);
DXC_API int32_t DxCtrlGetGlimmerSense(const char* s, const char* p, uint8_t* value);
DXC_API int32_t DxCtrlSetGlimmerSense(const char* s, const char* p, uint8_t value);
DXC_API int DxCtrlSupportedKeyLockSetting(const char* s, const char* p);
DXC_API int32_t DxCtrlGetKeyLockState(const char* s, const char* p, DxCtrlKeyLockState* state);
// Unlocking is state 0; the two locked states have to be told apart when a lock is restored. Read
// the state before changing it and set that same number again afterwards.
DXC_API int32_t DxCtrlSetKeyLockState(const char* s, const char* p, DxCtrlKeyLockState state);
DXC_API int32_t DxCtrlSetTimeoutKeyLock(const char* s, const char* p, uint16_t timeout);
/* Shows the indicator and writes the key-lock state it shows to *value. */
DXC_API int32_t DxCtrlShowIndicatorOSD(const char* s, const char* p, DxCtrlKeyLockState* value);
DXC_API int32_t DxCtrlHideIndicatorOSD(const char* s, const char* p, int32_t value);
// Starts an adjustment that DxCtrlGetAutoAdjust then follows. The caller has to keep polling until
// the state is 0: polling is what moves it on, so waiting without a call leaves it where it was.
DXC_API int32_t DxCtrlSetAutoAdjust(const char* s, const char* p, int kind, int option);
/* Non-zero while the adjustment runs; each poll moves it on. */
DXC_API int32_t DxCtrlGetAutoAdjust(const char* s, const char* p, int32_t* state);

/* ---- J. Inputs and signals ------------------------------------------------------------------------- */
DXC_API unsigned DxCtrlGetInputPortCount(const char* s, const char* p);
DXC_API int DxCtrlGetSupportedInputPortCount(const char* s, const char* p);
// Pass the room in the array as count. DxCtrlGetSupportedInputPortCount returns int and
// DxCtrlGetInputPortCount unsigned, so take care not to compare the two with a negative answer in
// play.
DXC_API int32_t DxCtrlGetInputPorts(const char* s, const char* p, DxCtrlInputPort* ports, int count);
DXC_API int32_t DxCtrlGetInputPort(const char* s, const char* p, DxCtrlInputPort* port);
DXC_API int32_t DxCtrlGetInputSignalMode(const char* s, const char* p, int32_t* mode);
DXC_API int DxCtrlSupportedTargetSelection(const char* s, const char* p);
DXC_API int32_t DxCtrlGetTargetSelectionInputPort(const char* s, const char* p, DxCtrlInputPort* port);
// Takes a port identifier of the kind DxCtrlGetInputPorts lists, not a position in that list.
DXC_API int32_t DxCtrlSetTargetSelectionInputPort(const char* s, const char* p, DxCtrlInputPort port);
/* Support queries the callers use without naming them. */
DXC_API int DxCtrlSupportedSignalResolution(const char* s, const char* p);
// Asks about a given port, which need not be the one that DxCtrlGetInputPort reports.
DXC_API int32_t DxCtrlGetSignalResolution(const char* s, const char* p, int port, int32_t* width, int32_t* height);
DXC_API int DxCtrlSupportedSignalInformation(const char* s, const char* p);
// Carries the infoFrameInvalid flag, so ask for this record together with DxCtrlGetSignalInfoFrame
// when the info frame is to be interpreted.
DXC_API int32_t DxCtrlGetSignalInformation(const char* s, const char* p, int port, DxCtrlSignalInformation* out);
DXC_API int DxCtrlSupportedSignalInfoFrame(const char* s, const char* p);
// Has no port argument, in contrast to the signal-information call, so the two can be about
// different ports unless the caller asks that one for the current port.
DXC_API int32_t DxCtrlGetSignalInfoFrame(const char* s, const char* p, DxCtrlSignalInfoFrame* out);
DXC_API int DxCtrlSupportedRangeExtension(const char* s, const char* p);
DXC_API int32_t DxCtrlGetRangeExtension(const char* s, const char* p, DxCtrlRangeExtension* value);
DXC_API int DxCtrlSupportedRangeExtensionSetting(const char* s, const char* p);
// The setting is a value of its own beside DxCtrlGetRangeExtension, with its own support query.
DXC_API int32_t DxCtrlGetRangeExtensionSetting(const char* s, const char* p, int32_t* value);

/* ---- K. The monitor's own patch -------------------------------------------------------------------- */
DXC_API int DxCtrlSupportedColorPatch(const char* s, const char* p);
/* Record callers pass the fields of a DxCtrlColorPatch in order. */
DXC_API int32_t DxCtrlShowColorPatch(const char* s, const char* p, double R, double G, double B, int32_t mode1,
                                     int32_t mode2, int32_t x, int32_t y, int32_t width, int32_t height);
DXC_API int DxCtrlSupportedColorPatchFixed(const char* s, const char* p);
// Gives a place number where the free form takes a rectangle and two modes. Ask the query for the
// fixed form, as the free form has a separate one.
DXC_API int32_t DxCtrlShowColorPatchFixed(const char* s, const char* p, double R, double G, double B, int place);
// Takes no patch identity, so one call serves after either way of showing a patch.
DXC_API int32_t DxCtrlHideColorPatch(const char* s, const char* p);
DXC_API int32_t DxCtrlGetColorPatchBitDepth(const char* s, const char* p, int32_t* depth);

/* ---- L. File store --------------------------------------------------------------------------------- */
/* *highest is the highest valid record index. */
DXC_API int32_t DxCtrlFSGetCalDataSize(const char* s, const char* p, unsigned* recordSize, unsigned* highest);
// The highest index is itself valid, so a loop over the records runs up to and including it;
// stopping before it loses the last record. The buffer needs length bytes, and recordSize is the
// size of a whole record.
DXC_API int32_t DxCtrlFSGetCalDataData(const char* s, const char* p, int record, void* buffer, unsigned length);
/* Writes `length` bytes from the start of the record; the rest of the record stays as it was. */
DXC_API int32_t DxCtrlFSSetCalDataData(const char* s, const char* p, int record, const void* data, unsigned length);
DXC_API int32_t DxCtrlFSGetVGDSize(const char* s, const char* p, unsigned* size, unsigned* other);
// The size comes from DxCtrlFSGetVGDSize and has to be asked first to allocate the buffer.
DXC_API int32_t DxCtrlFSGetVGDData(const char* s, const char* p, int which, void* buffer, unsigned size);

/* ---- M. Self-calibration and self-correction --------------------------------------------------------- */
DXC_API int DxCtrlSupportedSelfCalibration(const char* s, const char* p);
DXC_API int DxCtrlSupportedSelfCalibrationV5(const char* s, const char* p);
DXC_API int DxCtrlSupportedSelfCorrection(const char* s, const char* p);
DXC_API int DxCtrlSupportedSelfCalibrationSchedule(const char* s, const char* p);
// The two schedule forms have separate queries. Their records differ in size and layout, 16
// against 28 bytes, so choose the calls by these answers and do not convert one record by a cast.
DXC_API int DxCtrlSupportedSelfCalibrationScheduleV2(const char* s, const char* p);
// Walks the supported codes by index; the code itself comes out through type.
DXC_API int32_t DxCtrlEnumSupportedSelfCalibrationScheduleType(const char* s, const char* p, int index,
                                                               DxCtrlSelfCalibrationScheduleType* type);
DXC_API int DxCtrlSupportedSelfTargetEnable(const char* s, const char* p);
DXC_API int DxCtrlSupportedStandardModeSelfCorrectionTargetFactory(const char* s, const char* p);
DXC_API int DxCtrlSupportedCalibrationAlertTime(const char* s, const char* p);
DXC_API int DxCtrlSupportedCalibrationExecutionTime(const char* s, const char* p);
DXC_API int DxCtrlGetSelfIndexCount(const char* s, const char* p);
// A count separate from DxCtrlGetSelfIndexCount: that one goes with DxCtrlSetSelfIndex, this one
// with DxCtrlSetSelfTargetIndex.
DXC_API int DxCtrlGetSelfTargetCount(const char* s, const char* p);

DXC_API int32_t DxCtrlGetSelfCalibrationSchedule(const char* s, const char* p, DxCtrlSelfCalibrationSchedule* out);
// The record goes in by value and is replaced as a whole. Clear it before filling it in, so that
// the zero bytes and unused parts of fields do not carry leftovers.
DXC_API int32_t DxCtrlSetSelfCalibrationSchedule(const char* s, const char* p, DxCtrlSelfCalibrationSchedule schedule);
DXC_API int32_t DxCtrlGetSelfCalibrationScheduleV2(const char* s, const char* p, DxCtrlSelfCalibrationScheduleV2* out);
// Unlike the first form, kind is a 32-bit number here and the interval in hours has its own field.
DXC_API int32_t DxCtrlSetSelfCalibrationScheduleV2(const char* s, const char* p,
                                                   DxCtrlSelfCalibrationScheduleV2 schedule);
DXC_API int32_t DxCtrlGetSelfCalibrationState(const char* s, const char* p, DxCtrlSelfCalibrationState* state);
// Uses the same numbers as the getter: 1 for running, 0 for idle.
DXC_API int32_t DxCtrlSetSelfCalibrationState(const char* s, const char* p, DxCtrlSelfCalibrationState state);
// Belongs with the unlock call below. Release the lock on every way out, failures included, or
// self-calibration stays locked.
DXC_API int32_t DxCtrlLockSelfCalibration(const char* s, const char* p, uint8_t a, uint8_t b);
DXC_API int32_t DxCtrlUnlockSelfCalibration(const char* s, const char* p, uint8_t a);
DXC_API int32_t DxCtrlGetSelfCalibrationClockTime(const char* s, const char* p, DxCtrlSelfCalibrationClockTime* out);
// Sets the monitor's clock; the result time two calls further down uses the same record. As both
// setters have one signature, the wrong one compiles.
DXC_API int32_t DxCtrlSetSelfCalibrationClockTime(const char* s, const char* p, DxCtrlSelfCalibrationClockTime time);
DXC_API int32_t DxCtrlGetSelfCalibrationResultTime(const char* s, const char* p, DxCtrlSelfCalibrationClockTime* out);
// To store that there is no time, fill all six bytes with 0xFF; a cleared record has year 0 and is
// not that marker.
DXC_API int32_t DxCtrlSetSelfCalibrationResultTime(const char* s, const char* p, DxCtrlSelfCalibrationClockTime time);
DXC_API int32_t DxCtrlGetCalibrationExecutionTime(const char* s, const char* p, unsigned* time);
DXC_API int32_t DxCtrlSetCalibrationExecutionTime(const char* s, const char* p, uint32_t time);
// Names the preset, so each can have its own time; the form above has no preset argument.
DXC_API int32_t DxCtrlGetCalibrationExecutionTimeForG5(const char* s, const char* p, DxCtrlPresetMode preset,
                                                       unsigned* time);
// Takes int32_t where its getter writes unsigned, so a time that was read is converted on the way
// back.
DXC_API int32_t DxCtrlSetCalibrationExecutionTimeForG5(const char* s, const char* p, DxCtrlPresetMode preset,
                                                       int32_t time);
DXC_API int32_t DxCtrlGetCalibrationAlertTime(const char* s, const char* p, uint32_t* time);
DXC_API int32_t DxCtrlSetCalibrationAlertTime(const char* s, const char* p, uint32_t time);
DXC_API int32_t DxCtrlGetSelfCalibrationAgingTime(const char* s, const char* p, uint32_t* time);
DXC_API int32_t DxCtrlGetSelfCalibrationElapsedTime(const char* s, const char* p, uint32_t* time);
DXC_API int32_t DxCtrlGetSelfCalibrationControlColorMode(const char* s, const char* p, uint32_t* mode);
// One mode for the control colour. The target call below takes a mask of DXC_SELFCAL_MODE bits
// instead.
DXC_API int32_t DxCtrlSetSelfCalibrationControlColorMode(const char* s, const char* p, int32_t mode);
DXC_API int32_t DxCtrlGetSelfCalibrationTargetColorMode(const char* s, const char* p, int32_t* mask);
// Replaces the whole mask. To add preset 29, read the mask and or in 2: 1 becomes 3, while passing
// 2 alone would drop preset 28.
DXC_API int32_t DxCtrlSetSelfCalibrationTargetColorMode(const char* s, const char* p, int32_t mask);
DXC_API int32_t DxCtrlMeasureAmbientLight(const char* s, const char* p, double* value, colour* c);
// Reads the light stored with the last result; DxCtrlMeasureAmbientLight above is the call for a
// new measurement. The parameters are the same, so mixing them up compiles.
DXC_API int32_t DxCtrlGetSelfCalibrationResultAmbientLight(const char* s, const char* p, double* value, colour* c);

DXC_API int32_t DxCtrlSetSelfIndex(const char* s, const char* p, DxCtrlPresetMode preset, int subIndex);
// Returns both halves of the selection. Read them before selecting another slot if the old one is
// to be restored.
DXC_API int32_t DxCtrlGetSelfIndex(const char* s, const char* p, DxCtrlPresetMode* preset, int* subIndex);
DXC_API int32_t DxCtrlSetSelfTargetIndex(const char* s, const char* p, int32_t index);
DXC_API int32_t DxCtrlGetSelfTargetIndex(const char* s, const char* p, int32_t* index);
DXC_API int32_t DxCtrlGetSelfTargetEnable(const char* s, const char* p, uint16_t* mask);
// One bit per target in 16 bits. The mode flags below are an array with one signed char per mode
// instead, so the two cannot be exchanged.
DXC_API int32_t DxCtrlSetSelfTargetEnable(const char* s, const char* p, uint16_t mask);
DXC_API int32_t DxCtrlGetEnableSelfCalibrationMode(const char* s, const char* p, signed char* flags, int count);
DXC_API int32_t DxCtrlSetEnableSelfCalibrationMode(const char* s, const char* p, const signed char* flags, int count);
DXC_API int32_t DxCtrlGetSelfTargetPairing(const char* s, const char* p, uint32_t* list, int count);
// The list is const here and plain in the getter; both take its length in entries, not bytes.
DXC_API int32_t DxCtrlSetSelfTargetPairing(const char* s, const char* p, const uint32_t* list, int count);

DXC_API int32_t DxCtrlGetSelfCalibrationTarget(const char* s, const char* p, DxCtrlSelfCalibrationTargetLegacy* out);
// Passes 572 bytes by value. The call works on a copy, so the caller's record does not change, but
// each field is sent: read the current target before altering part of it.
DXC_API int32_t DxCtrlSetSelfCalibrationTarget(const char* s, const char* p, DxCtrlSelfCalibrationTargetLegacy target);
DXC_API int32_t DxCtrlGetSelfCalibrationResult(const char* s, const char* p, DxCtrlSelfCalibrationResultLegacy* out);
DXC_API int32_t DxCtrlGetSelfCalibrationTargetV3(const char* s, const char* p, DxCtrlSelfCalibrationTargetV3* out);
// The caller fills gamut together with the primaries: with 255 the three colours are used, so they
// must not be left uninitialised.
DXC_API int32_t DxCtrlSetSelfCalibrationTargetV3(const char* s, const char* p, DxCtrlSelfCalibrationTargetV3 target);
DXC_API int32_t DxCtrlGetSelfCalibrationResultV4(const char* s, const char* p, DxCtrlSelfCalibrationResultV4* out);
// Lets a caller write a result as well as read one. The error field decides how it will be taken:
// 0 marks it as a success and 0xFFFF as not yet there.
DXC_API int32_t DxCtrlSetSelfCalibrationResultV4(const char* s, const char* p, DxCtrlSelfCalibrationResultV4 result);
DXC_API int32_t DxCtrlGetSelfCalibrationResultSetting(const char* s, const char* p,
                                                      DxCtrlSelfCalibrationResultSetting* out);
// Belongs to the result but is stored by a separate call, so a full result takes two calls, either
// of which can fail on its own.
DXC_API int32_t DxCtrlSetSelfCalibrationResultSetting(const char* s, const char* p,
                                                      DxCtrlSelfCalibrationResultSetting setting);
DXC_API int32_t DxCtrlGetSelfCorrectionTarget(const char* s, const char* p, DxCtrlSelfCorrectionTarget* out);
// The active flag travels with the target, so changing the target also sets whether it is active.
DXC_API int32_t DxCtrlSetSelfCorrectionTarget(const char* s, const char* p, DxCtrlSelfCorrectionTarget target);
DXC_API int32_t DxCtrlGetSelfCorrectionResult(const char* s, const char* p, DxCtrlSelfCorrectionResult* out);
// Uses the same record as the current target. There is no setter for the factory one.
DXC_API int32_t DxCtrlGetStandardModeSelfCorrectionTargetFactory(const char* s, const char* p,
                                                                 DxCtrlSelfCorrectionTarget* out);

/* V5 objects of the selected slot. "Get current" and "Create" answer null on failure. */
DXC_API DxCtrlSelfCalTargetV5 DxCtrlCreateSelfCalTargetV5(const char* s, const char* p);
// The handle counts like a created one and has to be released too. Test it for null before passing
// it on.
DXC_API DxCtrlSelfCalTargetV5 DxCtrlGetCurrentSelfCalTargetV5(const char* s, const char* p);
// Here the monitor is named again: the field setters below take only the object. Prepare the
// object first, then make it current with this call.
DXC_API int32_t DxCtrlSetCurrentSelfCalTargetV5(const char* s, const char* p, DxCtrlSelfCalTargetV5 target);
// Due once for each handle obtained. After it the handle must not be used; liveSelfCalObjects lets
// a test check that none is left over.
DXC_API int32_t DxCtrlReleaseSelfCalTargetV5(DxCtrlSelfCalTargetV5 target);
DXC_API DxCtrlSelfCalResultV5 DxCtrlCreateSelfCalResultV5(const char* s, const char* p);
DXC_API DxCtrlSelfCalResultV5 DxCtrlGetCurrentSelfCalResultV5(const char* s, const char* p);
DXC_API int32_t DxCtrlSetCurrentSelfCalResultV5(const char* s, const char* p, DxCtrlSelfCalResultV5 result);
DXC_API int32_t DxCtrlReleaseSelfCalResultV5(DxCtrlSelfCalResultV5 result);
DXC_API DxCtrlSelfCalResultSettingV5 DxCtrlCreateSelfCalResultSettingV5(const char* s, const char* p);
DXC_API DxCtrlSelfCalResultSettingV5 DxCtrlGetCurrentSelfCalResultSettingV5(const char* s, const char* p);
// The setting is a third object beside target and result, with its own creation, current and
// release calls. Making a result current does not pass a setting along.
DXC_API int32_t DxCtrlSetCurrentSelfCalResultSettingV5(const char* s, const char* p,
                                                       DxCtrlSelfCalResultSettingV5 setting);
DXC_API int32_t DxCtrlReleaseSelfCalResultSettingV5(DxCtrlSelfCalResultSettingV5 setting);

/* V5 target fields; every field has a getter and a setter. */
DXC_API int32_t DxCtrlSelfCalTargetV5SetIDInt16(DxCtrlSelfCalTargetV5 t, uint16_t id);
// Although the name says Int16, the type is unsigned, so the markers from 60000 up come back as
// written.
DXC_API int32_t DxCtrlSelfCalTargetV5GetIDInt16(DxCtrlSelfCalTargetV5 t, uint16_t* id);
DXC_API int32_t DxCtrlSelfCalTargetV5SetLuminance(DxCtrlSelfCalTargetV5 t, double cd);
DXC_API int32_t DxCtrlSelfCalTargetV5GetLuminance(DxCtrlSelfCalTargetV5 t, double* cd);
DXC_API int32_t DxCtrlSelfCalTargetV5SetBlackLuminance(DxCtrlSelfCalTargetV5 t, double cd);
DXC_API int32_t DxCtrlSelfCalTargetV5GetBlackLuminance(DxCtrlSelfCalTargetV5 t, double* cd);
// The 140-byte colour is passed by value and read back through a pointer.
DXC_API int32_t DxCtrlSelfCalTargetV5SetWhite(DxCtrlSelfCalTargetV5 t, colour c);
DXC_API int32_t DxCtrlSelfCalTargetV5GetWhite(DxCtrlSelfCalTargetV5 t, colour* c);
DXC_API int32_t DxCtrlSelfCalTargetV5SetRed(DxCtrlSelfCalTargetV5 t, colour c);
DXC_API int32_t DxCtrlSelfCalTargetV5GetRed(DxCtrlSelfCalTargetV5 t, colour* c);
DXC_API int32_t DxCtrlSelfCalTargetV5SetGreen(DxCtrlSelfCalTargetV5 t, colour c);
DXC_API int32_t DxCtrlSelfCalTargetV5GetGreen(DxCtrlSelfCalTargetV5 t, colour* c);
DXC_API int32_t DxCtrlSelfCalTargetV5SetBlue(DxCtrlSelfCalTargetV5 t, colour c);
DXC_API int32_t DxCtrlSelfCalTargetV5GetBlue(DxCtrlSelfCalTargetV5 t, colour* c);
DXC_API int32_t DxCtrlSelfCalTargetV5SetColorTemperature(DxCtrlSelfCalTargetV5 t, int32_t value);
DXC_API int32_t DxCtrlSelfCalTargetV5GetColorTemperature(DxCtrlSelfCalTargetV5 t, int32_t* value);
// The gamut is set on its own, separately from the three primaries above; the V3 record carries
// them together.
DXC_API int32_t DxCtrlSelfCalTargetV5SetColorGamut(DxCtrlSelfCalTargetV5 t, int32_t gamut);
DXC_API int32_t DxCtrlSelfCalTargetV5GetColorGamut(DxCtrlSelfCalTargetV5 t, int32_t* gamut);
DXC_API int32_t DxCtrlSelfCalTargetV5SetGamutClipping(DxCtrlSelfCalTargetV5 t, bool on);
DXC_API int32_t DxCtrlSelfCalTargetV5GetGamutClipping(DxCtrlSelfCalTargetV5 t, bool* on);
// DXC_GAMMA_LSTAR applies here, and DXC_GAMMA_USER means a table, the one given to
// DxCtrlSelfCalTargetV5SetLUTValue. Set the index and that table together.
DXC_API int32_t DxCtrlSelfCalTargetV5SetGammaIndex(DxCtrlSelfCalTargetV5 t, int32_t index);
DXC_API int32_t DxCtrlSelfCalTargetV5GetGammaIndex(DxCtrlSelfCalTargetV5 t, int32_t* index);
DXC_API int32_t DxCtrlSelfCalTargetV5SetGammaValue(DxCtrlSelfCalTargetV5 t, double gamma);
DXC_API int32_t DxCtrlSelfCalTargetV5GetGammaValue(DxCtrlSelfCalTargetV5 t, double* gamma);
// The count is passed by value here but through a pointer in the getter, which overwrites it. Set
// it to the capacity again before each read: if 1024 goes in and 256 comes out, a second call with
// the same variable would offer room for only 256.
DXC_API int32_t DxCtrlSelfCalTargetV5SetLUTValue(DxCtrlSelfCalTargetV5 t, const double* values, int32_t count);
/* *count is the capacity on the way in and the number of values on the way out. */
DXC_API int32_t DxCtrlSelfCalTargetV5GetLUTValue(DxCtrlSelfCalTargetV5 t, double* values, int32_t* count);
DXC_API int32_t DxCtrlSelfCalTargetV5SetHLGSystemGamma(DxCtrlSelfCalTargetV5 t, int32_t value);
DXC_API int32_t DxCtrlSelfCalTargetV5GetHLGSystemGamma(DxCtrlSelfCalTargetV5 t, int32_t* value);
// A bool here, while the result setting keeps its own clipping flag as a signed char.
DXC_API int32_t DxCtrlSelfCalTargetV5SetHLGClipping(DxCtrlSelfCalTargetV5 t, bool on);
DXC_API int32_t DxCtrlSelfCalTargetV5GetHLGClipping(DxCtrlSelfCalTargetV5 t, bool* on);
DXC_API int32_t DxCtrlSelfCalTargetV5SetCalPriority(DxCtrlSelfCalTargetV5 t, int32_t priority);
DXC_API int32_t DxCtrlSelfCalTargetV5GetCalPriority(DxCtrlSelfCalTargetV5 t, int32_t* priority);
DXC_API int32_t DxCtrlSelfCalTargetV5SetGammaType(DxCtrlSelfCalTargetV5 t, int32_t type);
DXC_API int32_t DxCtrlSelfCalTargetV5GetGammaType(DxCtrlSelfCalTargetV5 t, int32_t* type);

/* V5 result fields. */
DXC_API int32_t DxCtrlSelfCalResultV5GetError(DxCtrlSelfCalResultV5 r, int32_t* error);
// The error is 32 bits wide here and 16 in the V4 record. A V4 value of 0xFFFF copied over becomes
// 65535, not -1.
DXC_API int32_t DxCtrlSelfCalResultV5SetError(DxCtrlSelfCalResultV5 r, int32_t error);
DXC_API int32_t DxCtrlSelfCalResultV5GetTargetGammaIndex(DxCtrlSelfCalResultV5 r, int32_t* index);
DXC_API int32_t DxCtrlSelfCalResultV5SetTargetGammaIndex(DxCtrlSelfCalResultV5 r, int32_t index);
// The five colours have getters and no setters, so of a created result only the error and the
// target gamma index can be filled in through these calls.
DXC_API int32_t DxCtrlSelfCalResultV5GetWhite(DxCtrlSelfCalResultV5 r, colour* c);
DXC_API int32_t DxCtrlSelfCalResultV5GetRed(DxCtrlSelfCalResultV5 r, colour* c);
DXC_API int32_t DxCtrlSelfCalResultV5GetGreen(DxCtrlSelfCalResultV5 r, colour* c);
DXC_API int32_t DxCtrlSelfCalResultV5GetBlue(DxCtrlSelfCalResultV5 r, colour* c);
DXC_API int32_t DxCtrlSelfCalResultV5GetBlack(DxCtrlSelfCalResultV5 r, colour* c);

/* V5 result-setting fields. */
DXC_API int32_t DxCtrlSelfCalResultSettingV5GetBrightness(DxCtrlSelfCalResultSettingV5 r, int32_t* step);
// An int32_t step, while DxCtrlGetBrightnessForStep fills a long; copying between them needs a
// conversion, not a pointer cast.
DXC_API int32_t DxCtrlSelfCalResultSettingV5SetBrightness(DxCtrlSelfCalResultSettingV5 r, int32_t step);
DXC_API int32_t DxCtrlSelfCalResultSettingV5GetContrast(DxCtrlSelfCalResultSettingV5 r, int32_t* step);
DXC_API int32_t DxCtrlSelfCalResultSettingV5SetContrast(DxCtrlSelfCalResultSettingV5 r, int32_t step);
DXC_API int32_t DxCtrlSelfCalResultSettingV5GetGainMatrix(DxCtrlSelfCalResultSettingV5 r, double m[9]);
DXC_API int32_t DxCtrlSelfCalResultSettingV5SetGainMatrix(DxCtrlSelfCalResultSettingV5 r, const double m[9]);
DXC_API int32_t DxCtrlSelfCalResultSettingV5GetEmulationMatrix(DxCtrlSelfCalResultSettingV5 r, double m[9]);
// Both matrices have the same type and length, so the gain matrix passed here compiles.
DXC_API int32_t DxCtrlSelfCalResultSettingV5SetEmulationMatrix(DxCtrlSelfCalResultSettingV5 r, const double m[9]);
DXC_API int32_t DxCtrlSelfCalResultSettingV5GetHLGSystemGamma(DxCtrlSelfCalResultSettingV5 r,
                                                              DxCtrlHLGSystemGamma* value);
DXC_API int32_t DxCtrlSelfCalResultSettingV5SetHLGSystemGamma(DxCtrlSelfCalResultSettingV5 r,
                                                              DxCtrlHLGSystemGamma value);
DXC_API int32_t DxCtrlSelfCalResultSettingV5GetHLGClipping(DxCtrlSelfCalResultSettingV5 r, signed char* on);
// Takes a signed char, as the getter writes one; the bool of the target object converts in this
// direction without trouble.
DXC_API int32_t DxCtrlSelfCalResultSettingV5SetHLGClipping(DxCtrlSelfCalResultSettingV5 r, signed char on);
/* Fills up to `capacity` entries per table; answers the number of entries (0 or more) or a failure. */
DXC_API int32_t DxCtrlSelfCalResultSettingV5GetLUT(DxCtrlSelfCalResultSettingV5 r, double* red, double* green,
                                                   double* blue, int32_t capacity);
// The three tables share one count. The getter returns the number of entries, so on reading, a
// negative answer has to be ruled out before it is used as a length.
DXC_API int32_t DxCtrlSelfCalResultSettingV5SetLUT(DxCtrlSelfCalResultSettingV5 r, const double* red,
                                                   const double* green, const double* blue, int32_t count);
// Gamma value and gamma index can be read from a setting but have no setter.
DXC_API int32_t DxCtrlSelfCalResultSettingV5GetGammaValue(DxCtrlSelfCalResultSettingV5 r, double* gamma);
DXC_API int32_t DxCtrlSelfCalResultSettingV5GetGammaIndex(DxCtrlSelfCalResultSettingV5 r, int32_t* index);

#ifdef __cplusplus
} /* extern "C" */

#include <cstddef>

namespace twqz::dxc {
// For tests: self-calibration objects handed out in this process and not released yet.
DXC_API std::size_t liveSelfCalObjects();
} // namespace twqz::dxc

// These checks are compiled for C++ only, as they stand inside the __cplusplus block. A change to
// a record shows up in a C++ build, not in a C one.
static_assert(sizeof(DXC_3DLUT_VALUE_DIRECT) == 6, "3D-LUT entry");
static_assert(sizeof(DxCtrlSelfCalibrationSchedule) == 16, "first-form schedule");
// 8 bytes for timing and kind, 8 for the date part, 4 for weekday, 4 for the time part and 4 for
// the interval.
static_assert(sizeof(DxCtrlSelfCalibrationScheduleV2) == 28, "second-form schedule");
static_assert(sizeof(DxCtrlSelfCalibrationClockTime) == 6, "clock record");
// 4 + 140 + 4 + 3 * 140 + 4 = 572. It depends on the size of colour in huecalc/ColourRecords.h, so
// a change there is caught here.
static_assert(sizeof(DxCtrlSelfCalibrationTargetLegacy) == 572, "legacy target");
static_assert(sizeof(DxCtrlSelfCalibrationResultLegacy) == 568, "legacy result");
static_assert(sizeof(DxCtrlSelfCalibrationTargetV3) == 588, "V3 target");
// The offsets are checked along with the size, since two fields of equal size could change places
// without altering the total. 152 is 12 + 140.
static_assert(offsetof(DxCtrlSelfCalibrationTargetV3, colorTemperature) == 152, "V3 target");
static_assert(offsetof(DxCtrlSelfCalibrationTargetV3, gammaIndex) == 580, "V3 target");
static_assert(sizeof(DxCtrlSelfCalibrationResultV4) == 716, "V4 result");
static_assert(offsetof(DxCtrlSelfCalibrationResultV4, black) == 572, "V4 result");
static_assert(sizeof(DxCtrlSelfCalibrationResultSetting) == 152, "result setting");
static_assert(sizeof(DxCtrlSelfCorrectionTarget) == 28, "self-correction target");
static_assert(sizeof(DxCtrlSelfCorrectionResult) == 28, "self-correction result");
static_assert(sizeof(DxCtrlUsageTime) == 8, "usage time");
// 24 bytes of doubles, 8 of modes and 16 of rectangle.
static_assert(sizeof(DxCtrlColorPatch) == 48, "patch record");
static_assert(sizeof(DxCtrlSensorMeasurementRect) == 8, "sensor rectangle");
static_assert(sizeof(DxCtrlPMInformation) == 12, "preset information");
static_assert(sizeof(DxCtrlSupportedFeatureRecord) == 32, "feature record");
// Holds where long has 8 bytes. With a 4-byte long the record would have 24, and the build stops
// here.
static_assert(sizeof(DxCtrlSixColors) == 48, "six-colour record");
static_assert(sizeof(DxCtrlFirmwareVersion) == 12, "firmware version");
// Checks the offset of the double, which is what packing affects; 20 + 8 makes the whole record 28
// bytes.
static_assert(offsetof(DxCtrlSignalInformation, value20) == 20, "signal information");
static_assert(sizeof(DxCtrlSignalInfoFrame) == 24, "info frame");
#endif
