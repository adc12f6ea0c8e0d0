// How a display profile is built: its version and whether the black level is folded in.
#pragma once

#include <cstdint>

// The version value that selects a version 2.2 profile; every other one gives 4.2.
constexpr uint32_t kIccProfVersion2 = 0x02200000;

struct IccProfCreateOptionType {
    uint32_t version = 0;
    bool reflectBlackLevels = false;
    bool create3DLut = false; // carried along; profile creation does not read it
};
