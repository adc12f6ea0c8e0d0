// The state every ORBITA function shares: one device at a time, diagnostics, precision, calibration factor.
#pragma once

#include <cstdint>
#include <map>

#include "CColorMouse.h"
#include "ORBITA/ORBITA.h"

namespace orbita {

// ambcal when the device holds no ambient calibration: nothing may be scaled or selected as ambient.
constexpr std::uint16_t kNoAmbient = 0xFFFF;
constexpr float kAmbientScale = 3.1415927f;
constexpr const char* kApiVersion = "1.0.8";
constexpr const char* kDeviceDescription = "ORBITA";

struct OrbitaState {
    CColorMouse* mouse = nullptr;
    int numMouse = 0;
    int enableDbg = 0;
    int extEnableDbg = 0;
    PR84_INTERNAL_STATE results{};
    PR84_MEASURE_PARAMS params{};
    int avgPrecision = 0;
    int intPrecision = 0;
    float scl = 1.0f;
    std::uint16_t ambcal = kNoAmbient;
    std::uint16_t basecal = 0;
    // Devices opened and not closed yet, by handle: a handle counts only while it is here.
    std::map<ORBITAdevhdl, CColorMouse*> live;
};

OrbitaState& state();

// A handle never issued before in this process, whatever address its device gets: a closed handle stays invalid
// after a later open.
ORBITAdevhdl newHandle();

// The live device behind a handle, or null for a null, closed or unknown handle.
CColorMouse* device(ORBITAdevhdl handle);

// Diagnostics to standard error when their level is on.
void log1(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log2(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline int deviceCode(int code) { return code - ORBITA_DEVICE_CODE_OFFSET; }

} // namespace orbita
