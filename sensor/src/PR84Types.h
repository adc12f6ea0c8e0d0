// The records of the PR84 colorimeter protocol as the device class hands them to its callers.
#pragma once

#include <cstdint>

struct PR84_MEASURE_PARAMS {
    std::uint8_t gain;
    std::uint8_t averaging;
    std::uint8_t sensitivity;
};

// Values: 0 temperature (deg C), 1-3 raw red, green, blue, 16-18 X, Y, Z; the others are passed through.
// Status bits 0-2: red, green, blue overloaded; 0x100 laser on; 0x400 laser available.
struct PR84_INTERNAL_STATE {
    std::uint32_t status;
    std::uint8_t statusBytes[5];
    float values[21];
};

enum : std::uint32_t {
    kPR84StatusOverloadRed = 0x1,
    kPR84StatusOverloadGreen = 0x2,
    kPR84StatusOverloadBlue = 0x4,
    kPR84StatusLaserOn = 0x100,
    kPR84StatusLaserAvailable = 0x400,
};

#pragma pack(push, 1)
// The 93-byte wire form of PR84_INTERNAL_STATE (little-endian).
struct PR84INTERNAL_INTERNAL_STATE {
    std::uint32_t status;
    std::uint8_t statusBytes[5];
    float values[21];
};
#pragma pack(pop)
static_assert(sizeof(PR84INTERNAL_INTERNAL_STATE) == 93, "wire form of the results");

struct PR84_ACTIVE_CALIBRATION {
    std::uint8_t index;
    char name[20]; // NUL-terminated, at most 19 characters
};

struct PR84_ALL_CALIBRATIONS_LIST {
    PR84_ACTIVE_CALIBRATION internal[8];
    PR84_ACTIVE_CALIBRATION user[30];
};

struct PR84_USER_CALIBRATION {
    char name[20];
    std::uint32_t word;
    std::uint32_t matrix[3][3];
};

struct PR84_EXTENDED_USER_CALIBRATION {
    char name[20];
    std::uint32_t word;
    std::uint32_t matrix[3][3];
    std::uint8_t extra;
};

struct PR84_GAIN_RELATIONS {
    std::uint32_t words[3][12];
};

struct PR84_CHANGE_ACTIVE_COMBICAL {
    std::uint8_t mode;   // 0 query, 1 set
    std::uint16_t index; // 0-7 internal calibrations, 256-285 user slots
};

struct PR84_CHANGE_LASERSTATE {
    std::uint8_t bytes[2]; // 1, then 1 on or 0 off
};

struct PR84_MEASURE_RESULTS {
    std::uint32_t status;
    std::uint16_t statusBytes12;
    std::uint8_t statusByte3;
    std::uint8_t statusByte4;
    float temperature;
    float values10to12[3];
    float X, Y, Z;
    float values19to20[2];
};

// The serial settings handed to the port set-up.
struct OPENCOMPARAMS {
    std::uint32_t baudRate;
    std::uint8_t parity;
    std::uint8_t byteSize;
    std::uint8_t stopBits;
    std::uint32_t binary;
    std::uint32_t parityCheck;
    std::uint32_t outxCtsFlow;
    std::uint32_t outxDsrFlow;
    std::uint32_t dtrControl;
    std::uint32_t dsrSensitivity;
    std::uint32_t txContinueOnXoff;
    std::uint32_t outX;
    std::uint32_t inX;
    std::uint32_t errorChar;
    std::uint32_t discardNull;
    std::uint32_t rtsControl;
    std::uint32_t abortOnError;
};
