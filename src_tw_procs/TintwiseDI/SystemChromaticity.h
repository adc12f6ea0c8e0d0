// The x and y of a monitor's red, green, blue and white as the monitor-control library reports them.
#pragma once

#include <cstdint>

#include "huecalc/ColourRecords.h"

namespace vora {
class FlexByteArray;
}

class SystemChromaticity {
public:
    // All zeros until read.
    SystemChromaticity();

    // The library's code as it came; what it did not fill stays 0.
    int32_t read(const char* serial, const char* product);
    // Red x, red y, green x, green y, blue x, blue y, white x, white y, 6 digits each.
    void writeTo(vora::FlexByteArray& bytes) const;

private:
    PrimaryColours colours_;
};
