// The message an emulation 3D-LUT job ends with: the library's result, the entries and the three tables.
#pragma once

#include <cstdint>
#include <vector>

#include "vemu/LibVemuEmulation.h"
#include "vora/FlexByteArray.h"

class Emu3DCompleteMessage {
public:
    static constexpr const char* kName = "FlexTWEmu3DComplete";

    // [result][entry count][R G B as 16-bit values per entry][3 x 256 tables, 6 decimals]. The
    // record's matrix is not sent.
    static vora::FlexByteArray build(int32_t result, const EmulationData& data,
                                     const std::vector<EmulationEntry>& entries);
};
